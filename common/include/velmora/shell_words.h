// Words written so that a shell reads them back unchanged: the command lines the tools print
// for the user to read, copy and paste (run --explain, info's hint).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The word as a shell reads it back, whatever its bytes:
//   - bare when it holds only letters, digits and "_-./,:@%+" (and '=', except in the
//     command's name, where it would make an assignment);
//   - in single quotes when every character shows as itself on a terminal, a quote inside
//     written as '\'';
//   - otherwise (a control character, a byte that is not UTF-8) in the $'...' form, as bash's
//     printf %q writes it in a UTF-8 locale: \a \b \E \f \n \r \t \v by name, \\ and \', the
//     other bytes of a control and every byte that is not UTF-8 as three octal digits, the
//     rest as it is. bash leaves the bidirectional controls raw; here they are octal too, so
//     that the line cannot show a name backwards and holds nothing a terminal acts on.
// bash, zsh, ksh and the shells of POSIX.1-2024 read the $'...' form; older dash does not.
std::string QuoteForShell(std::string_view word, bool isCommandName = false);

// The words quoted and joined by single blanks, the first as a command's name.
std::string ShellCommandLine(const std::vector<std::string>& words);

}  // namespace velmora
