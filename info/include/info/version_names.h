// Words for the numbers a version block holds: Windows language identifiers, code pages, and
// the fields of the fixed file information. A number that names nothing known is given back as
// hexadecimal, so nothing the file says is lost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "info/version_block.h"

namespace info {

// "English (United States)" for 0x0409; the common languages by their full identifier, others
// by their primary language with the identifier ("Arabic (0x3C01)"), the rest "language 0x1234".
std::string LanguageName(std::uint16_t language);

// "Unicode" for 1200, "Windows Latin-1" for 1252, ...; others "code page 12345".
std::string CodePageName(std::uint16_t codePage);

// "040904B0": the language and the code page as the eight hex digits of a table's key.
std::string TranslationKey(std::uint32_t translation);

// "English (United States), Unicode" for 0x040904B0.
std::string TranslationName(std::uint32_t translation);

// The language and code page a table's key names: exactly eight hex digits. Nothing otherwise.
std::optional<std::uint32_t> TranslationFromKey(const std::string& key);

// "1.2.3.4" from the two 32-bit halves of a version.
std::string FormatVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant);

// The flags set in both flags and mask, as words ("debug", "prerelease", "patched", "private
// build", "info inferred", "special build"), bits without a word as "0x00000040". Empty when
// none is set.
std::vector<std::string> FileFlagWords(std::uint32_t flags, std::uint32_t mask);

// "Windows NT, 32-bit Windows" for 0x00040004, "unknown" for 0; "0x00090004" when a part of
// the value names nothing known.
std::string FileOsName(std::uint32_t os);

// "application", "DLL", "driver", "font", "virtual device", "static library", "unknown" for 0;
// otherwise "0x0000000A".
std::string FileTypeName(std::uint32_t type);

// The subtype of a driver ("printer", "keyboard", ...) or a font ("raster", "vector",
// "TrueType") as a word, of a virtual device (its device identifier) as hex. For other types
// nothing when the subtype is 0, else its hex, since a subtype means nothing there.
std::optional<std::string> FileSubtypeName(std::uint32_t type, std::uint32_t subtype);

}  // namespace info
