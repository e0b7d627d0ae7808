// `tidrak --projects`: finds the projects of every kind below a folder, lists them with what
// their build outputs hold, and cleans them (--clean), by the kinds' rules of project_kinds.h.
#pragma once

#include <string>

#include "tidrak/command_options.h"
#include "tidrak/fs/trash.h"

namespace tidrak {

// Runs a parsed command line that holds --projects.
ExitStatus RunProjectsCommandLine(const velmora::cli::ParsedCommandLine& line,
                                  ConsoleStreams streams, const std::string& currentDirectory,
                                  Trash& trash);

}  // namespace tidrak
