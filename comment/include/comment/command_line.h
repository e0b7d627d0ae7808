// Comment's command line: one scan, with the console as its host.
//
//   comment [--append] SOURCE DESTINATION
//   comment --help | --version
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "velmora/command_line.h"

namespace comment {

enum class ExitStatus : int {
    Scanned = 0,  // the scan ran to the end (also --help)
    Failed = 1,   // a file could not be opened, read or written, or the extension has no scanner
    UsageError = 2,
};

// The options and operands, for --help, the man page and the shell completion.
const velmora::cli::CommandLineSpec& CommandLineDeclaration();

// Runs the command line; arguments without the program name. The notice and every message go
// to err, a failure's message followed by "comment: PATH: reason"; out is used by --help and
// --version only.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err);

}  // namespace comment
