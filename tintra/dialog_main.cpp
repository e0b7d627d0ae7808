// tintra's dialog part, started by the program tintra for the dialog and its pictures, and for
// --paste and --pick, which take their colour from the desktop through Qt.
#include "program_desktop.h"
#include "tintra/command_line.h"
#include "tintra_dialog.h"
#include "velmora/tool_program.h"
#include "velmora/ui/dialog_program.h"

namespace {

int RunDialog(int argc, char** argv) {
    velmora::ui::DialogProgram program("tintra");
    return program.Run<tintra::CTintraDlg>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's application is made only when --paste or --pick asks the desktop.
    tintra::ProgramDesktop desktop(argv[0]);
    return velmora::RunTool(argc, argv, tintra::ProgramTool(desktop), RunDialog);
}
