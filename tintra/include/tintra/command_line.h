// Tintra's command line: the two texts of one colour, without the dialog.
//
//   tintra RED GREEN BLUE     prints the hex text and the RGB text on two lines
//   tintra -- RED GREEN BLUE  the same, for a component that starts with a dash (-5: outside)
//   tintra CODE               the same from a colour code
//   tintra --paste | --pick   the same from the clipboard's text or a pixel of the screen
//   tintra --help | --version
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tintra/declaration.h"
#include "tintra/desktop_colors.h"
#include "velmora/command_line.h"
#include "velmora/tool_program.h"

namespace tintra {

enum class ExitStatus : int {
    Printed = 0,
    OutputFailed = 1,  // the program's: standard output could not all be written (a full disk)
    NoColor = 1,       // --paste or --pick found no colour, or no display to take it from
    UsageError = 2,
};

// Runs the command line; arguments without the program name. Each component must be a
// decimal number from 0 to 255. `desktop` answers --paste and --pick; the other forms leave it
// alone, so they need no display. Whether the texts all reached `out` is the program's check
// (ProgramTool, through the skeleton), not this function's.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err, DesktopColors& desktop);

// The program tintra and its dialog part run, with `desktop` (which must outlive it) for
// --paste and --pick: the declaration, the command line on the console's streams, and that
// standard output holds the result.
velmora::Tool ProgramTool(DesktopColors& desktop);

}  // namespace tintra
