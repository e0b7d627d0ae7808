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
#include "tidrak/fs/trash.h"
#include "velmora/command_line.h"

namespace tidrak {

// The options of the cleaning of one project, which --projects reads too.
struct CleaningOptions {
    velmora::cli::ValueHandle type;
    velmora::cli::FlagHandle deleteExe;
    velmora::cli::FlagHandle trash;
    velmora::cli::FlagHandle dryRun;
    velmora::cli::FlagHandle null;
};

// The options that only --projects takes.
struct ProjectsOptions {
    velmora::cli::FlagHandle projects;
    velmora::cli::ValueHandle kind;
    velmora::cli::ValueHandle olderThan;
    velmora::cli::FlagHandle json;
    velmora::cli::FlagHandle clean;
};

// A handle for each option of CommandLineDeclaration().
struct CommandLineOptions {
    CleaningOptions cleaning;
    ProjectsOptions projects;
};
const CommandLineOptions& DeclaredOptions();

// Adds the options of --projects to `declaration`.
ProjectsOptions DeclareProjectsOptions(velmora::cli::Declaration& declaration);

// The usage error for an option of --projects given without it; nothing when there is none.
std::optional<std::string> ProjectsOptionMisplaced(const velmora::cli::ParsedCommandLine& line);

// Runs a parsed command line that holds --projects.
ExitStatus RunProjectsCommandLine(const velmora::cli::ParsedCommandLine& line,
                                  ConsoleStreams streams, const std::string& currentDirectory,
                                  Trash& trash);

}  // namespace tidrak
