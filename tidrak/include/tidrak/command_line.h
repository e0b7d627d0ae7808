// Tidrak's command line: the cleaning of one project, as the dialog runs it, or with --projects
// the walk across a tree, with the console as the host either way.
//
//   tidrak [--type=vc|builder|c] [--delete-exe] [--trash] [--dry-run [--null]] DIRECTORY
//   tidrak --projects [--kind=KIND[,KIND...]] [--older-than=DAYS] [--json] DIRECTORY
//   tidrak --projects --clean [--dry-run [--null]] [--trash] [--kind=...] [--older-than=DAYS]
//          DIRECTORY
//   tidrak --help | --version
#pragma once

#include <string>
#include <vector>

#include "tidrak/command_options.h"
#include "tidrak/fs/trash.h"

namespace tidrak {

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
