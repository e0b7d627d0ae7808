/*
 * Turns bytes or decoded characters into text in one pass each; the two hexadecimal forms share
 * AppendHex and differ in the minimum of digits they ask for.
 */
#include "ordix/code_forms.h"

#include <algorithm>
#include <cstdint>

#include "velmora/utf8.h"

namespace ordix {

namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";

void AppendHex(std::string& text, std::uint32_t value, int minimumDigits) {
    // Counts the digits the value needs, stopping at 8 because a shift by 32 is undefined for a
    // 32-bit value: 0x1F600 gives 5, 0 gives 1.
    int digits = 1;
    while (digits < 8 && (value >> (4 * digits)) != 0) {
        ++digits;
    }
    for (int position = std::max(digits, minimumDigits) - 1; position >= 0; --position) {
        text += kHexDigits[(value >> (4 * position)) & 0xFu];
    }
}

}  // namespace

std::string FormatHexCodes(std::string_view text) {
    std::string codes;
    codes.reserve(text.size() * 3);
    for (const char byte : text) {
        AppendHex(codes, static_cast<unsigned char>(byte), 2);
        codes += ' ';
    }
    return codes;
}

std::string FormatUnsignedCodes(std::string_view text) {
    std::string codes;
    codes.reserve(text.size() * 4);
    for (const char byte : text) {
        codes += std::to_string(static_cast<unsigned char>(byte));
        codes += ' ';
    }
    return codes;
}

CodePoints FormatCodePoints(std::string_view text) {
    CodePoints result;
    for (std::size_t offset = 0; offset < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = velmora::DecodeUtf8(text, offset, codePoint);
        // A length of 0 has to leave the loop, since offset would not advance; the new result
        // drops the characters already converted.
        if (length == 0) {
            return {std::string(), offset};
        }
        result.text += "U+";
        AppendHex(result.text, codePoint, 4);
        result.text += ' ';
        offset += length;
    }
    return result;
}

}  // namespace ordix
