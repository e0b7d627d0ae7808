#include "velmora/terminal_text.h"

#include <cstddef>
#include <cstdint>

namespace velmora {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexEscape(std::string& out, std::string_view prefix, unsigned value, int digits) {
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out.push_back(kHexDigits[(value >> shift) & 0xF]);
    }
}

unsigned Byte(std::string_view text, std::size_t index) {
    return static_cast<unsigned char>(text[index]);
}

// The length of the well-formed UTF-8 sequence at index and its code point; 0 when the byte
// there does not start one (stray continuation, overlong form, surrogate, beyond U+10FFFF,
// truncated sequence).
std::size_t DecodeUtf8(std::string_view text, std::size_t index, char32_t& codePoint) {
    const unsigned lead = Byte(text, index);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - index < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned continuation = Byte(text, index + i);
        if ((continuation & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (continuation & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool IsBidirectionalControl(char32_t codePoint) {
    return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
           (codePoint >= 0x202A && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069);
}

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, index, codePoint);
        if (length == 0) {
            AppendHexEscape(out, "\\x", Byte(text, index), 2);
            index += 1;
        } else if (codePoint < 0x20 || codePoint == 0x7F) {
            AppendHexEscape(out, "\\x", static_cast<unsigned>(codePoint), 2);
            index += 1;
        } else if ((codePoint >= 0x80 && codePoint <= 0x9F) || IsBidirectionalControl(codePoint)) {
            AppendHexEscape(out, "\\u", static_cast<unsigned>(codePoint), 4);
            index += length;
        } else {
            out.append(text.substr(index, length));
            index += length;
        }
    }
    return out;
}

}  // namespace velmora
