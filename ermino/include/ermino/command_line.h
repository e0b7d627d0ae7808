// Ermino's command line: the description of one code, without the dialog.
//
//   ermino CODE              prints the system's text for CODE, or "no description available"
//   ermino NAME              prints "2 ENOENT No such file or directory" for ENOENT (any case)
//   ermino --list            prints that line for every error number, in code order
//   ermino --search WORD...  prints the lines of --list with every WORD in the name or text
//   ermino --help | --version
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ermino/declaration.h"
#include "velmora/command_line.h"
#include "velmora/tool_program.h"

namespace ermino {

enum class ExitStatus : int {
    Described = 0,   // the description or "no description available" was printed, or lines
    NotFound = 1,    // NAME is no error number's name, or --search matched nothing
    UsageError = 2,  // CODE is not all digits, or not exactly one CODE was given
    // Standard output could not be written (a full disk, a closed pipe): not 1, which a script
    // reads as a valid "nothing found".
    OutputFailed = 2,
};

// Runs the command line; arguments without the program name. CODE follows the dialog's rules:
// digits only, leading zeros allowed, the empty text is code 0. A text that starts with a letter
// and holds only letters, digits and underscores is a NAME. Whether the lines all reached `out`
// is the program's check (ProgramTool, through the skeleton), not this function's.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err);
// The same on the console's streams.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments,
                          const velmora::ConsoleStreams& streams);

// The program ermino and its dialog part run: the declaration, the command line on the
// console's streams, and that standard output holds the result (OutputFailed when it was not
// all written).
velmora::Tool ProgramTool();

}  // namespace ermino
