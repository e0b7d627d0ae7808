/*
 * Builds the command line's declaration and gives every caller the same object. BareDeclaration
 * supplies the texts and the operand, the CommandLine constructor adds the two flags and keeps
 * their handles, and Declared returns the finished whole. RunCommandLine takes both declaration
 * and handles from there, so each handle meets the declaration that issued it.
 */
#include "info/declaration.h"

namespace info {

namespace {

using velmora::cli::Completion;

// The program, its texts and its operands; CommandLine adds the options with their handles.
velmora::cli::Declaration BareDeclaration() {
    // Values go by position, so their order matters. UsageError prints the command before each
    // synopsis, which is why the forms leave it out.
    return {
        "info",
        "prints the version information of a Windows executable or DLL",
        {"[--] FILE", "--all [--] FILE", "--json [--] FILE..."},
        "With FILE alone, prints eight strings of the version information stored under "
        "translation 040904E4 (English, Windows Latin 1) and a closing line; a single argument "
        "other than -h, --help, -V and --version is always a file name, even --all or --json, "
        "and -- before FILE makes it the name whatever it starts with. With --all, prints "
        "everything the "
        "version resource holds: the fixed file information, the translations and every "
        "string table with every key. With --json, the same as one JSON object on one line for "
        "each FILE, in the order given; a FILE that cannot be read or has no version "
        "information is named on standard error with the reason and gets no line, and the "
        "others are still printed. Among several FILEs one that starts with a dash is a usage "
        "error unless -- comes before them.",
        {},
        {{"FILE", Completion::File}},
        "FILE alone: always 0. --all, --json: 0 version information found (in every FILE), "
        "1 none in a FILE, a FILE cannot be read or the report could not be written, 2 usage "
        "error. --help, --version: 0, 1 when the text could not be written",
    };
}

}  // namespace

// Members initialise in the order the struct lists them, so declaration must stay ahead of all and
// json, whose AddFlag calls work on it.
CommandLine::CommandLine()
    : declaration(BareDeclaration()),
      all(declaration.AddFlag("all", '\0',
                              "print the fixed part, the translations and every string table")),
      json(declaration.AddFlag("json", '\0',
                               "print the same as one JSON object a line, for each FILE")) {}

const CommandLine& Declared() {
    return velmora::cli::DeclaredOnce<CommandLine>();
}

// Passed by name in main and ProgramTool, so it takes no arguments; the reference points into the
// object Declared returns.
const velmora::cli::Declaration& CommandLineDeclaration() {
    return Declared().declaration;
}

}  // namespace info
