// ordix: without arguments (or with --grab DIR) the dialog, from its dialog part; with arguments
// the command line, which neither links nor loads Qt.
#include "ordix_tool.h"
#include "velmora/tool_program.h"

int main(int argc, char** argv) {
    return velmora::RunTool(argc, argv, ordix::ProgramTool(),
                            velmora::StartDialogPart(VELMORA_DIALOG_PART));
}
