// murkel's dialog part, started by the program murkel for the dialog and its pictures.
#include "key_dialog.h"
#include "murkel/command_line.h"
#include "murkel_dialog.h"
#include "velmora/ui/dialog_program.h"

namespace {

int RunDialog(int argc, char** argv) {
    velmora::ui::DialogProgram program("murkel");
    for (const bool encrypting : {true, false}) {
        program.AddGrab(encrypting ? "key" : "key-decrypt", [encrypting](QWidget* parent) {
            auto dialog = std::make_unique<CKeyDlg>(parent);
            dialog->m_bEncrypt = encrypting;
            return dialog;
        });
    }
    return program.Run<CMurkelDlg>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    return velmora::RunTool(argc, argv, murkel::ProgramTool(), RunDialog);
}
