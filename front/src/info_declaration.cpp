/*
 * Supplies the description of the `info` command line as constant data, built on the first call
 * and returned by reference, so that callers can keep its address for as long as the program runs.
 */
#include "info_declaration.h"

namespace info {

const velmora::cli::CommandLineSpec& CommandLineDeclaration() {
    static const velmora::cli::CommandLineSpec spec{
        .program = "info",
        .summary = "prints the version strings of a Windows PE executable",
        .synopses = {"FILENAME.EXE"},
        .description =
            "Prints eight strings of the version information of a Windows executable "
            "or DLL (PE32 or PE32+), read straight from the file.",
        .options = {},
        .operands = {{"FILENAME.EXE", velmora::cli::Completion::File}},
        .exitStatus = "always 0; the text tells what happened",
    };
    return spec;
}

}  // namespace info
