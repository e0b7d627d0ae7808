/*
 * Pins down three UTF-8 functions that must agree on which sequences are well-formed. DecodeUtf8
 * reads one character at an index and reports its length, AppendUtf8 writes one, and
 * CompleteUtf8Prefix tells how much of a text can be used before more bytes arrive. The tables sit
 * on the borders between sequence lengths, around the surrogates and at the last code point, where
 * a wrong comparison would show.
 */
#include "velmora/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(DecodeUtf8, TakesWellFormedSequencesOnly) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t length;  // 0: no character starts at the first byte
        char32_t codePoint;
    };
    // The euro sign shows the arithmetic: E2 gives 2, 82 gives 2 and AC gives 0x2C, so 2 * 4096 +
    // 2 * 64 + 0x2C is 0x20AC. The rejected rows need more than a check for continuation bytes: E0
    // 9F BF has the right shape but would give 0x7FF, which fits in two bytes.
    const Case cases[] = {
        {"ASCII", "A", 1, U'A'},
        {"NUL", std::string(1, '\0'), 1, 0},
        {"DEL, the last one-byte form", "\x7f", 1, 0x7F},
        {"first two-byte form", "\xc2\x80", 2, 0x80},
        {"e acute", "\xc3\xa9", 2, 0xE9},
        {"last two-byte form", "\xdf\xbf", 2, 0x7FF},
        {"first three-byte form", "\xe0\xa0\x80", 3, 0x800},
        {"euro sign", "\xe2\x82\xac", 3, 0x20AC},
        {"just below the surrogates", "\xed\x9f\xbf", 3, 0xD7FF},
        {"just above the surrogates", "\xee\x80\x80", 3, 0xE000},
        {"last three-byte form", "\xef\xbf\xbf", 3, 0xFFFF},
        {"first four-byte form", "\xf0\x90\x80\x80", 4, 0x10000},
        {"an emoji", "\xf0\x9f\x98\x80", 4, 0x1F600},
        {"U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
        {"only the first character is read", "\xc3\xa9z", 2, 0xE9},
        {"stray continuation byte", "\x80", 0, 0},
        {"overlong two bytes, C0", "\xc0\xaf", 0, 0},
        {"overlong two bytes, C1", "\xc1\xbf", 0, 0},
        {"overlong three bytes", "\xe0\x9f\xbf", 0, 0},
        {"overlong four bytes", "\xf0\x8f\xbf\xbf", 0, 0},
        {"first surrogate", "\xed\xa0\x80", 0, 0},
        {"last surrogate", "\xed\xbf\xbf", 0, 0},
        {"U+110000, beyond the last code point", "\xf4\x90\x80\x80", 0, 0},
        {"lead byte F5", "\xf5\x80\x80\x80", 0, 0},
        {"byte FF", "\xff", 0, 0},
        {"two-byte form cut short", "\xc3", 0, 0},
        {"three-byte form cut short", "\xe2\x82", 0, 0},
        {"four-byte form cut short", "\xf0\x9f\x98", 0, 0},
        {"continuation replaced by ASCII", "\xe2\x82z", 0, 0},
        {"a lead byte where a continuation belongs", "\xc3\xc3\xa9", 0, 0},
    };
    for (const auto& c : cases) {
        // The start value lies among the surrogates, which no well-formed sequence yields, so a
        // call that reports a length without storing the code point fails below.
        char32_t codePoint = 0xDEAD;
        EXPECT_EQ(DecodeUtf8(c.text, 0, codePoint), c.length) << c.what;
        // For a rejected sequence only the length 0 is required; the value left in codePoint is
        // not checked.
        if (c.length != 0) {
            EXPECT_EQ(codePoint, c.codePoint) << c.what;
        }
    }
}

TEST(DecodeUtf8, ReadsAtTheIndexGiven) {
    // The bytes by index: 0 is the letter a, 1 and 2 are e acute, 3 and 4 start a three-byte form
    // that lacks its last byte.
    const std::string text = "a\xc3\xa9\xe2\x82";
    char32_t codePoint = 0;
    EXPECT_EQ(DecodeUtf8(text, 1, codePoint), 2u);
    EXPECT_EQ(codePoint, 0xE9u);
    EXPECT_EQ(DecodeUtf8(text, 2, codePoint), 0u) << "the middle of a character";
    EXPECT_EQ(DecodeUtf8(text, 3, codePoint), 0u) << "cut short by the end of the text";
}

TEST(AppendUtf8, WritesEveryCodePointInItsShortestForm) {
    struct Case {
        char32_t codePoint;
        std::string bytes;
    };
    const Case cases[] = {
        {0, std::string(1, '\0')},
        {U'A', "A"},
        {0x7F, "\x7f"},
        {0x80, "\xc2\x80"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xD7FF, "\xed\x9f\xbf"},
        {0xE000, "\xee\x80\x80"},
        {0xFFFD, "\xef\xbf\xbd"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
        // No UTF-8 form: the replacement character.
        {0xD800, "\xef\xbf\xbd"},
        {0xDFFF, "\xef\xbf\xbd"},
        {0x110000, "\xef\xbf\xbd"},
        {0xFFFFFFFF, "\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        // The text already there must survive, which shows that the function appends rather than
        // assigns.
        std::string out = "x";
        AppendUtf8(out, c.codePoint);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned long>(c.codePoint);
        // Only code points with a UTF-8 form can make the round trip. A replaced one such as
        // 0xD800 would decode to 0xFFFD and not to itself.
        if (c.codePoint <= 0x10FFFF && (c.codePoint < 0xD800 || c.codePoint > 0xDFFF)) {
            char32_t decoded = 0;
            EXPECT_EQ(DecodeUtf8(c.bytes, 0, decoded), c.bytes.size());
            EXPECT_EQ(decoded, c.codePoint);
        }
    }
}

TEST(CompleteUtf8Prefix, CutsBeforeASequenceTheNextBytesMayComplete) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t prefix;
    };
    // The result is a byte count, so a reader of chunks can use that many bytes and keep the rest
    // for the next chunk: "caf" with C3 gives 3, and A9 may follow. E0 80 is not held back,
    // because after E0 the second byte must be A0 to BF, so the count is the full 3.
    const Case cases[] = {
        {"empty", "", 0},
        {"ASCII", "abc", 3},
        {"ends with a whole two-byte character", "caf\xc3\xa9", 5},
        {"ends with a whole four-byte character", "a\xf0\x9f\x98\x80", 5},
        {"lead byte of two", "caf\xc3", 3},
        {"lead byte of three", "a\xe2", 1},
        {"three-byte form, one continuation in", "a\xe2\x82", 1},
        {"four-byte form, one continuation in", "a\xf0\x9f", 1},
        {"four-byte form, two continuations in", "a\xf0\x9f\x98", 1},
        {"nothing but an open sequence", "\xf0\x9f\x98", 0},
        // Nothing that follows can make these well-formed: no reason to hold them back.
        {"stray continuation bytes", "a\x80\x80\x80\x80", 5},
        {"byte FF", "a\xff", 2},
        {"overlong lead C0", "a\xc0", 2},
        {"overlong start E0 80", "a\xe0\x80", 3},
        {"surrogate start ED A0", "a\xed\xa0", 3},
        {"beyond U+10FFFF, F4 90", "a\xf4\x90", 3},
        {"lead byte F5", "a\xf5", 2},
        {"a continuation replaced by ASCII", "\xe2z", 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompleteUtf8Prefix(c.text), c.prefix) << c.what;
    }
}

}  // namespace
}  // namespace velmora
