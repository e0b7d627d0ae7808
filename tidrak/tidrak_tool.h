// tidrak as both its program and its dialog part run it: the declaration, the command line and
// what its standard output is.
#pragma once

#include "tidrak/command_line.h"
#include "velmora/tool_program.h"

namespace tidrak {

inline velmora::Tool ProgramTool() {
    // The dry run checks its own list; the cleaning writes only statuses on standard output.
    return {CommandLineDeclaration, velmora::CommandLineOf(tidrak::RunCommandLine),
            velmora::StandardOutput::IsReport};
}

}  // namespace tidrak
