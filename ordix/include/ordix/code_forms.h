// The further forms of Ordix's codes on the command line: each byte in hexadecimal or as an
// unsigned number, or each character of UTF-8 text as its code point. Like FormatCharCodes,
// every value is followed by one blank.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ordix {

// Two upper-case hexadecimal digits a byte: "AB\xE9" gives "41 42 E9 ".
std::string FormatHexCodes(std::string_view text);

// 0 to 255 a byte: "AB\xE9" gives "65 66 233 ".
std::string FormatUnsignedCodes(std::string_view text);

// Either the code points or where the UTF-8 stops being valid.
struct CodePoints {
    std::string text;                      // "U+0041 U+00E9 " (at least four digits, upper case)
    std::optional<std::size_t> badOffset;  // the first byte that starts no valid character
};

// Strict UTF-8: no overlong forms, no surrogates (U+D800 to U+DFFF), nothing above U+10FFFF,
// no sequence cut short. On the first fault `text` is empty and `badOffset` says where it is.
CodePoints FormatCodePoints(std::string_view text);

}  // namespace ordix
