#include "ordix/code_forms.h"

#include <algorithm>
#include <cstdint>

namespace ordix {

namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";

void AppendHex(std::string& text, std::uint32_t value, int minimumDigits) {
    int digits = 1;
    while (digits < 8 && (value >> (4 * digits)) != 0) {
        ++digits;
    }
    for (int position = std::max(digits, minimumDigits) - 1; position >= 0; --position) {
        text += kHexDigits[(value >> (4 * position)) & 0xFu];
    }
}

unsigned char ByteAt(std::string_view text, std::size_t offset) {
    return static_cast<unsigned char>(text[offset]);
}

struct Decoded {
    std::uint32_t codePoint = 0;
    std::size_t length = 0;  // 0: no valid character starts here
};

// The length a lead byte announces and the smallest code point that length may hold (anything
// smaller is an overlong form).
struct LeadByte {
    std::size_t length;
    std::uint32_t bits;
    std::uint32_t smallest;
};

std::optional<LeadByte> ReadLeadByte(unsigned char byte) {
    if (byte < 0x80) {
        return LeadByte{1, byte, 0};
    }
    if ((byte & 0xE0) == 0xC0) {
        return LeadByte{2, byte & 0x1Fu, 0x80};
    }
    if ((byte & 0xF0) == 0xE0) {
        return LeadByte{3, byte & 0x0Fu, 0x800};
    }
    if ((byte & 0xF8) == 0xF0) {
        return LeadByte{4, byte & 0x07u, 0x10000};
    }
    return std::nullopt;  // a continuation byte or 0xF8 to 0xFF
}

Decoded DecodeAt(std::string_view text, std::size_t offset) {
    const auto lead = ReadLeadByte(ByteAt(text, offset));
    if (!lead || text.size() - offset < lead->length) {
        return {};
    }
    std::uint32_t codePoint = lead->bits;
    for (std::size_t i = 1; i < lead->length; ++i) {
        const unsigned char byte = ByteAt(text, offset + i);
        if ((byte & 0xC0) != 0x80) {
            return {};
        }
        codePoint = codePoint << 6 | (byte & 0x3Fu);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < lead->smallest || surrogate || codePoint > 0x10FFFF) {
        return {};
    }
    return {codePoint, lead->length};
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
        const Decoded character = DecodeAt(text, offset);
        if (character.length == 0) {
            return {std::string(), offset};
        }
        result.text += "U+";
        AppendHex(result.text, character.codePoint, 4);
        result.text += ' ';
        offset += character.length;
    }
    return result;
}

}  // namespace ordix
