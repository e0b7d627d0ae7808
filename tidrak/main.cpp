// tidrak: without arguments (or with --grab DIR) the dialog; with arguments the command line,
// which needs no display and creates no QApplication.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tidrak/command_line.h"
#include "tidrak/local_file_system.h"
#include "velmora/command_line.h"

#ifdef TIDRAK_WITH_DIALOG
#include "tidrak_dialog.h"
#include "velmora/ui/dialog_program.h"

namespace {

int RunDialog(int argc, char** argv) {
    velmora::ui::DialogProgram program("tidrak");
    // The picker is grabbed as the browse button opens it; its parent is the main dialog.
    program.AddGrab("project-path", [](QWidget* parent) -> std::unique_ptr<velmora::ui::Dialog> {
        return static_cast<tidrak::CTidrakDlg*>(parent)->CreateProjectPathDlg();
    });
    return program.Run<tidrak::CTidrakDlg>(argc, argv);
}

}  // namespace
#endif

int main(int argc, char** argv) {
    velmora::cli::NoteArgumentZero(argv[0]);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
#ifdef TIDRAK_WITH_DIALOG
    if (arguments.empty() || arguments.front() == "--grab") {
        return RunDialog(argc, argv);
    }
#endif
    const tidrak::ConsoleStreams streams{std::cout, std::cerr, isatty(STDOUT_FILENO) == 1};
    return static_cast<int>(tidrak::RunCommandLine(arguments, streams, tidrak::CurrentDirectory()));
}
