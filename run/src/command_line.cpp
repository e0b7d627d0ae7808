#include "run/command_line.h"

namespace run {

const velmora::cli::Declaration& CommandLineDeclaration() {
    static const velmora::cli::Declaration declaration{
        .program = "run",
        .summary = "opens a file by its desktop association, in its own folder",
        .synopses = {"FILENAME", "?", ""},
        .description =
            "Opens FILENAME in its own folder and says in one sentence how it went. "
            "A program is started directly, any other file opens in the application "
            "that the desktop associates with its type. '?' shows the help; without "
            "a FILENAME, or with more than one argument, run asks for the name.",
        .options = {},
        .operands = {{"FILENAME", velmora::cli::Completion::File}},
        .exitStatus = "always 0; the sentence tells how it went",
    };
    return declaration;
}

}  // namespace run
