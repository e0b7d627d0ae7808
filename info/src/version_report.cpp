/*
 * Renders decoded version information as aligned text for a terminal or as one line of JSON. Both
 * forms keep the same order: the fixed part, the translations, then the string tables. They differ
 * in how they treat content: the text form escapes keys and values itself and explains a damaged
 * fixed part, while the JSON form hands strings to JsonWriter unchanged and writes null for a
 * fixed part that is absent or damaged.
 */
#include "info/version_report.h"

#include <algorithm>

#include "info/version_names.h"
#include "velmora/json_writer.h"
#include "velmora/terminal_text.h"

namespace info {

namespace {

// The size in bytes of the Windows VS_FIXEDFILEINFO structure, thirteen 32-bit fields.
constexpr std::size_t kFixedFileInfoSize = 52;
// Keys are padded to the longest one up to this width; a longer key is not waited for, so one
// huge key cannot pad every other line of its table.
constexpr std::size_t kMaxKeyWidth = 24;
constexpr const char* kFixedSignature = "0xFEEF04BD";

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) {
        text += (text.empty() ? "" : ", ") + word;
    }
    return text;
}

// TranslationKey gives the bare hexadecimal digits of a 32-bit value, so it also serves for values
// that are not translations.
std::string Hex32(std::uint32_t value) {
    return "0x" + TranslationKey(value);
}

// "  label : value", the labels of one group padded to the same width.
void WriteField(std::ostream& out, const std::string& label, std::size_t width,
                const std::string& value) {
    // std::min keeps the subtraction from wrapping when the label is longer than width. "Comments"
    // in a width of 11 gets three blanks, a label of 30 none.
    out << "  " << label << std::string(width - std::min(width, label.size()), ' ') << " : "
        << value << '\n';
}

// For the Damaged state only: whatever is not too short is reported as a wrong signature, without
// comparing it again. 40 stored bytes give "40 bytes where 52 are needed".
std::string DamageOf(const FixedPart& fixed) {
    if (fixed.storedBytes < kFixedFileInfoSize) {
        return std::to_string(fixed.storedBytes) + " bytes where " +
               std::to_string(kFixedFileInfoSize) + " are needed";
    }
    return "signature " + Hex32(fixed.signature) + " instead of " + kFixedSignature;
}

void WriteFixedText(const FixedPart& fixed, std::ostream& out) {
    switch (fixed.state) {
        case FixedPart::State::Absent:
            out << "Fixed file information: none\n";
            return;
        case FixedPart::State::Damaged:
            out << "Fixed file information: damaged (" << DamageOf(fixed) << ")\n";
            return;
        case FixedPart::State::Present:
            break;
    }
    const auto& info = fixed.info;
    // The length of the longest label, "Operating system".
    constexpr std::size_t width = 16;
    const auto flags = FileFlagWords(info.flags, info.flagsMask);
    out << "Fixed file information\n";
    WriteField(out, "File version", width, FormatVersion(info.fileVersionMs, info.fileVersionLs));
    WriteField(out, "Product version", width,
               FormatVersion(info.productVersionMs, info.productVersionLs));
    WriteField(out, "Flags", width, flags.empty() ? "none" : Joined(flags));
    WriteField(out, "Operating system", width, FileOsName(info.os));
    WriteField(out, "File type", width, FileTypeName(info.type));
    if (const auto subtype = FileSubtypeName(info.type, info.subtype)) {
        WriteField(out, "Subtype", width, *subtype);
    }
    // One nonzero half is enough to print both, as raw hexadecimal. The JSON form has no such
    // field.
    if (info.dateMs != 0 || info.dateLs != 0) {
        WriteField(out, "File date", width, Hex32(info.dateMs) + " " + Hex32(info.dateLs));
    }
}

void WriteTranslationsText(const std::vector<std::uint32_t>& translations, std::ostream& out) {
    if (translations.empty()) {
        out << "Translations: none\n";
        return;
    }
    out << "Translations\n";
    for (const auto translation : translations) {
        out << "  " << TranslationKey(translation) << ' ' << TranslationName(translation) << '\n';
    }
}

void WriteTableText(const StringTableContents& table, std::ostream& out) {
    out << "String table " << velmora::EscapeForTerminal(table.key);
    // The name is derived from the table's own key, so it does not depend on the list of
    // translations printed before.
    if (const auto translation = TranslationFromKey(table.key)) {
        out << ' ' << TranslationName(*translation) << '\n';
    } else {
        out << " (not a translation)\n";
    }
    std::vector<std::string> keys;
    std::size_t width = 0;
    for (const auto& string : table.strings) {
        // Escaped before it is measured, because escaping lengthens it: K and an ESC byte are two
        // characters stored but five printed, K\x1b.
        keys.push_back(velmora::EscapeForTerminal(string.key));
        // A key of 30 bytes counts as 24 here, and WriteField then prints it whole without
        // padding.
        width = std::max(width, std::min(keys.back().size(), kMaxKeyWidth));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        WriteField(out, keys[i], width, velmora::EscapeForTerminal(table.strings[i].value));
    }
}

// Writes exactly one value on either path, since the caller has already written the key it belongs
// to.
void WriteFixedJson(const FixedPart& fixed, velmora::JsonWriter& json) {
    if (fixed.state != FixedPart::State::Present) {
        json.Null();
        return;
    }
    const auto& info = fixed.info;
    json.BeginObject();
    json.Key("file_version").String(FormatVersion(info.fileVersionMs, info.fileVersionLs));
    json.Key("product_version").String(FormatVersion(info.productVersionMs, info.productVersionLs));
    json.Key("flags").BeginArray();
    for (const auto& flag : FileFlagWords(info.flags, info.flagsMask)) {
        json.String(flag);
    }
    json.EndArray();
    json.Key("os").String(FileOsName(info.os));
    json.Key("type").String(FileTypeName(info.type));
    // The key is written even without a subtype, with null as its value, where the text form drops
    // the line.
    json.Key("subtype");
    if (const auto subtype = FileSubtypeName(info.type, info.subtype)) {
        json.String(*subtype);
    } else {
        json.Null();
    }
    json.EndObject();
}

// Strings become an array of key and value pairs rather than one object, which preserves their
// order and any repeated key.
void WriteStringTablesJson(const std::vector<StringTableContents>& tables,
                           velmora::JsonWriter& json) {
    json.BeginArray();
    for (const auto& table : tables) {
        json.BeginObject().Key("translation").String(table.key).Key("strings").BeginArray();
        for (const auto& string : table.strings) {
            json.BeginObject().Key("key").String(string.key).Key("value").String(string.value);
            json.EndObject();
        }
        json.EndArray().EndObject();
    }
    json.EndArray();
}

}  // namespace

void WriteVersionText(const VersionContents& contents, std::ostream& out) {
    WriteFixedText(contents.fixed, out);
    out << '\n';
    WriteTranslationsText(contents.translations, out);
    if (contents.stringTables.empty()) {
        out << "\nString tables: none\n";
    }
    // The empty line goes before each table, not after it, so the output does not end with one.
    for (const auto& table : contents.stringTables) {
        out << '\n';
        WriteTableText(table, out);
    }
}

// The document is built up in line and reaches out only once its outer object is closed.
void WriteVersionJson(const std::string& path, const VersionContents& contents, std::ostream& out) {
    std::string line;
    velmora::JsonWriter json(line);
    json.BeginObject().Key("path").String(path).Key("fixed");
    WriteFixedJson(contents.fixed, json);
    json.Key("translations").BeginArray();
    for (const auto translation : contents.translations) {
        json.String(TranslationKey(translation));
    }
    json.EndArray().Key("string_tables");
    WriteStringTablesJson(contents.stringTables, json);
    json.EndObject();
    out << line << '\n';
}

}  // namespace info
