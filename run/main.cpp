// run: opens the file named on the command line, or typed at its prompt, in the file's folder.
#include "run/command_line.h"
#include "run/program.h"
#include "velmora/tool_program.h"

int main(int argc, char** argv) {
    // The sentence tells the outcome, the status is always 0: standard output is a report.
    return velmora::RunTool(
        argc, argv,
        {run::CommandLineDeclaration, run::RunProgram, velmora::StandardOutput::IsReport}, {});
}
