// tintra: without arguments (or with --grab DIR) the dialog, from its dialog part; with arguments
// the command line, which neither links nor loads Qt. --paste and --pick need the desktop: the
// dialog part answers them.
#include "tintra/command_line.h"
#include "tintra/dialog_part_desktop.h"
#include "velmora/tool_program.h"

int main(int argc, char** argv) {
    tintra::DialogPartDesktop desktop(VELMORA_DIALOG_PART);
    return velmora::RunTool(argc, argv, tintra::ProgramTool(desktop),
                            velmora::StartDialogPart(VELMORA_DIALOG_PART));
}
