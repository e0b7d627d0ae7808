/*
 * Checks the signed decimal codes against literal texts, from the edges of the byte range to a
 * text of the input box's full length.
 */
#include "ordix/char_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace ordix {
namespace {

TEST(FormatCharCodes, GivesEachByteAsSignedDecimalAndASpace) {
    struct Case {
        std::string text;
        const char* codes;
    };
    const Case cases[] = {
        {"AB", "65 66 "},
        {"a b", "97 32 98 "},
        {"0", "48 "},
        {"\x7f", "127 "},
        {"\xe9", "-23 "},
        {"\x80", "-128 "},
        {"\xff", "-1 "},
        {"\x9c", "-100 "},
        {std::string("a\0b", 3), "97 0 98 "},  // an embedded zero byte is a byte like any other
        {"\xc3\xa9", "-61 -87 "},              // e with acute accent in UTF-8
        {"", ""},
    };
    for (const auto& c : cases) {
        // The message gives only the length, since a text may hold zero or unprintable bytes.
        EXPECT_EQ(FormatCharCodes(c.text), c.codes) << "text of " << c.text.size() << " bytes";
    }
}

TEST(FormatCharCodes, KeepsTheWholeTextOfTheLongestInput) {
    // 0x80 gives the longest code, "-128 " with 5 characters, so 63 of them make the 315 expected
    // below.
    const std::string input(kInputCharacterLimit, '\x80');
    std::string expected;
    for (int i = 0; i < kInputCharacterLimit; ++i) {
        expected += "-128 ";
    }
    const auto codes = FormatCharCodes(input);
    EXPECT_EQ(codes.size(), 315u);
    EXPECT_EQ(codes, expected);
}

}  // namespace
}  // namespace ordix
