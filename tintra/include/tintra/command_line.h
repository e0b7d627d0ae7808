// Tintra's command line: the two texts of one colour, without the dialog.
//
//   tintra RED GREEN BLUE     prints the hex text and the RGB text on two lines
//   tintra -- RED GREEN BLUE  the same, for a component that starts with a dash (-5: outside)
//   tintra --help | --version
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "velmora/command_line.h"

namespace tintra {

enum class ExitStatus : int {
    Printed = 0,
    OutputFailed = 1,  // standard output could not be written (a full disk, a closed pipe)
    UsageError = 2,
};

// The options and operands, for --help, the man page and the shell completion.
const velmora::cli::Declaration& CommandLineDeclaration();

// Runs the command line; arguments without the program name. Each component must be a
// decimal number from 0 to 255.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err);

}  // namespace tintra
