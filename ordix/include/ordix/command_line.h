// Ordix's command line: the codes text of one argument, without the dialog.
//
//   ordix [--hex | --unsigned | --codepoints] TEXT
//                       prints the codes of TEXT's bytes (or characters) and a line end
//                       (nothing for "")
//   ordix [...] -- TEXT the same, for a TEXT that starts with a dash
//   ordix --help | --version
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ordix/declaration.h"
#include "velmora/command_line.h"
#include "velmora/tool_program.h"

namespace ordix {

enum class ExitStatus : int {
    Printed = 0,
    InvalidText = 1,   // --codepoints of a TEXT that is not UTF-8
    OutputFailed = 1,  // the program's: standard output could not all be written (a full disk)
    UsageError = 2,
};

// Runs the command line; arguments without the program name. TEXT is taken as the bytes the
// shell passed, of any length. Whether the codes all reached `out` is the program's check
// (ProgramTool, through the skeleton), not this function's.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                          std::ostream& err);
// The same on the console's streams.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments,
                          const velmora::ConsoleStreams& streams);

// The program ordix and its dialog part run: the declaration, the command line on the
// console's streams, and that standard output holds the result (OutputFailed when it was not
// all written).
velmora::Tool ProgramTool();

}  // namespace ordix
