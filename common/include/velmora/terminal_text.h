// Makes text from outside (a file's content, a file name, an argument) safe to print on a
// terminal. Every tool prints such text only through this function.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The text with every control character written as an escape, so that a value cannot move the
// cursor, retitle the window or start a terminal sequence: C0 controls and DEL as \xHH, C1
// controls (U+0080 to U+009F) as \u00HH, the bidirectional controls that can make a name read
// backwards (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) as \uHHHH, and each
// byte that is not part of valid UTF-8 as \xHH. Everything else, backslashes included, is kept
// as it is. A text with a newline therefore stays on one line.
std::string EscapeForTerminal(std::string_view text);

// Whether a character acts on a terminal instead of showing: the C0 controls, DEL, the C1
// controls and the bidirectional controls above, the characters EscapeForTerminal escapes.
bool IsTerminalControl(char32_t codePoint);

}  // namespace velmora
