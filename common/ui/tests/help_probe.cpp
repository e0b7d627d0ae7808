// Asks the desktop's help opener to open ADDRESS and prints what came of it, for the help tests:
// GIO reads the desktop's folders once a process, so each desktop the tests make is asked from
// a process of its own.
//   help_probe ADDRESS
#include <cstdio>

#include "velmora/ui/help.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: help_probe ADDRESS\n");
        return 2;
    }
    velmora::ui::DesktopHelpOpener opener;
    const velmora::ui::HelpOutcome outcome = opener.Open(QString::fromUtf8(argv[1]));
    switch (outcome.status) {
        case velmora::ui::HelpOutcome::Status::Shown:
            std::printf("shown\n");
            break;
        case velmora::ui::HelpOutcome::Status::NoViewer:
            std::printf("no viewer\n");
            break;
        case velmora::ui::HelpOutcome::Status::Failed:
            std::printf("failed: %s\n", outcome.reason.c_str());
            break;
    }
    return 0;
}
