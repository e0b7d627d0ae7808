/*
 * Turns the numbers of a version resource into words for a report: languages, code pages, version
 * numbers, flags, operating systems and file types. The lookups scan constant tables through Find,
 * and a number without a name is in general written out instead, so that it stays visible. A
 * translation is one 32-bit value with the language in its high word and the code page in its low
 * word. TranslationKey and TranslationFromKey convert it to and from eight hex digits.
 */
#include "info/version_names.h"

#include <string_view>

namespace info {

namespace {

// The names are string literals, so a pointer to one stays valid after the lookup returns.
struct NamedNumber {
    std::uint32_t number;
    const char* name;
};

// Scans from the front, so a table needs no order and the first of two equal numbers would win.
// The null result is what makes the callers choose their fallback; they must test it before
// building a string from it.
template <std::size_t N>
const char* Find(const NamedNumber (&table)[N], std::uint32_t number) {
    for (const auto& entry : table) {
        if (entry.number == number) {
            return entry.name;
        }
    }
    return nullptr;
}

// The low `digits` hex digits of value, upper case.
std::string Hex(std::uint32_t value, int digits) {
    // The digits are filled in from the right, and places left over keep their '0'. With four
    // digits 0x409 yields 9, 0, 4, 0 and reads "0409". Higher digits that do not fit would be
    // dropped, so callers pass 4 for a 16-bit value and 8 for a 32-bit one.
    std::string text(static_cast<std::size_t>(digits), '0');
    for (auto position = text.rbegin(); position != text.rend(); ++position) {
        *position = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    }
    return text;
}

// Fixed width: 0x40 becomes "0x00000040".
std::string Hex32(std::uint32_t value) {
    return "0x" + Hex(value, 8);
}

// The languages met in version resources, by their full identifier.
constexpr NamedNumber kLanguages[] = {
    {0x0000, "Language Neutral"},
    {0x007F, "Invariant"},
    {0x0400, "User Default"},
    {0x0800, "System Default"},
    {0x0401, "Arabic (Saudi Arabia)"},
    {0x0801, "Arabic (Iraq)"},
    {0x0C01, "Arabic (Egypt)"},
    {0x0402, "Bulgarian"},
    {0x0403, "Catalan"},
    {0x0404, "Chinese (Taiwan)"},
    {0x0804, "Chinese (Simplified, PRC)"},
    {0x0C04, "Chinese (Hong Kong SAR)"},
    {0x1004, "Chinese (Singapore)"},
    {0x1404, "Chinese (Macao SAR)"},
    {0x0405, "Czech"},
    {0x0406, "Danish"},
    {0x0407, "German (Germany)"},
    {0x0807, "German (Switzerland)"},
    {0x0C07, "German (Austria)"},
    {0x1007, "German (Luxembourg)"},
    {0x1407, "German (Liechtenstein)"},
    {0x0408, "Greek"},
    {0x0409, "English (United States)"},
    {0x0809, "English (United Kingdom)"},
    {0x0C09, "English (Australia)"},
    {0x1009, "English (Canada)"},
    {0x1409, "English (New Zealand)"},
    {0x1809, "English (Ireland)"},
    {0x1C09, "English (South Africa)"},
    {0x4009, "English (India)"},
    {0x040A, "Spanish (Spain, Traditional Sort)"},
    {0x080A, "Spanish (Mexico)"},
    {0x0C0A, "Spanish (Spain, International Sort)"},
    {0x2C0A, "Spanish (Argentina)"},
    {0x040B, "Finnish"},
    {0x040C, "French (France)"},
    {0x080C, "French (Belgium)"},
    {0x0C0C, "French (Canada)"},
    {0x100C, "French (Switzerland)"},
    {0x140C, "French (Luxembourg)"},
    {0x040D, "Hebrew"},
    {0x040E, "Hungarian"},
    {0x040F, "Icelandic"},
    {0x0410, "Italian (Italy)"},
    {0x0810, "Italian (Switzerland)"},
    {0x0411, "Japanese"},
    {0x0412, "Korean"},
    {0x0413, "Dutch (Netherlands)"},
    {0x0813, "Dutch (Belgium)"},
    {0x0414, "Norwegian (Bokmal)"},
    {0x0814, "Norwegian (Nynorsk)"},
    {0x0415, "Polish"},
    {0x0416, "Portuguese (Brazil)"},
    {0x0816, "Portuguese (Portugal)"},
    {0x0417, "Romansh"},
    {0x0418, "Romanian"},
    {0x0419, "Russian"},
    {0x041A, "Croatian"},
    {0x081A, "Serbian (Latin)"},
    {0x0C1A, "Serbian (Cyrillic)"},
    {0x141A, "Bosnian (Latin)"},
    {0x041B, "Slovak"},
    {0x041C, "Albanian"},
    {0x041D, "Swedish (Sweden)"},
    {0x081D, "Swedish (Finland)"},
    {0x041E, "Thai"},
    {0x041F, "Turkish"},
    {0x0420, "Urdu (Pakistan)"},
    {0x0421, "Indonesian"},
    {0x0422, "Ukrainian"},
    {0x0423, "Belarusian"},
    {0x0424, "Slovenian"},
    {0x0425, "Estonian"},
    {0x0426, "Latvian"},
    {0x0427, "Lithuanian"},
    {0x0429, "Persian"},
    {0x042A, "Vietnamese"},
    {0x042B, "Armenian"},
    {0x042C, "Azerbaijani (Latin)"},
    {0x042D, "Basque"},
    {0x042F, "Macedonian"},
    {0x0436, "Afrikaans"},
    {0x0437, "Georgian"},
    {0x0438, "Faroese"},
    {0x0439, "Hindi"},
    {0x043E, "Malay (Malaysia)"},
    {0x043F, "Kazakh"},
    {0x0441, "Swahili"},
    {0x0443, "Uzbek (Latin)"},
    {0x0445, "Bengali (India)"},
    {0x0446, "Punjabi"},
    {0x0447, "Gujarati"},
    {0x0449, "Tamil"},
    {0x044A, "Telugu"},
    {0x044B, "Kannada"},
    {0x044E, "Marathi"},
    {0x0456, "Galician"},
    {0x0462, "Frisian"},
};

// The primary language: the low ten bits of an identifier.
constexpr NamedNumber kPrimaryLanguages[] = {
    {0x01, "Arabic"},      {0x02, "Bulgarian"},
    {0x03, "Catalan"},     {0x04, "Chinese"},
    {0x05, "Czech"},       {0x06, "Danish"},
    {0x07, "German"},      {0x08, "Greek"},
    {0x09, "English"},     {0x0A, "Spanish"},
    {0x0B, "Finnish"},     {0x0C, "French"},
    {0x0D, "Hebrew"},      {0x0E, "Hungarian"},
    {0x0F, "Icelandic"},   {0x10, "Italian"},
    {0x11, "Japanese"},    {0x12, "Korean"},
    {0x13, "Dutch"},       {0x14, "Norwegian"},
    {0x15, "Polish"},      {0x16, "Portuguese"},
    {0x17, "Romansh"},     {0x18, "Romanian"},
    {0x19, "Russian"},     {0x1A, "Croatian, Serbian or Bosnian"},
    {0x1B, "Slovak"},      {0x1C, "Albanian"},
    {0x1D, "Swedish"},     {0x1E, "Thai"},
    {0x1F, "Turkish"},     {0x20, "Urdu"},
    {0x21, "Indonesian"},  {0x22, "Ukrainian"},
    {0x23, "Belarusian"},  {0x24, "Slovenian"},
    {0x25, "Estonian"},    {0x26, "Latvian"},
    {0x27, "Lithuanian"},  {0x29, "Persian"},
    {0x2A, "Vietnamese"},  {0x2B, "Armenian"},
    {0x2C, "Azerbaijani"}, {0x2D, "Basque"},
    {0x2F, "Macedonian"},  {0x36, "Afrikaans"},
    {0x37, "Georgian"},    {0x38, "Faroese"},
    {0x39, "Hindi"},       {0x3E, "Malay"},
    {0x3F, "Kazakh"},      {0x41, "Swahili"},
    {0x43, "Uzbek"},       {0x45, "Bengali"},
    {0x46, "Punjabi"},     {0x47, "Gujarati"},
    {0x49, "Tamil"},       {0x4A, "Telugu"},
    {0x4B, "Kannada"},     {0x4E, "Marathi"},
    {0x56, "Galician"},    {0x62, "Frisian"},
};

// Numbers are decimal here, as CodePageName writes the ones that are not listed.
constexpr NamedNumber kCodePages[] = {
    {0, "7-bit ASCII"},
    {437, "OEM United States"},
    {850, "OEM Multilingual Latin-1"},
    {852, "OEM Latin-2"},
    {866, "OEM Russian"},
    {874, "Windows Thai"},
    {932, "Japanese Shift-JIS"},
    {936, "Simplified Chinese GBK"},
    {949, "Korean"},
    {950, "Traditional Chinese Big5"},
    {1200, "Unicode"},
    {1201, "Unicode big-endian"},
    {1250, "Windows Latin-2"},
    {1251, "Windows Cyrillic"},
    {1252, "Windows Latin-1"},
    {1253, "Windows Greek"},
    {1254, "Windows Turkish"},
    {1255, "Windows Hebrew"},
    {1256, "Windows Arabic"},
    {1257, "Windows Baltic"},
    {1258, "Windows Vietnamese"},
    {10000, "Macintosh Roman"},
    {20127, "US-ASCII"},
    {28591, "ISO 8859-1"},
    {65001, "UTF-8"},
};

// One bit to an entry: FileFlagWords looks up single bits, so an entry combining two would not be
// found.
constexpr NamedNumber kFlags[] = {
    {0x01, "debug"},         {0x02, "prerelease"},    {0x04, "patched"},
    {0x08, "private build"}, {0x10, "info inferred"}, {0x20, "special build"},
};

// The two words of a file's OS: the base system in the high word, the Windows flavour or the
// Presentation Manager in the low word.
constexpr NamedNumber kOsBases[] = {
    {0x1, "MS-DOS"},     {0x2, "16-bit OS/2"}, {0x3, "32-bit OS/2"},
    {0x4, "Windows NT"}, {0x5, "Windows CE"},
};
constexpr NamedNumber kOsFlavours[] = {
    {0x1, "16-bit Windows"},
    {0x2, "16-bit Presentation Manager"},
    {0x3, "32-bit Presentation Manager"},
    {0x4, "32-bit Windows"},
};

// These types have names because FileSubtypeName also chooses its table or its fallback by them.
constexpr std::uint32_t kTypeDriver = 3;
constexpr std::uint32_t kTypeFont = 4;
constexpr std::uint32_t kTypeVirtualDevice = 5;

constexpr NamedNumber kTypes[] = {
    {0, "unknown"},          {1, "application"},  {2, "DLL"},
    {kTypeDriver, "driver"}, {kTypeFont, "font"}, {kTypeVirtualDevice, "virtual device"},
    {7, "static library"},
};

// A subtype has a meaning only together with its type: 2 is a keyboard for a driver but a vector
// font for a font.
constexpr NamedNumber kDriverSubtypes[] = {
    {0x0, "unknown"},           {0x1, "printer"}, {0x2, "keyboard"},       {0x3, "language"},
    {0x4, "display"},           {0x5, "mouse"},   {0x6, "network"},        {0x7, "system"},
    {0x8, "installable"},       {0x9, "sound"},   {0xA, "communications"}, {0xB, "input method"},
    {0xC, "versioned printer"},
};

constexpr NamedNumber kFontSubtypes[] = {
    {0x0, "unknown"},
    {0x1, "raster"},
    {0x2, "vector"},
    {0x3, "TrueType"},
};

// Plain range comparisons do not depend on the locale, and a negative char simply falls outside
// them.
bool IsHexDigit(char character) {
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f') ||
           (character >= 'A' && character <= 'F');
}

}  // namespace

// Goes from the exact to the general: the full identifier, then the primary language with the
// identifier behind it, then the number alone. 0x0409 gives "English (United States)", 0x2409 is
// not listed but has primary language 0x09 and gives "English (0x2409)", and 0x7C50 leaves 0x50,
// which has no name, and gives "language 0x7C50".
std::string LanguageName(std::uint16_t language) {
    if (const char* name = Find(kLanguages, language)) {
        return name;
    }
    if (const char* primary = Find(kPrimaryLanguages, language & 0x3FFu)) {
        return std::string(primary) + " (0x" + Hex(language, 4) + ")";
    }
    return "language 0x" + Hex(language, 4);
}

std::string CodePageName(std::uint16_t codePage) {
    if (const char* name = Find(kCodePages, codePage)) {
        return name;
    }
    // For example 12000 becomes "code page 12000".
    return "code page " + std::to_string(codePage);
}

// Eight upper case digits without a prefix, leading zeros kept. The report also builds its "0x"
// numbers from this, so a change of form shows in signatures and dates too.
std::string TranslationKey(std::uint32_t translation) {
    return Hex(translation, 8);
}

// 0x040904E4 splits into 0x0409 and 0x04E4, which is 1252, and reads "English (United States),
// Windows Latin-1".
std::string TranslationName(std::uint32_t translation) {
    return LanguageName(static_cast<std::uint16_t>(translation >> 16)) + ", " +
           CodePageName(static_cast<std::uint16_t>(translation & 0xFFFF));
}

// The reverse of TranslationKey, but lower case digits are accepted as well, since the key comes
// from the block: "040904e4" and "040904E4" give the same value. Any other length or character
// means the key is no translation.
std::optional<std::uint32_t> TranslationFromKey(const std::string& key) {
    if (key.size() != 8) {
        return std::nullopt;
    }
    // Eight digits of four bits fill the 32 bits exactly, so the sum below cannot overflow.
    std::uint32_t value = 0;
    for (const char character : key) {
        if (!IsHexDigit(character)) {
            return std::nullopt;
        }
        // Relies on the ASCII order of digits, upper case and lower case, and on the check above
        // having refused everything between them. 'E' gives 14 and so does 'e'.
        const auto digit = character <= '9'   ? character - '0'
                           : character <= 'F' ? character - 'A' + 10
                                              : character - 'a' + 10;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::string FormatVersion(std::uint32_t mostSignificant, std::uint32_t leastSignificant) {
    return std::to_string(mostSignificant >> 16) + "." + std::to_string(mostSignificant & 0xFFFF) +
           "." + std::to_string(leastSignificant >> 16) + "." +
           std::to_string(leastSignificant & 0xFFFF);
}

// Flags outside the mask are left out, as the mask tells which bits are valid. The words come in
// the order of the bits, lowest first: 0x4B under a mask that covers it gives debug, prerelease,
// private build and 0x00000040.
std::vector<std::string> FileFlagWords(std::uint32_t flags, std::uint32_t mask) {
    std::vector<std::string> words;
    const std::uint32_t set = flags & mask;
    // The shift pushes bit 31 out and leaves 0, which ends the loop after 32 rounds; the type has
    // to stay unsigned for that.
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((set & bit) != 0) {
            const char* word = Find(kFlags, bit);
            words.push_back(word ? word : Hex32(bit));
        }
    }
    return words;
}

std::string FileOsName(std::uint32_t os) {
    if (os == 0) {
        return "unknown";
    }
    const std::uint32_t baseNumber = os >> 16;
    const std::uint32_t flavourNumber = os & 0xFFFF;
    // An empty name stands for a word that is zero and a null pointer for one that is not listed.
    // The two must stay apart, because the first is left out of the text while the second turns
    // the whole value into a number: 0x00060004 is written as "0x00060004", although its low word
    // has a name.
    const char* base = baseNumber == 0 ? "" : Find(kOsBases, baseNumber);
    const char* flavour = flavourNumber == 0 ? "" : Find(kOsFlavours, flavourNumber);
    if (base == nullptr || flavour == nullptr) {
        return Hex32(os);
    }
    // The comma appears between two names only: 0x00010001 gives "MS-DOS, 16-bit Windows",
    // 0x00040000 just "Windows NT".
    const std::string_view separator = (*base != '\0' && *flavour != '\0') ? ", " : "";
    return std::string(base) + std::string(separator) + flavour;
}

// The table has no 6, so that type reads "0x00000006".
std::string FileTypeName(std::uint32_t type) {
    const char* name = Find(kTypes, type);
    return name ? name : Hex32(type);
}

// No value means there is nothing to tell: the type defines no subtypes and the field is zero. A
// virtual device has no table but its number is shown even when it is 0, and for the remaining
// types a number other than 0 is shown as it is.
std::optional<std::string> FileSubtypeName(std::uint32_t type, std::uint32_t subtype) {
    const char* name = nullptr;
    if (type == kTypeDriver) {
        name = Find(kDriverSubtypes, subtype);
    } else if (type == kTypeFont) {
        name = Find(kFontSubtypes, subtype);
    } else if (type != kTypeVirtualDevice && subtype == 0) {
        return std::nullopt;
    }
    return name ? std::string(name) : Hex32(subtype);
}

}  // namespace info
