// murkel: without arguments the dialog, with arguments the command line.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "murkel/command_line.h"
#include "murkel/terminal_prompt.h"
#include "velmora/command_line.h"

#if MURKEL_WITH_DIALOG
#include "key_dialog.h"
#include "murkel_dialog.h"
#include "velmora/ui/dialog_program.h"

namespace {
int RunDialog(int argc, char** argv) {
    velmora::ui::DialogProgram program("murkel");
    for (const bool encrypting : {true, false}) {
        // The lambda takes encrypting by value, because the loop variable is gone by the time a
        // stored factory could run. The two names differ so that each variant of the key dialog is
        // its own entry.
        program.AddGrab(encrypting ? "key" : "key-decrypt", [encrypting](QWidget* parent) {
            auto dialog = std::make_unique<CKeyDlg>(parent);
            dialog->m_bEncrypt = encrypting;
            return dialog;
        });
    }
    return program.Run<CMurkelDlg>(argc, argv);
}
}  // namespace
#endif

int main(int argc, char** argv) {
    velmora::cli::NoteArgumentZero(argv[0]);
#if MURKEL_WITH_DIALOG
    // The argc test comes first, so argv[1] is looked at after the case without arguments has been
    // dealt with.
    if (argc == 1 || std::string_view(argv[1]) == "--grab") {
        return RunDialog(argc, argv);
    }
#endif
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Opened before the command line is parsed; prompt() is null without a terminal, which matters
    // only if no key file is named.
    murkel::ControllingTerminal terminal;
    const murkel::ConsoleStreams streams{std::cin, std::cout, std::cerr};
    return static_cast<int>(murkel::RunCommandLine(arguments, streams, terminal.prompt()));
}
