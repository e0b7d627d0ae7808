// tidrak's dialog part, started by the program tidrak for the dialog and its pictures.
#include "tidrak_dialog.h"
#include "tidrak_tool.h"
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

int main(int argc, char** argv) {
    return velmora::RunTool(argc, argv, tidrak::ProgramTool(), RunDialog);
}
