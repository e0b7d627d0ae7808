// ordix's dialog part, started by the program ordix for the dialog and its pictures.
#include "ordix/command_line.h"
#include "ordix_dialog.h"
#include "velmora/ui/dialog_program.h"

namespace {

int RunDialog(int argc, char** argv) {
    velmora::ui::DialogProgram program("ordix");
    return program.Run<ordix::COrdixDlg>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    return velmora::RunTool(argc, argv, ordix::ProgramTool(), RunDialog);
}
