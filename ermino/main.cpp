// ermino: without arguments (or with --grab DIR) the dialog, with arguments the command line.
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "ermino/command_line.h"
#include "ermino_dialog.h"
#include "velmora/command_line.h"
#include "velmora/ui/dialog_program.h"

int main(int argc, char** argv) {
    velmora::cli::NoteArgumentZero(argv[0]);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments[0] != "--grab") {
        // The descriptions come in the user's language, as in the dialog (where Qt sets the
        // locale).
        std::setlocale(LC_ALL, "");
        return static_cast<int>(ermino::RunCommandLine(arguments, std::cout, std::cerr));
    }
    velmora::ui::DialogProgram program("ermino");
    return program.Run<ermino::CErminoDlg>(argc, argv);
}
