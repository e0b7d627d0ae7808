#include "velmora/utf8.h"

namespace velmora {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t codePoint) {
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

unsigned Byte(std::string_view text, std::size_t index) {
    return static_cast<unsigned char>(text[index]);
}

// What a lead byte promises: the sequence's length, the code point bits it carries and the
// range its second byte must lie in. The narrowed second-byte ranges are what rule out
// overlong forms (E0, F0), surrogates (ED) and code points beyond U+10FFFF (F4).
struct Lead {
    std::size_t length = 0;  // 0: the byte starts no sequence
    char32_t bits = 0;
    unsigned secondLow = 0x80;
    unsigned secondHigh = 0xBF;
};

Lead ReadLead(unsigned byte) {
    if (byte < 0x80) {
        return {1, byte};
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2, byte & 0x1Fu};
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return {3, byte & 0x0Fu, byte == 0xE0 ? 0xA0u : 0x80u, byte == 0xED ? 0x9Fu : 0xBFu};
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return {4, byte & 0x07u, byte == 0xF0 ? 0x90u : 0x80u, byte == 0xF4 ? 0x8Fu : 0xBFu};
    }
    return {};
}

enum class Form { WellFormed, CutShort, IllFormed };

// Reads the sequence at `index` as far as the text goes.
Form ReadSequence(std::string_view text, std::size_t index, std::size_t& length,
                  char32_t& codePoint) {
    const Lead lead = ReadLead(Byte(text, index));
    if (lead.length == 0) {
        return Form::IllFormed;
    }
    codePoint = lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (index + i == text.size()) {
            return Form::CutShort;
        }
        const unsigned byte = Byte(text, index + i);
        const unsigned low = i == 1 ? lead.secondLow : 0x80u;
        const unsigned high = i == 1 ? lead.secondHigh : 0xBFu;
        if (byte < low || byte > high) {
            return Form::IllFormed;
        }
        codePoint = (codePoint << 6) | (byte & 0x3Fu);
    }
    length = lead.length;
    return Form::WellFormed;
}

}  // namespace

std::size_t DecodeUtf8(std::string_view text, std::size_t index, char32_t& codePoint) {
    std::size_t length = 0;
    char32_t decoded = 0;
    if (ReadSequence(text, index, length, decoded) != Form::WellFormed) {
        return 0;
    }
    codePoint = decoded;
    return length;
}

std::size_t IllFormedLength(std::string_view text, std::size_t index) {
    const Lead lead = ReadLead(Byte(text, index));
    std::size_t length = 1;
    while (lead.length != 0 && length < lead.length && index + length < text.size()) {
        const unsigned byte = Byte(text, index + length);
        const unsigned low = length == 1 ? lead.secondLow : 0x80u;
        const unsigned high = length == 1 ? lead.secondHigh : 0xBFu;
        if (byte < low || byte > high) {
            break;
        }
        ++length;
    }
    return length;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (IsSurrogate(codePoint) || codePoint > kLastCodePoint) {
        codePoint = kReplacementCharacter;
    }
    const auto put = [&out](char32_t value) { out.push_back(static_cast<char>(value)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

std::size_t CompleteUtf8Prefix(std::string_view text) {
    // A sequence is at most four bytes long: one still open began in the last three bytes.
    constexpr std::size_t kLongestOpen = 3;
    for (std::size_t back = 1; back <= kLongestOpen && back <= text.size(); ++back) {
        const std::size_t start = text.size() - back;
        std::size_t length = 0;
        char32_t codePoint = 0;
        if (ReadSequence(text, start, length, codePoint) == Form::CutShort) {
            return start;
        }
    }
    return text.size();
}

}  // namespace velmora
