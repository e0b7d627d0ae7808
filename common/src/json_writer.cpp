/*
 * Builds JSON text by appending to a string, placing commas and colons itself. Each key or value
 * first passes through BeforeValue, which consults a stack with one flag per open object or array,
 * and a flag telling that a key was just written. The caller must pair each Begin with the
 * matching End and follow each key with one value.
 */
#include "velmora/json_writer.h"

#include "velmora/terminal_text.h"
#include "velmora/utf8.h"

namespace velmora {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

void AppendUnicodeEscape(std::string& out, char32_t codePoint) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    out += "\\u";
    // Highest four bits first, always four digits: 0x1B gives 0, 0, 1, b. Bits above the lowest
    // sixteen would be dropped.
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(kHexDigits[(codePoint >> shift) & 0xF]);
    }
}

// JSON's short escapes; 0 for a character that has none.
char ShortEscape(char32_t codePoint) {
    switch (codePoint) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        default:
            return 0;
    }
}

// What JSON must escape, and what a reader of the line should not meet raw: what acts on a
// terminal, and the line and paragraph separators, which end a line for JavaScript and many
// viewers.
bool NeedsUnicodeEscape(char32_t codePoint) {
    return IsTerminalControl(codePoint) || codePoint == 0x2028 || codePoint == 0x2029;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t index = 0;
    while (index < text.size()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, index, codePoint);
        if (length == 0) {
            // One replacement character stands for the whole ill-formed stretch, so the output
            // stays valid UTF-8.
            out += kReplacementCharacter;
            index += IllFormedLength(text, index);
            continue;
        }
        if (const char escape = ShortEscape(codePoint); escape != 0) {
            out.push_back('\\');
            out.push_back(escape);
        } else if (NeedsUnicodeEscape(codePoint)) {
            AppendUnicodeEscape(out, codePoint);  // all of them lie in the BMP
        } else {
            out.append(text.substr(index, length));
        }
        index += length;
    }
    out.push_back('"');
}

void JsonWriter::BeforeValue() {
    // The value after a key takes no comma: in {"a":1,"b":2} the only comma comes from writing the
    // key "b".
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // With no level open, values follow one another without a separator.
    if (!firstInLevel_.empty()) {
        if (!firstInLevel_.back()) {
            out_.push_back(',');
        }
        firstInLevel_.back() = false;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_.push_back('{');
    // Pushed only after BeforeValue, which has to mark this object in the enclosing level, not in
    // its own.
    firstInLevel_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    // Needs an open level. The enclosing one was marked when this object began, so a sibling that
    // follows gets its comma.
    firstInLevel_.pop_back();
    out_.push_back('}');
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_.push_back('[');
    firstInLevel_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    firstInLevel_.pop_back();
    out_.push_back(']');
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    AppendJsonString(out_, key);
    out_.push_back(':');
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    BeforeValue();
    AppendJsonString(out_, text);
    return *this;
}

JsonWriter& JsonWriter::Number(std::uint64_t number) {
    BeforeValue();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::Number(std::int64_t number) {
    BeforeValue();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

}  // namespace velmora
