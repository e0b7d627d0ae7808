// ermino as both its program and its dialog part run it: the declaration, the command line and
// what its standard output is.
#pragma once

#include "ermino/command_line.h"
#include "velmora/tool_program.h"

namespace ermino {

inline velmora::Tool ProgramTool() {
    return {CommandLineDeclaration, velmora::CommandLineOf(ermino::RunCommandLine),
            velmora::StandardOutput::IsResult};
}

}  // namespace ermino
