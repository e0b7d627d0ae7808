/*
 * Maps a source's extension, ignoring ASCII case, to the language that scans it; one table serves
 * both this lookup and the list of supported extensions.
 */
#include "comment/languages.h"

#include "velmora/file_extension.h"

namespace comment {

namespace {

struct ScannerEntry {
    const char* extension;
    Language language;
};

// No extension appears twice, so the order of rows affects only the list, which reads "c, cpp,
// frm, cls, htm".
constexpr ScannerEntry kScanners[] = {
    {"c", Language::C},       {"cpp", Language::Cpp},  {"frm", Language::Basic},
    {"cls", Language::Basic}, {"htm", Language::Html},
};

}  // namespace

std::optional<Language> FindLanguage(std::string_view sourcePath) {
    const std::string extension = velmora::GetFileExtension(sourcePath);
    for (const auto& entry : kScanners) {
        if (velmora::EqualsIgnoringAsciiCase(extension, entry.extension)) {
            return entry.language;
        }
    }
    return std::nullopt;
}

std::string SupportedExtensions() {
    std::string list;
    for (const auto& entry : kScanners) {
        if (!list.empty()) {
            list += ", ";
        }
        list += entry.extension;
    }
    return list;
}

}  // namespace comment
