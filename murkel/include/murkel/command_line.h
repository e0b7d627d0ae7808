// Murkel's command line: the transform of the dialog, with the key from a file or asked on the
// terminal, and the dialog's texts as console lines.
//
//   murkel --encrypt|--decrypt [--key-file FILE] SOURCE DESTINATION
//   murkel --help | --version
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "murkel/declaration.h"
#include "velmora/command_line.h"
#include "velmora/tool_program.h"

namespace murkel {

enum class ExitStatus : int {
    Success = 0,          // transformed, or the source was empty
    TransformFailed = 1,  // a file could not be opened, read or written
    UsageError = 2,       // bad arguments, an unusable key, or the two keys differ
};

// Asks for a line without showing what is typed.
class PasswordPrompt {
  public:
    virtual ~PasswordPrompt() = default;
    // The typed line without its end; nothing when no line can be read (end of input).
    virtual std::optional<std::string> Ask(const std::string& prompt) = 0;
};

// The key file "-" is read from `in`.
using ConsoleStreams = velmora::ConsoleStreams;

// Runs the command line; arguments without the program name. The key, when no key file is
// named, is asked on the process's controlling terminal.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, const ConsoleStreams& streams);
// The same with `terminal` to ask for the key; null when the process has no terminal.
ExitStatus RunCommandLine(const std::vector<std::string>& arguments, ConsoleStreams streams,
                          PasswordPrompt* terminal);

// The program murkel and its dialog part run: the declaration, the command line on the
// console's streams, and that standard output holds only a report (the result goes into the
// destination file).
velmora::Tool ProgramTool();

// Length of a UTF-8 key in the units a Qt line edit counts (UTF-16 code units), so that the
// command line accepts exactly the keys the key dialog can take. A byte that is not valid
// UTF-8 counts as one.
std::size_t KeyLengthInCharacters(std::string_view key);

}  // namespace murkel
