// Comment's command line: one scan, with the console as its host.
//
//   comment [--append] SOURCE DESTINATION
//   comment --help
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace comment {

enum class ExitStatus : int {
    Scanned = 0,  // the scan ran to the end (also --help)
    Failed = 1,   // a file could not be opened, read or written, or the extension has no scanner
    UsageError = 2,
};

// Runs the command line; arguments without the program name. The notice and every message go
// to err; out is used by --help only.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err);

}  // namespace comment
