// info: prints the version information of the file named on the command line.
#include "info/command_line.h"
#include "velmora/tool_program.h"

int main(int argc, char** argv) {
    // The one-file form's status is 0 whatever happens; the reports check their own output.
    return velmora::RunTool(
        argc, argv,
        {info::CommandLineDeclaration, velmora::CommandLineOf(info::RunCommandLine),
         velmora::StandardOutput::IsReport},
        {});
}
