/*
 * Makes text harmless to print on a terminal: it is decoded one UTF-8 character at a time,
 * printable characters are copied unchanged, and controls and undecodable bytes become visible hex
 * escapes.
 */
#include "velmora/terminal_text.h"

#include <cstddef>
#include <cstdint>

#include "velmora/utf8.h"

namespace velmora {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes exactly `digits` digits, highest first and zero-padded: 0x9B with four digits takes
// shifts 12, 8, 4 and 0 and gives 009b.
void AppendHexEscape(std::string& out, std::string_view prefix, unsigned value, int digits) {
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(kHexDigits[(value >> shift) & 0xF]);
    }
}

unsigned Byte(std::string_view text, std::size_t index) {
    return static_cast<unsigned char>(text[index]);
}

bool IsBidirectionalControl(char32_t codePoint) {
    return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
           (codePoint >= 0x202A && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

}  // namespace

// Newline and tab count as controls too, so escaped text stays on one line.
bool IsTerminalControl(char32_t codePoint) {
    return codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint <= 0x9F) ||
           IsBidirectionalControl(codePoint);
}

std::string EscapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, index, codePoint);
        if (length == 0) {
            // Only one byte is consumed, so decoding resumes at the next: E2 82 followed by A
            // gives \xe2\x82A.
            AppendHexEscape(out, "\\x", Byte(text, index), 2);
            index += 1;
        } else if (IsTerminalControl(codePoint)) {
            // The one-byte controls as the byte, the others as the character.
            if (codePoint < 0x80) {
                AppendHexEscape(out, "\\x", static_cast<unsigned>(codePoint), 2);
            } else {
                // Four digits are enough, as the highest control is U+2069.
                AppendHexEscape(out, "\\u", static_cast<unsigned>(codePoint), 4);
            }
            index += length;
        } else {
            out.append(text.substr(index, length));
            index += length;
        }
    }
    return out;
}

}  // namespace velmora
