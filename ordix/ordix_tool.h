// ordix as both its program and its dialog part run it: the declaration, the command line and
// what its standard output is.
#pragma once

#include "ordix/command_line.h"
#include "velmora/tool_program.h"

namespace ordix {

inline velmora::Tool ProgramTool() {
    return {CommandLineDeclaration, velmora::CommandLineOf(ordix::RunCommandLine),
            velmora::StandardOutput::IsResult};
}

}  // namespace ordix
