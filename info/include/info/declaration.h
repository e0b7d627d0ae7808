// Info's command line as declared: the forms and options that --help, the man page, the
// completion and the front command read. The command line does not parse by it (a single
// argument must stay a file name whatever it looks like); it only asks the handles whether its
// first argument spells an option. A library of its own (info_declaration), so that a program
// that reads only declarations links none of the version-resource reader.
#pragma once

#include "velmora/command_line.h"

namespace info {

// The declaration and the handle that reads each of its options back.
struct CommandLine {
    CommandLine();

    velmora::cli::Declaration declaration;
    velmora::cli::FlagHandle all;
    velmora::cli::FlagHandle json;
};

// Built on first use, kept for the program's life.
const CommandLine& Declared();

// The options and operands, for --help, the man page and the shell completion.
const velmora::cli::Declaration& CommandLineDeclaration();

}  // namespace info
