// ermino's dialog part, started by the program ermino for the dialog and its pictures.
#include "ermino/command_line.h"
#include "ermino_dialog.h"
#include "velmora/ui/dialog_program.h"

namespace {

int RunDialog(int argc, char** argv) {
    velmora::ui::DialogProgram program("ermino");
    return program.Run<ermino::CErminoDlg>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    return velmora::RunTool(argc, argv, ermino::ProgramTool(), RunDialog);
}
