// tintra: without arguments (or with --grab DIR) the dialog, from its dialog part; with arguments
// the command line, which neither links nor loads Qt. --paste and --pick need the desktop: the
// dialog part answers them.
#include "tintra/command_line.h"
#include "tintra/dialog_part_desktop.h"
#include "velmora/tool_program.h"

namespace {

int RunCommandLine(const std::vector<std::string>& arguments,
                   const velmora::ConsoleStreams& streams) {
    tintra::DialogPartDesktop desktop(VELMORA_DIALOG_PART);
    return static_cast<int>(tintra::RunCommandLine(arguments, streams.out, streams.err, desktop));
}

}  // namespace

int main(int argc, char** argv) {
    return velmora::RunTool(
        argc, argv,
        {tintra::CommandLineDeclaration, RunCommandLine, velmora::StandardOutput::IsResult},
        velmora::StartDialogPart(VELMORA_DIALOG_PART));
}
