// Tidrak's command line: the same cleaning run as the dialog, with the console as its host.
//
//   tidrak [--type=vc|builder|c] [--delete-exe] [--dry-run] DIRECTORY
//   tidrak --help | --version
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "velmora/command_line.h"

namespace tidrak {

enum class ExitStatus : int {
    Cleaned = 0,       // at least one file deleted (or found, with --dry-run), none failed
    NothingFound = 1,  // nothing to delete
    UsageError = 2,    // bad arguments, or a project directory that cannot be listed
    SomeFailed = 3,    // one or more selected files could not be deleted
};

struct ConsoleStreams {
    std::ostream& out;
    std::ostream& err;
    bool outIsTerminal = false;  // progress is drawn only on a terminal
};

// The options and operands, for --help, the man page and the shell completion.
const velmora::cli::CommandLineSpec& CommandLineDeclaration();

// Runs the command line; arguments without the program name. Relative directories are taken
// against currentDirectory.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          const std::string& currentDirectory);

}  // namespace tidrak
