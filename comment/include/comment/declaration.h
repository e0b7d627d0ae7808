// Comment's command line as declared: the options and operands that the command line parses
// by, and that --help, the man page, the completion and the front command read. A library of
// its own (comment_declaration), with the extensions the scanners take, so that a program that
// reads only declarations links none of the scanners.
#pragma once

#include "velmora/command_line.h"

namespace comment {

// The declaration and the handle that reads each of its options back.
struct CommandLine {
    CommandLine();

    velmora::cli::Declaration declaration;
    velmora::cli::FlagHandle append;
    velmora::cli::FlagHandle lines;
};

// Built on first use, kept for the program's life.
const CommandLine& Declared();

// The options and operands, for --help, the man page and the shell completion.
const velmora::cli::Declaration& CommandLineDeclaration();

}  // namespace comment
