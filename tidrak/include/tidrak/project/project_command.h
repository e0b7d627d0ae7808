// The command line's cleaning of one project: the same run as the dialog's, with the console as
// its host (statuses and the report on standard output, each refusal on standard error, a
// progress count only on a terminal, the summary line last).
#pragma once

#include <string>

#include "tidrak/command_options.h"
#include "tidrak/fs/trash.h"

namespace tidrak {

// Runs a parsed command line without --projects.
ExitStatus RunProjectCommandLine(const velmora::cli::ParsedCommandLine& line,
                                 ConsoleStreams streams, const std::string& currentDirectory,
                                 Trash& trash);

}  // namespace tidrak
