// tintra: without arguments (or with --grab DIR) the dialog, with arguments the command line.
#include <iostream>
#include <string>
#include <vector>

#include "program_desktop.h"
#include "tintra/command_line.h"
#include "tintra_dialog.h"
#include "velmora/command_line.h"
#include "velmora/ui/dialog_program.h"

int main(int argc, char** argv) {
    velmora::cli::NoteArgumentZero(argv[0]);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments[0] != "--grab") {
        tintra::ProgramDesktop desktop(argv[0]);
        return static_cast<int>(tintra::RunCommandLine(arguments, std::cout, std::cerr, desktop));
    }
    velmora::ui::DialogProgram program("tintra");
    return program.Run<tintra::CTintraDlg>(argc, argv);
}
