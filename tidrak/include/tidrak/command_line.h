// Tidrak's command line: the same cleaning run as the dialog, with the console as its host.
//
//   tidrak [--type=vc|builder|c] [--delete-exe] [--trash] [--dry-run [--null]] DIRECTORY
//   tidrak --help | --version
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tidrak/fs/trash.h"
#include "velmora/command_line.h"
#include "velmora/tool_program.h"

namespace tidrak {

enum class ExitStatus : int {
    Cleaned = 0,       // at least one file deleted (or found, with --dry-run), none failed
    NothingFound = 1,  // nothing to delete
    UsageError = 2,    // bad arguments, or a project directory that cannot be listed
    OutputFailed = 2,  // the dry run's list could not be written to standard output
    SomeFailed = 3,    // one or more selected files could not be deleted (or trashed)
};

// Progress is drawn only on a terminal (outIsTerminal).
using ConsoleStreams = velmora::ConsoleStreams;

// The options and operands, for --help, the man page and the shell completion.
const velmora::cli::Declaration& CommandLineDeclaration();

// Runs the command line; arguments without the program name. Relative directories are taken
// against the current directory.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, const ConsoleStreams& streams);
// The same with relative directories taken against currentDirectory.
// --trash uses the desktop's trash. The run ends with its summary line on standard error.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          const std::string& currentDirectory);
// The same with the trash that --trash uses.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          const std::string& currentDirectory, Trash& trash);

}  // namespace tidrak
