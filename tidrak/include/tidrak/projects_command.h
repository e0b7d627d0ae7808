// `tidrak --projects`: finds the projects of every kind below a folder, lists them with what
// their build outputs hold, and cleans them (--clean), by the kinds' rules of project_kinds.h.
//
//   tidrak --projects [--kind=KIND[,KIND...]] [--older-than=DAYS] [--json] DIRECTORY
//   tidrak --projects --clean [--dry-run [--null]] [--trash] [--kind=...] [--older-than=DAYS]
//          DIRECTORY
#pragma once

#include <optional>
#include <string>

#include "tidrak/command_line.h"
#include "tidrak/trash.h"
#include "velmora/command_line.h"

namespace tidrak {

// The options that only --projects takes.
std::vector<velmora::cli::Option> ProjectsOptions();
// The declaration with those options added to its own.
velmora::cli::Declaration WithProjectsOptions(velmora::cli::Declaration declaration);

// The usage error for an option of --projects given without it; nothing when there is none.
std::optional<std::string> ProjectsOptionMisplaced(const velmora::cli::ParsedCommandLine& line);

// Runs a parsed command line that holds --projects.
ExitStatus RunProjectsCommandLine(const velmora::cli::ParsedCommandLine& line,
                                  ConsoleStreams streams, const std::string& currentDirectory,
                                  Trash& trash);

}  // namespace tidrak
