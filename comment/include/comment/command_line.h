// Comment's command line: the sources scanned in order into one destination, with the console
// as the host.
//
//   comment [--append] [--lines] SOURCE... DESTINATION     (DESTINATION - is standard output)
//   comment --help | --version
#pragma once

#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "comment/declaration.h"
#include "velmora/command_line.h"
#include "velmora/tool_program.h"

namespace comment {

enum class ExitStatus : int {
    Scanned = 0,  // every scan ran to the end (also --help)
    Failed = 1,   // a file could not be opened, read or written, or an extension has no scanner
    UsageError = 2,
};

// Runs the command line; arguments without the program name. The notice and every message go
// to err, a failure's message followed by "comment: PATH: reason"; out is used by --help and
// --version only. The extract for DESTINATION "-" is written to the descriptor standardOutput.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err, int standardOutput = STDOUT_FILENO);
// The same on the console's streams, with the process's standard output as the descriptor.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments,
                          const velmora::ConsoleStreams& streams);

// The program comment and its dialog part run: the declaration, the command line on the
// console's streams, and that standard output holds the result.
velmora::Tool ProgramTool();

}  // namespace comment
