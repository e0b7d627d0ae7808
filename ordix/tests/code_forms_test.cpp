/*
 * Checks the hexadecimal, unsigned and code point forms with tables of literal texts and expected
 * results. Valid UTF-8 is tried on both sides of the boundaries between sequence lengths. Invalid
 * UTF-8 must give an empty text together with the offset where the faulty sequence begins.
 */
#include "ordix/code_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace ordix {
namespace {

using namespace std::string_literals;

TEST(ByteForms, HexAndUnsignedOfEveryKindOfByte) {
    struct Case {
        std::string text;
        const char* hex;
        const char* unsignedCodes;
    };
    // The s suffix in the fifth row makes a string that knows its length; from a plain literal it
    // would end at the leading zero byte and be empty.
    const Case cases[] = {
        {"AB", "41 42 ", "65 66 "},
        {"a b", "61 20 62 ", "97 32 98 "},
        {"\xE9", "E9 ", "233 "},
        {"\x80\xFF\x7F", "80 FF 7F ", "128 255 127 "},
        {"\x00\x0A\x10"s, "00 0A 10 ", "0 10 16 "},  // a NUL is a byte like any other
        {"\xC3\xA9", "C3 A9 ", "195 169 "},          // UTF-8: one value a byte
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(FormatHexCodes(c.text), c.hex);
        EXPECT_EQ(FormatUnsignedCodes(c.text), c.unsignedCodes);
    }
}

TEST(CodePointForm, OneValueACharacter) {
    struct Case {
        std::string text;
        const char* codePoints;
    };
    // Several rows pair the last code point of one length with the first of the next, such as DF
    // BF for U+07FF and E0 A0 80 for U+0800.
    const Case cases[] = {
        {"AB", "U+0041 U+0042 "},
        {"\xC3\xA9", "U+00E9 "},
        {"\x00"s, "U+0000 "},
        {"\x7F\xC2\x80", "U+007F U+0080 "},                   // the edges of one and two bytes
        {"\xDF\xBF\xE0\xA0\x80", "U+07FF U+0800 "},           // two and three bytes
        {"\xE2\x82\xAC", "U+20AC "},                          // euro sign
        {"\xED\x9F\xBF\xEE\x80\x80", "U+D7FF U+E000 "},       // either side of the surrogates
        {"\xEF\xBF\xBF\xF0\x90\x80\x80", "U+FFFF U+10000 "},  // three and four bytes
        {"\xF0\x9F\x98\x80", "U+1F600 "},                     // five digits when needed
        {"\xF4\x8F\xBF\xBF", "U+10FFFF "},                    // the last code point
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePoints);
        const auto result = FormatCodePoints(c.text);
        EXPECT_EQ(result.badOffset, std::nullopt);
        EXPECT_EQ(result.text, c.codePoints);
    }
}

TEST(CodePointForm, InvalidUtf8GivesTheOffsetOfTheFirstBadByte) {
    struct Case {
        std::string text;
        std::size_t offset;
        const char* what;
    };
    // The offset is that of the sequence's first byte, not of the place where decoding fails: for
    // a, E2, 82 it is 1, though the missing byte would be at 3. In the last row A takes one byte
    // and the euro sign three, so FE stands at 4.
    const Case cases[] = {
        {"\xE9", 0, "Latin-1 e acute"},
        {"ab\xE9", 2, "after valid text"},
        {"\xC3\xA9\x80", 2, "a lone continuation byte"},
        {"a\xC3", 1, "cut short at the end"},
        {"a\xE2\x82", 1, "three bytes cut short"},
        {"\xC3\x41", 0, "lead without continuation"},
        {"\xC0\xAF", 0, "overlong slash"},
        {"\xC1\xBF", 0, "overlong two bytes"},
        {"\xE0\x9F\xBF", 0, "overlong three bytes"},
        {"\xF0\x8F\xBF\xBF", 0, "overlong four bytes"},
        {"x\xED\xA0\x80", 1, "a surrogate"},
        {"\xED\xBF\xBF", 0, "the last surrogate"},
        {"\xF4\x90\x80\x80", 0, "above U+10FFFF"},
        {"\xF8\x88\x80\x80\x80", 0, "five-byte form"},
        {"\xFF", 0, "0xFF"},
        {"A\xE2\x82\xAC\xFE", 4, "after a three-byte character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = FormatCodePoints(c.text);
        EXPECT_EQ(result.badOffset, c.offset);
        // Holds also where valid characters come before the fault: no partial text is given.
        EXPECT_EQ(result.text, "");
    }
}

}  // namespace
}  // namespace ordix
