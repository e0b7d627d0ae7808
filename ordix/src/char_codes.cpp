/*
 * Builds the codes in one pass over the bytes, so a zero byte is converted like the others and
 * does not end the text.
 */
#include "ordix/char_codes.h"

#include <cstdint>

namespace ordix {

std::string FormatCharCodes(std::string_view text) {
    std::string codes;
    codes.reserve(text.size() * 5);  // "-128 " is the longest code
    for (const char byte : text) {
        const auto code = static_cast<std::int8_t>(static_cast<unsigned char>(byte));
        codes += std::to_string(static_cast<int>(code));
        codes += ' ';
    }
    return codes;
}

}  // namespace ordix
