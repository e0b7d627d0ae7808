#include "info/version_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "info/version_names.h"
#include "velmora/terminal_text.h"
#include "velmora/utf8.h"

namespace info {

namespace {

using Json = nlohmann::ordered_json;  // keys in the order written, as the format shows them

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

std::string Hex32(std::uint32_t value) {
    return "0x" + TranslationKey(value);
}

// "  label : value", the labels of one group padded to the same width.
void WriteField(std::ostream& out, const std::string& label, std::size_t width,
                const std::string& value) {
    out << "  " << label << std::string(width - std::min(width, label.size()), ' ') << " : "
        << value << '\n';
}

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
    if (const auto translation = TranslationFromKey(table.key)) {
        out << ' ' << TranslationName(*translation) << '\n';
    } else {
        out << " (not a translation)\n";
    }
    std::vector<std::string> keys;
    std::size_t width = 0;
    for (const auto& string : table.strings) {
        keys.push_back(velmora::EscapeForTerminal(string.key));
        width = std::max(width, std::min(keys.back().size(), kMaxKeyWidth));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        WriteField(out, keys[i], width, velmora::EscapeForTerminal(table.strings[i].value));
    }
}

Json FixedJson(const FixedPart& fixed) {
    if (fixed.state != FixedPart::State::Present) {
        return nullptr;
    }
    const auto& info = fixed.info;
    const auto subtype = FileSubtypeName(info.type, info.subtype);
    return Json{
        {"file_version", FormatVersion(info.fileVersionMs, info.fileVersionLs)},
        {"product_version", FormatVersion(info.productVersionMs, info.productVersionLs)},
        {"flags", FileFlagWords(info.flags, info.flagsMask)},
        {"os", FileOsName(info.os)},
        {"type", FileTypeName(info.type)},
        {"subtype", subtype ? Json(*subtype) : Json(nullptr)},
    };
}

Json StringTablesJson(const std::vector<StringTableContents>& tables) {
    Json list = Json::array();
    for (const auto& table : tables) {
        Json strings = Json::array();
        for (const auto& string : table.strings) {
            strings.push_back(Json{{"key", string.key}, {"value", string.value}});
        }
        list.push_back(Json{{"translation", table.key}, {"strings", std::move(strings)}});
    }
    return list;
}

// Characters that JSON may carry raw but a reader of the report should not meet raw: what
// acts on a terminal, and the line and paragraph separators, which end a line for JavaScript
// and many viewers.
bool NeedsJsonEscape(char32_t codePoint) {
    return velmora::IsTerminalControl(codePoint) || codePoint == 0x2028 || codePoint == 0x2029;
}

void AppendUnicodeEscape(std::string& out, char32_t codePoint) {
    constexpr char kHexDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(kHexDigits[(codePoint >> shift) & 0xF]);
    }
}

// The serialised report with those characters as \uXXXX escapes (all lie in the BMP). Outside
// its strings the serialisation is ASCII without controls, so each one stands inside a string,
// where the escape means the same character.
std::string WithJsonEscapes(std::string_view dumped) {
    std::string out;
    out.reserve(dumped.size());
    std::size_t index = 0;
    while (index < dumped.size()) {
        char32_t codePoint = 0;
        const std::size_t decoded = velmora::DecodeUtf8(dumped, index, codePoint);
        if (decoded != 0 && NeedsJsonEscape(codePoint)) {
            AppendUnicodeEscape(out, codePoint);
            index += decoded;
        } else {
            // The serialisation is valid UTF-8; a byte that were not would be kept as it is.
            const std::size_t length = decoded != 0 ? decoded : 1;
            out.append(dumped.substr(index, length));
            index += length;
        }
    }
    return out;
}

}  // namespace

void WriteVersionText(const VersionContents& contents, std::ostream& out) {
    WriteFixedText(contents.fixed, out);
    out << '\n';
    WriteTranslationsText(contents.translations, out);
    if (contents.stringTables.empty()) {
        out << "\nString tables: none\n";
    }
    for (const auto& table : contents.stringTables) {
        out << '\n';
        WriteTableText(table, out);
    }
}

void WriteVersionJson(const std::string& path, const VersionContents& contents, std::ostream& out) {
    Json translations = Json::array();
    for (const auto translation : contents.translations) {
        translations.push_back(TranslationKey(translation));
    }
    const Json report{
        {"path", path},
        {"fixed", FixedJson(contents.fixed)},
        {"translations", std::move(translations)},
        {"string_tables", StringTablesJson(contents.stringTables)},
    };
    out << WithJsonEscapes(report.dump(-1, ' ', false, Json::error_handler_t::replace)) << '\n';
}

}  // namespace info
