/*
 * Builds version blocks in memory with the fixture writer, optionally overwrites or cuts some of
 * their bytes, and checks what the readers make of them. Two ways of reading are covered:
 * VerQueryValue, which looks up one string by path, and ReadVersionContents, which walks the whole
 * block; both get the bytes through AsBlock. Cases build their own block, so damage done for one
 * does not reach the next. IsVersionBlock and the UTF-16 conversion are tested at the end; the
 * expected values of the layout test pass through that same conversion.
 */
#include "info/version_block.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "info/version_info.h"
#include "pe_image_writer.h"

namespace info {
namespace {

using fixtures::BlockStyle;
using fixtures::Bytes;
using fixtures::InfoOrder;
using fixtures::ValueLength;

// The span borrows the bytes: the vector must outlive it and must not be resized while it is in
// use. An empty vector gives a span of size 0.
std::span<const std::byte> AsBlock(const Bytes& bytes) {
    return {reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()};
}

// Builds the full path of one string, for example \StringFileInfo\040904E4\FileVersion. An empty
// optional means the string was not found, which differs from a string found with an empty value.
std::optional<std::string> Query(const Bytes& block, const std::string& name,
                                 const std::string& table = "040904E4") {
    return VerQueryValue(AsBlock(block), "\\StringFileInfo\\" + table + "\\" + name);
}

// Gives the fixture's names and values in UTF-8, the form the queries take and return. The map
// sorts by name, which does no harm because each value is looked up on its own.
std::map<std::string, std::string> ExpectedEight() {
    std::map<std::string, std::string> expected;
    for (const auto& [name, value] : fixtures::AllEightValues()) {
        expected[Utf16ToUtf8(name)] = Utf16ToUtf8(value);
    }
    return expected;
}

// Works on its own copy of the values, so the caller's list keeps its spelling. Only the names are
// converted; the values must come back from a query unchanged.
fixtures::StringValues WithKeys(fixtures::StringValues values, char16_t (*convert)(char16_t)) {
    for (auto& [name, value] : values) {
        for (auto& unit : name) {
            unit = convert(unit);
        }
    }
    return values;
}

// Maps A to Z and leaves other units alone, independent of the locale: the digits of 040904E4 stay
// and its E becomes e. It has the signature that LayoutCase::keyCase expects, like Upper.
char16_t Lower(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}
char16_t Upper(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

// One way of laying out the same eight strings. The table key is spelled out in the case itself,
// because keyCase is applied to the string names and to the root's direct children but not to the
// table key between them.
struct LayoutCase {
    const char* what;
    BlockStyle style;
    InfoOrder order;
    std::u16string table;
    char16_t (*keyCase)(char16_t);
};

// Real blocks: lengths exact or rounded, value lengths with or without the terminator or in
// bytes, terminators missing, VarFileInfo first, keys in any case.
TEST(VersionBlock, ReadsTheEightValuesAsCompilersWriteThem) {
    // A lambda without captures converts to the plain function pointer that keyCase holds.
    const auto same = [](char16_t unit) { return unit; };
    // In the braced styles the second member rounds lengths up and the third writes the values'
    // terminators; empty braces take the writer's defaults. The last case combines several
    // deviations, so that tolerance of one does not depend on another being absent.
    const LayoutCase cases[] = {
        {"resource compiler", {}, InfoOrder::StringFileInfoFirst, u"040904E4", same},
        {"lengths rounded up",
         {ValueLength::CharactersWithTerminator, true, true},
         InfoOrder::StringFileInfoFirst,
         u"040904E4",
         same},
        {"value length without terminator",
         {ValueLength::CharactersWithoutTerminator, false, true},
         InfoOrder::StringFileInfoFirst,
         u"040904E4",
         same},
        {"value length in bytes",
         {ValueLength::BytesWithTerminator, false, true},
         InfoOrder::StringFileInfoFirst,
         u"040904E4",
         same},
        {"values without terminator",
         {ValueLength::CharactersWithoutTerminator, false, false},
         InfoOrder::StringFileInfoFirst,
         u"040904E4",
         same},
        {"VarFileInfo first", {}, InfoOrder::VarFileInfoFirst, u"040904E4", same},
        {"lower-case keys", {}, InfoOrder::StringFileInfoFirst, u"040904e4", Lower},
        {"upper-case keys, rounded, VarFileInfo first",
         {ValueLength::BytesWithTerminator, true, false},
         InfoOrder::VarFileInfoFirst,
         u"040904E4",
         Upper},
    };
    for (const auto& c : cases) {
        auto root = fixtures::VersionInfo(
            {{c.table, WithKeys(fixtures::AllEightValues(), c.keyCase)}}, c.order);
        // Changes the spelling of StringFileInfo and VarFileInfo themselves. The queries below
        // keep the usual spelling, so they succeed only if keys are compared without regard to
        // case at the container, table and string levels.
        for (auto& child : root.children) {
            for (auto& unit : child.key) {
                unit = c.keyCase(unit);
            }
        }
        const Bytes block = fixtures::WriteVersionBlock(root, c.style);
        for (const auto& [name, value] : ExpectedEight()) {
            EXPECT_EQ(Query(block, name), value) << c.what << ": " << name;
        }
    }
}

// Queries ask for 040904E4, so a table with the same language but another code page, or the same
// code page but another language, must give nothing. There is no fallback between tables either:
// in the two-table case CompanyName exists under 040904B0 and still counts as missing. An empty
// value is found and gives an empty string.
TEST(VersionBlock, ReadsOnlyTheTranslationAskedFor) {
    struct Case {
        const char* what;
        std::vector<fixtures::StringTable> tables;
        std::optional<std::string> fileVersion;
        std::optional<std::string> companyName;
    };
    const auto all = fixtures::AllEightValues();
    const Case cases[] = {
        {"only 040904B0", {{u"040904B0", all}}, std::nullopt, std::nullopt},
        {"only German", {{u"040704E4", all}}, std::nullopt, std::nullopt},
        {"the second of two tables",
         {{u"040904B0", all}, {u"040904E4", {{u"FileVersion", u"2.0"}}}},
         "2.0",
         std::nullopt},
        {"empty table", {{u"040904E4", {}}}, std::nullopt, std::nullopt},
        {"empty value", {{u"040904E4", {{u"FileVersion", u""}}}}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        const Bytes block = fixtures::WriteVersionBlock(fixtures::VersionInfo(c.tables));
        EXPECT_EQ(Query(block, "FileVersion"), c.fileVersion) << c.what;
        EXPECT_EQ(Query(block, "CompanyName"), c.companyName) << c.what;
    }
}

TEST(VersionBlock, PathsMayOmitTheLeadingSeparatorButNotName) {
    const Bytes block = fixtures::WriteVersionBlock(
        fixtures::VersionInfo({{u"040904E4", fixtures::AllEightValues()}}));
    // The first query has no leading separator; the second doubles two separators and changes the
    // case of the table and string keys. Both must reach the same value.
    EXPECT_EQ(VerQueryValue(AsBlock(block), "StringFileInfo\\040904E4\\FileVersion"), "1.2.3.4");
    EXPECT_EQ(VerQueryValue(AsBlock(block), "\\\\StringFileInfo\\\\040904e4\\FILEVERSION"),
              "1.2.3.4");
    // Paths that must find nothing: the root alone, a key that is merely a prefix of a stored one,
    // and a component below a string, which has no children.
    EXPECT_EQ(VerQueryValue(AsBlock(block), "\\"), std::nullopt);
    EXPECT_EQ(VerQueryValue(AsBlock(block), "\\StringFileInfo\\040904E4\\FileVersio"),
              std::nullopt);
    EXPECT_EQ(VerQueryValue(AsBlock(block), "\\StringFileInfo\\040904E4\\FileVersion\\x"),
              std::nullopt);
}

// Offset of the node whose key is key (the first one).
std::size_t NodeOf(const Bytes& block, std::u16string_view key) {
    Bytes pattern;
    for (const char16_t unit : key) {
        pattern.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        pattern.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    pattern.push_back(0);
    pattern.push_back(0);
    const auto found = std::search(block.begin(), block.end(), pattern.begin(), pattern.end());
    EXPECT_NE(found, block.end()) << "no node " << Utf16ToUtf8(key);
    return static_cast<std::size_t>(found - block.begin()) - 6;
}

// One kind of damage and what the queries should still give. The three strings lie next to each
// other in the table, so together they show whether a fault stays in its node, ends the siblings
// after it, or hides the whole table.
struct Damage {
    const char* what;
    void (*apply)(Bytes& block);
    // What the queries of the value before FileVersion, FileVersion itself and the value after
    // it give.
    std::optional<std::string> description;
    std::optional<std::string> fileVersion;
    std::optional<std::string> internalName;
};

// Lengths that lie, keys without terminator, blocks cut short: values go missing, nothing
// is read outside the block (the address sanitizer build checks that).
TEST(VersionBlock, DamagedBlocksLoseValuesButNothingElse) {
    using std::nullopt;
    const Damage cases[] = {
        {"intact", [](Bytes&) {}, "Sample library", "1.2.3.4", "sample"},
        {"zero node length ends the siblings",
         [](Bytes& b) { fixtures::PutU16(b, NodeOf(b, u"FileVersion"), 0); }, "Sample library",
         nullopt, nullopt},
        {"node length below its header",
         [](Bytes& b) { fixtures::PutU16(b, NodeOf(b, u"FileVersion"), 5); }, "Sample library",
         nullopt, nullopt},
        {"node length past its parent is cut to the parent",
         [](Bytes& b) { fixtures::PutU16(b, NodeOf(b, u"FileVersion"), 0xFFFF); }, "Sample library",
         "1.2.3.4", nullopt},
        {"table length past StringFileInfo",
         [](Bytes& b) { fixtures::PutU16(b, NodeOf(b, u"040904E4"), 0xFFF0); }, "Sample library",
         "1.2.3.4", "sample"},
        {"odd node length",
         [](Bytes& b) {
             const auto node = NodeOf(b, u"FileVersion");
             // 48 becomes 45, which leaves 13 bytes of value: six whole characters, "1.2.3.", and
             // half of the seventh, which is dropped. InternalName is still found because the next
             // node starts at the next multiple of four, 48 again.
             fixtures::PutU16(b, node, static_cast<std::uint16_t>(fixtures::GetU16(b, node) - 3));
         },
         "Sample library", "1.2.3.", "sample"},
        {"key without terminator",
         [](Bytes& b) {
             const auto node = NodeOf(b, u"FileVersion");
             // The length words stay intact, so the node's extent is still valid. The fill
             // overwrites the key's terminator, the padding and the value, leaving no zero
             // character that could end the key inside the node.
             const auto end = node + fixtures::GetU16(b, node);
             for (auto at = node + 6; at + 1 < end; at += 2) {
                 fixtures::PutU16(b, at, u'K');
             }
         },
         "Sample library", nullopt, nullopt},
        {"value length far past the table",
         [](Bytes& b) { fixtures::PutU16(b, NodeOf(b, u"FileVersion") + 2, 0xFFFF); },
         "Sample library", "1.2.3.4", "sample"},
        {"container value length hides the children",
         [](Bytes& b) { fixtures::PutU16(b, NodeOf(b, u"StringFileInfo") + 2, 0x7FFF); }, nullopt,
         nullopt, nullopt},
        {"root length shorter than its header", [](Bytes& b) { fixtures::PutU16(b, 0, 4); },
         nullopt, nullopt, nullopt},
        {"root length covering only the fixed information",
         [](Bytes& b) { fixtures::PutU16(b, 0, 92); }, nullopt, nullopt, nullopt},
        {"root length past the block", [](Bytes& b) { fixtures::PutU16(b, 0, 0xFFFF); },
         "Sample library", "1.2.3.4", "sample"},
        {"root value length past the block", [](Bytes& b) { fixtures::PutU16(b, 2, 0xFFFF); },
         nullopt, nullopt, nullopt},
        {"block cut inside FileVersion's value",
         [](Bytes& b) {
             const auto node = NodeOf(b, u"FileVersion");
             // The lengths stored in the block now reach past its end; the value is cut to the
             // three characters that remain, and the nodes after it are gone.
             b.resize(node + 6 + 24 + 2 + 6);  // header, key, padding, "1.2"
         },
         "Sample library", "1.2", nullopt},
        {"block cut inside FileVersion's key",
         [](Bytes& b) { b.resize(NodeOf(b, u"FileVersion") + 10); }, "Sample library", nullopt,
         nullopt},
        {"block of five bytes", [](Bytes& b) { b.resize(5); }, nullopt, nullopt, nullopt},
        {"empty block", [](Bytes& b) { b.clear(); }, nullopt, nullopt, nullopt},
    };
    for (const auto& c : cases) {
        // A fresh block for each case, because apply changes it in place and may shorten it.
        Bytes block = fixtures::WriteVersionBlock(
            fixtures::VersionInfo({{u"040904E4", fixtures::AllEightValues()}}));
        c.apply(block);
        EXPECT_EQ(Query(block, "FileDescription"), c.description) << c.what;
        EXPECT_EQ(Query(block, "FileVersion"), c.fileVersion) << c.what;
        EXPECT_EQ(Query(block, "InternalName"), c.internalName) << c.what;
    }
}

// Makes a fixed part of any size, zero except for the fields set here. The signature needs 4 bytes
// and the other fields the full 52, so a short value such as 20 bytes carries a correct signature
// and is damaged by its size alone.
Bytes FixedBytes(std::uint32_t signature, std::size_t size) {
    Bytes bytes(size, 0);
    if (size >= 4) {
        fixtures::PutU32(bytes, 0, signature);
    }
    if (size >= 52) {
        fixtures::PutU32(bytes, 8, 0x00050006);  // file version 5.6.7.8
        fixtures::PutU32(bytes, 12, 0x00070008);
        fixtures::PutU32(bytes, 36, 0x00000002);  // type: DLL
    }
    return bytes;
}

// Absent means no value bytes at all; Damaged means bytes that are too few or lack the signature.
// storedBytes counts what is really there in each state: a longer value reports 64, not 52.
TEST(VersionContents, FixedPartIsReadOrCalledAbsentOrDamaged) {
    using State = FixedPart::State;
    struct Case {
        const char* what;
        Bytes value;
        std::uint16_t rootLength;  // 0: as written
        State state;
        std::size_t storedBytes;
    };
    // In the last case the value starts at offset 40, after the 6-byte header, the 32-byte key and
    // 2 bytes of padding, so a root length of 60 leaves 20 of its 52 bytes.
    const Case cases[] = {
        {"the structure", FixedBytes(0xFEEF04BD, 52), 0, State::Present, 52},
        {"longer than the structure", FixedBytes(0xFEEF04BD, 64), 0, State::Present, 64},
        {"none", {}, 0, State::Absent, 0},
        {"too short", FixedBytes(0xFEEF04BD, 20), 0, State::Damaged, 20},
        {"wrong signature", FixedBytes(0xFEEF04BE, 52), 0, State::Damaged, 52},
        {"cut by the root's own length", FixedBytes(0xFEEF04BD, 52), 60, State::Damaged, 20},
    };
    for (const auto& c : cases) {
        const fixtures::VersionNode root{u"VS_VERSION_INFO", false, {}, c.value, {}};
        Bytes block = fixtures::WriteVersionBlock(root);
        if (c.rootLength != 0) {
            fixtures::PutU16(block, 0, c.rootLength);
        }
        const auto fixed = ReadVersionContents(AsBlock(block)).fixed;
        EXPECT_EQ(fixed.state, c.state) << c.what;
        EXPECT_EQ(fixed.storedBytes, c.storedBytes) << c.what;
        // The decoded fields are compared only for a structure that was accepted.
        if (c.state == State::Present) {
            EXPECT_EQ(fixed.info.fileVersionMs, 0x00050006u) << c.what;
            EXPECT_EQ(fixed.info.fileVersionLs, 0x00070008u) << c.what;
            EXPECT_EQ(fixed.info.type, 2u) << c.what;
        }
    }
}

// Turns the strings into pairs that compare as a whole. A vector, unlike a map, also checks their
// order and would show repeated keys.
std::vector<std::pair<std::string, std::string>> StringsOf(const StringTableContents& table) {
    std::vector<std::pair<std::string, std::string>> strings;
    for (const auto& string : table.strings) {
        strings.emplace_back(string.key, string.value);
    }
    return strings;
}

TEST(VersionContents, EveryTableAndEveryKeyInFileOrder) {
    using Strings = std::vector<std::pair<std::string, std::string>>;
    // Swapping the two containers must not change the result. The strings are deliberately out of
    // alphabetical order, and one key is empty, to show that the walk neither sorts nor skips
    // them; the lone surrogate in PrivateBuild comes back as U+FFFD.
    for (const auto order : {InfoOrder::StringFileInfoFirst, InfoOrder::VarFileInfoFirst}) {
        const Bytes block = fixtures::WriteVersionBlock(
            fixtures::VersionInfo({{u"040904b0",
                                    {{u"ProductName", u"Z first"},
                                     {u"Comments", u"beyond the eight"},
                                     {u"PrivateBuild", std::u16string{u'x', char16_t{0xDC01}}},
                                     {u"", u"empty key"}}},
                                   {u"040704E4", {{u"FileVersion", u"2.0"}}},
                                   {u"zzzz-xyz", {}}},
                                  order));
        const auto contents = ReadVersionContents(AsBlock(block));
        // The table keys keep the spelling of the block, while translations are numbers with the
        // language in the high half. The third table's key is not hexadecimal; its translation
        // entry is 0, yet the table itself is still listed under its key.
        EXPECT_EQ(contents.fixed.state, FixedPart::State::Present);
        EXPECT_EQ(contents.translations,
                  (std::vector<std::uint32_t>{0x040904B0, 0x040704E4, 0x0000000}));
        // ASSERT rather than EXPECT, since the lines below index the tables.
        ASSERT_EQ(contents.stringTables.size(), 3u);
        EXPECT_EQ(contents.stringTables[0].key, "040904b0");
        EXPECT_EQ(StringsOf(contents.stringTables[0]), (Strings{{"ProductName", "Z first"},
                                                                {"Comments", "beyond the eight"},
                                                                {"PrivateBuild", "x\xef\xbf\xbd"},
                                                                {"", "empty key"}}));
        EXPECT_EQ(StringsOf(contents.stringTables[1]), (Strings{{"FileVersion", "2.0"}}));
        EXPECT_EQ(contents.stringTables[2].key, "zzzz-xyz");
        EXPECT_TRUE(contents.stringTables[2].strings.empty());
    }
}

// The walk follows the rules of the queries: a node it cannot parse ends its siblings, and
// nothing else.
TEST(VersionContents, DamageEndsOnlyTheSiblingsAfterIt) {
    Bytes block = fixtures::WriteVersionBlock(fixtures::VersionInfo(
        {{u"040904E4", fixtures::AllEightValues()}, {u"040704E4", {{u"FileVersion", u"2.0"}}}}));
    // The zero length hides the rest of the first table. The second is still reached because the
    // first table's own length, which is intact, tells where it ends.
    fixtures::PutU16(block, NodeOf(block, u"FileVersion"), 0);  // the first table's
    const auto contents = ReadVersionContents(AsBlock(block));
    ASSERT_EQ(contents.stringTables.size(), 2u);
    EXPECT_EQ(contents.stringTables[0].strings.size(), 2u) << "CompanyName, FileDescription";
    EXPECT_EQ(StringsOf(contents.stringTables[1]),
              (std::vector<std::pair<std::string, std::string>>{{"FileVersion", "2.0"}}));
    EXPECT_EQ(contents.translations.size(), 2u);

    Bytes odd = fixtures::WriteVersionBlock(fixtures::VersionInfo({{u"040904E4", {}}}));
    // The value length is the second word of the node header, hence the offset of 2. An entry
    // takes four bytes, and a partial one must not be reported.
    fixtures::PutU16(odd, NodeOf(odd, u"Translation") + 2, 6);  // one entry and a half
    EXPECT_EQ(ReadVersionContents(AsBlock(odd)).translations,
              std::vector<std::uint32_t>{0x040904E4});

    // An empty block is a valid argument: it has no tables, and its fixed part is absent, not
    // damaged.
    EXPECT_EQ(ReadVersionContents({}).stringTables.size(), 0u);
    EXPECT_EQ(ReadVersionContents({}).fixed.state, FixedPart::State::Absent);
}

TEST(VersionBlock, RecognisesTheRootByItsKey) {
    Bytes block = fixtures::WriteVersionBlock(fixtures::VersionInfo({}));
    EXPECT_TRUE(IsVersionBlock(AsBlock(block)));
    // Character 14, counted from 0, is the final O of VS_VERSION_INFO; it lies 28 bytes after the
    // 6-byte header. Changing the last character shows that the whole key is compared.
    fixtures::PutU16(block, 6 + 2 * 14, u'X');  // VS_VERSION_INFX
    EXPECT_FALSE(IsVersionBlock(AsBlock(block)));
    EXPECT_FALSE(IsVersionBlock({}));
}

// U+1F600 is a surrogate pair in UTF-16 and must become one four-byte sequence. A surrogate
// without its partner becomes U+FFFD, the bytes EF BF BD: a pair in the wrong order gives two of
// them, and a high surrogate at the end of the string gives one.
TEST(Utf16ToUtf8, ConvertsEveryPlaneAndReplacesLoneSurrogates) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    // The expected text before "b" is a separate literal because a hexadecimal escape would
    // otherwise take the b as another digit.
    const Case cases[] = {
        {u"plain", "plain"},
        {u"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {std::u16string{u'a', char16_t{0xD800}, u'b'},
         "a\xef\xbf\xbd"
         "b"},
        {std::u16string{char16_t{0xDC00}, char16_t{0xD800}}, "\xef\xbf\xbd\xef\xbf\xbd"},
        {std::u16string{char16_t{0xD83D}}, "\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.in), c.out);
    }
}

}  // namespace
}  // namespace info
