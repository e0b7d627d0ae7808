// Ordix's conversion: the decimal code of every byte of a string. It works on bytes, not on
// characters: a character that its encoding stores in several bytes (UTF-8 here) gives one code
// per byte. It knows nothing of edit boxes; the dialog and the command line feed it bytes.
#pragma once

#include <string>
#include <string_view>

namespace ordix {

// Characters the input box takes; the codes text has no limit of its own.
inline constexpr int kInputCharacterLimit = 63;

// Each byte read as a signed 8-bit value (0x00-0x7F give 0 to 127, 0x80-0xFF give -128 to -1),
// in decimal and followed by one space: "AB" gives "65 66 ", the byte 0xE9 "-23 ". The empty
// text gives the empty text.
std::string FormatCharCodes(std::string_view text);

}  // namespace ordix
