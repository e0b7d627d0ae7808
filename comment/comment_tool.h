// comment as both its program and its dialog part run it: the declaration, the command line and
// what its standard output is.
#pragma once

#include "comment/command_line.h"
#include "velmora/tool_program.h"

namespace comment {

inline velmora::Tool ProgramTool() {
    return {CommandLineDeclaration, velmora::CommandLineOf(comment::RunCommandLine),
            velmora::StandardOutput::IsResult};
}

}  // namespace comment
