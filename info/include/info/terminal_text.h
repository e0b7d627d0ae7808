// Makes text from an untrusted file safe to print on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace info {

// The text with every control character written as an escape, so that a value cannot move the
// cursor, retitle the window or start a terminal sequence: C0 controls and DEL as \xHH, C1
// controls (U+0080 to U+009F) as \u00HH, and each byte that is not part of valid UTF-8 as
// \xHH. Everything else, backslashes included, is kept as it is.
std::string EscapeForTerminal(std::string_view text);

}  // namespace info
