// run as its program runs it: the standard options, --explain FILE, and the file named on the
// command line or typed at the prompt, opened through the desktop.
#pragma once

#include <string>
#include <vector>

#include "velmora/tool_program.h"

namespace run {

// Returns the exit status: that of the help, the version or the explanation; otherwise 0, as
// the sentence tells the outcome.
int RunProgram(const std::vector<std::string>& arguments, const velmora::ConsoleStreams& streams);

}  // namespace run
