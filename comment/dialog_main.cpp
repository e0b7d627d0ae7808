// comment's dialog part, started by the program comment for the dialog and its pictures.
#include "comment/command_line.h"
#include "comment_dialog.h"
#include "velmora/ui/dialog_program.h"

namespace {

int RunDialog(int argc, char** argv) {
    velmora::ui::DialogProgram program("comment");
    return program.Run<CCommentDlg>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    return velmora::RunTool(argc, argv, comment::ProgramTool(), RunDialog);
}
