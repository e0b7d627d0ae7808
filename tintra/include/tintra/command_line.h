// Tintra's command line: the two texts of one colour, without the dialog.
//
//   tintra RED GREEN BLUE     prints the hex text and the RGB text on two lines
//   tintra --help
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tintra {

enum class ExitStatus : int {
    Printed = 0,
    UsageError = 2,
};

// Runs the command line; arguments without the program name. Each component must be a
// decimal number from 0 to 255.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err);

}  // namespace tintra
