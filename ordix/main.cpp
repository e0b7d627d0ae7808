// ordix: without arguments (or with --grab DIR) the dialog, with arguments the command line.
#include <iostream>
#include <string>
#include <vector>

#include "ordix/command_line.h"
#include "ordix_dialog.h"
#include "velmora/command_line.h"
#include "velmora/ui/dialog_program.h"

int main(int argc, char** argv) {
    velmora::cli::NoteArgumentZero(argv[0]);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments[0] != "--grab") {
        return static_cast<int>(ordix::RunCommandLine(arguments, std::cout, std::cerr));
    }
    velmora::ui::DialogProgram program("ordix");
    return program.Run<ordix::COrdixDlg>(argc, argv);
}
