/*
 * Checks how the numbers of a version resource become words, and what is shown for values without
 * a name. Mostly an unnamed number appears in hexadecimal, so nothing is lost; code pages are
 * shown in decimal. The tests are tables of inputs and expected texts and share no state.
 */
#include "info/version_names.h"

#include <gtest/gtest.h>

namespace info {
namespace {

// The low ten bits of an identifier are the primary language. 0x3C01 has the primary language
// 0x001, so it falls back to Arabic with the full number; 0x7C50 has 0x050, which gets no name, so
// just the number is left.
TEST(VersionNames, LanguagesByIdentifierThenPrimaryLanguageThenHex) {
    const struct {
        std::uint16_t language;
        const char* name;
    } cases[] = {
        {0x0409, "English (United States)"},
        {0x0809, "English (United Kingdom)"},
        {0x0407, "German (Germany)"},
        {0x0411, "Japanese"},
        {0x0804, "Chinese (Simplified, PRC)"},
        {0x0000, "Language Neutral"},
        {0x007F, "Invariant"},
        {0x3C01, "Arabic (0x3C01)"},  // a region the table does not name
        {0x7C50, "language 0x7C50"},  // nor the primary language
        {0xFFFF, "language 0xFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageName(c.language), c.name) << c.language;
    }
}

TEST(VersionNames, CodePagesAndTranslations) {
    EXPECT_EQ(CodePageName(1200), "Unicode");
    EXPECT_EQ(CodePageName(1252), "Windows Latin-1");
    EXPECT_EQ(CodePageName(0), "7-bit ASCII");
    EXPECT_EQ(CodePageName(12000), "code page 12000");
    EXPECT_EQ(TranslationKey(0x040904B0), "040904B0");
    EXPECT_EQ(TranslationKey(0x0000000A), "0000000A");
    EXPECT_EQ(TranslationName(0x040904B0), "English (United States), Unicode");
    // The high half is the language and the low half the code page: 0x2EE0 is 12000.
    EXPECT_EQ(TranslationName(0x7C502EE0), "language 0x7C50, code page 12000");

    // A key is exactly eight hexadecimal digits in either case. The space and the 0x prefix stand
    // in strings of eight characters, so a check of the length alone would let them through.
    // FFFFFFFF is a valid result, which is why failure is an empty optional and not a special
    // number.
    const struct {
        const char* key;
        std::optional<std::uint32_t> translation;
    } keys[] = {
        {"040904B0", 0x040904B0},   {"040904b0", 0x040904B0},    {"FFFFFFFF", 0xFFFFFFFF},
        {"040904B", std::nullopt},  {"040904B00", std::nullopt}, {"0409 4B0", std::nullopt},
        {"0x0904B0", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : keys) {
        EXPECT_EQ(TranslationFromKey(c.key), c.translation) << c.key;
    }
}

// The high half of each argument comes first. The halves are unsigned, so 0xFFFF prints as 65535.
TEST(VersionNames, VersionsAreFourSixteenBitNumbers) {
    EXPECT_EQ(FormatVersion(0x00010002, 0x00030004), "1.2.3.4");
    EXPECT_EQ(FormatVersion(0xFFFF0000, 0x0000FFFF), "65535.0.0.65535");
    EXPECT_EQ(FormatVersion(0, 0), "0.0.0.0");
}

TEST(VersionNames, FlagsSetInTheMaskAsWords) {
    using Words = std::vector<std::string>;
    // Flags outside the mask are ignored: 0x6B with mask 0x5F leaves 0x4B, which drops special
    // build (0x20) and keeps 0x40, a bit without a name, as hexadecimal. Words come in order of
    // rising bits.
    const struct {
        std::uint32_t flags;
        std::uint32_t mask;
        Words words;
    } cases[] = {
        {0x00, 0x3F, {}},
        {0x3F,
         0x3F,
         {"debug", "prerelease", "patched", "private build", "info inferred", "special build"}},
        {0x21, 0x3F, {"debug", "special build"}},
        {0x3F, 0x00, {}},  // nothing is valid
        {0x6B, 0x5F, {"debug", "prerelease", "private build", "0x00000040"}},
        {0x80000001, 0xFFFFFFFF, {"debug", "0x80000000"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileFlagWords(c.flags, c.mask), c.words) << std::hex << c.flags;
    }
}

// The two halves of the system number are named separately and joined, and a half that is zero is
// left out. If either half has no name, the whole number is shown in hexadecimal, not a partial
// name.
TEST(VersionNames, OperatingSystemsTypesAndSubtypes) {
    const struct {
        std::uint32_t os;
        const char* name;
    } systems[] = {
        {0x00000000, "unknown"},
        {0x00040004, "Windows NT, 32-bit Windows"},
        {0x00010001, "MS-DOS, 16-bit Windows"},
        {0x00030003, "32-bit OS/2, 32-bit Presentation Manager"},
        {0x00040000, "Windows NT"},
        {0x00000004, "32-bit Windows"},
        {0x00090004, "0x00090004"},
        {0x00040009, "0x00040009"},
    };
    for (const auto& c : systems) {
        EXPECT_EQ(FileOsName(c.os), c.name) << std::hex << c.os;
    }

    EXPECT_EQ(FileTypeName(1), "application");
    EXPECT_EQ(FileTypeName(2), "DLL");
    EXPECT_EQ(FileTypeName(0), "unknown");
    EXPECT_EQ(FileTypeName(6), "0x00000006");

    // The meaning of a subtype depends on the type: 3 and 4 have names of their own, and 5 shows
    // the number even when it is 0. For types 1 and 2 a zero subtype gives nothing, while a
    // nonzero one is still shown.
    const struct {
        std::uint32_t type;
        std::uint32_t subtype;
        std::optional<std::string> name;
    } subtypes[] = {
        {3, 1, "printer"},         {3, 0xC, "versioned printer"},
        {3, 0xD, "0x0000000D"},    {3, 0, "unknown"},
        {4, 3, "TrueType"},        {4, 9, "0x00000009"},
        {5, 0x1234, "0x00001234"}, {5, 0, "0x00000000"},
        {1, 0, std::nullopt},      {2, 7, "0x00000007"},
    };
    for (const auto& c : subtypes) {
        EXPECT_EQ(FileSubtypeName(c.type, c.subtype), c.name) << c.type << ' ' << c.subtype;
    }
}

}  // namespace
}  // namespace info
