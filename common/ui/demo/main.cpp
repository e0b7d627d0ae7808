// The demonstration program of the dialog layer.
#include "demo_dialog.h"
#include "velmora/ui/dialog_program.h"

int main(int argc, char** argv) {
    velmora::ui::DialogProgram program("demo");
    return program.Run<CDemoDlg>(argc, argv);
}
