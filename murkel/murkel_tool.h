// murkel as both its program and its dialog part run it: the declaration, the command line and
// what its standard output is.
#pragma once

#include "murkel/command_line.h"
#include "velmora/tool_program.h"

namespace murkel {

inline velmora::Tool ProgramTool() {
    // The result goes into the destination file; standard output has the report only.
    return {CommandLineDeclaration, velmora::CommandLineOf(murkel::RunCommandLine),
            velmora::StandardOutput::IsReport};
}

}  // namespace murkel
