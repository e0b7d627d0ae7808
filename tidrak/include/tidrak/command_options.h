// Tidrak's options, declared once for both of its runs (one project, and --projects across a
// tree), and the exit statuses they end with. The run of one project (project/project_command.h)
// and the run across a tree (tree/projects_command.h) read the options through these handles;
// command_line.h parses and hands over to one of them.
#pragma once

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

// A handle for each option of the declaration.
struct CommandLineOptions {
    // The cleaning of one project (and of a tree: --trash, --dry-run, --null).
    velmora::cli::ValueHandle type;
    velmora::cli::FlagHandle deleteExe;
    velmora::cli::FlagHandle trash;
    velmora::cli::FlagHandle dryRun;
    velmora::cli::FlagHandle null;
    // The run across a tree.
    velmora::cli::FlagHandle projects;
    velmora::cli::ValueHandle kind;
    velmora::cli::ValueHandle olderThan;
    velmora::cli::FlagHandle json;
    velmora::cli::FlagHandle clean;
    velmora::cli::FlagHandle hidden;
};

// The options and operands, for --help, the man page and the shell completion.
const velmora::cli::Declaration& CommandLineDeclaration();
const CommandLineOptions& DeclaredOptions();

// Writes the usage error "tidrak: MESSAGE" and "Try 'tidrak --help'."; UsageError.
inline constexpr auto UsageError = velmora::cli::UsageErrorOf<ExitStatus, CommandLineDeclaration>;

}  // namespace tidrak
