#include "ermino/error_code.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ermino/system_messages.h"

namespace ermino {
namespace {

std::string CLibraryText(int number) {
    return std::strerror(number);
}

TEST(ErrorCodeText, AcceptsDigitsOnlyAndConvertsWithoutWrapping) {
    struct Case {
        const char* text;
        bool accepted;
        std::optional<ErrorCode> code;
    };
    const Case cases[] = {
        {"", true, 0u},
        {"0", true, 0u},
        {"2", true, 2u},
        {"002", true, 2u},
        {"0000000000000000000002", true, 2u},  // longer than 11 characters, still code 2
        {"2147483647", true, 2147483647u},
        {"2147483648", true, 2147483648u},
        {"4294967295", true, 4294967295u},
        {"0004294967295", true, 4294967295u},
        // Beyond 32 bits: accepted as digits, but no code (4294967298 would wrap to 2).
        {"4294967296", true, std::nullopt},
        {"4294967298", true, std::nullopt},
        {"99999999999", true, std::nullopt},
        {"18446744073709551618", true, std::nullopt},
        // Refused: sign, blanks, hexadecimal form, separators, other digits.
        {"-2", false, std::nullopt},
        {"+2", false, std::nullopt},
        {" 2", false, std::nullopt},
        {"2 ", false, std::nullopt},
        {"2\n", false, std::nullopt},
        {"0x2", false, std::nullopt},
        {"0X2", false, std::nullopt},
        {"2h", false, std::nullopt},
        {"1,000", false, std::nullopt},
        {"1.5", false, std::nullopt},
        {"\xef\xbc\x92", false, std::nullopt},  // FULLWIDTH DIGIT TWO
        {"a", false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsErrorCodeText(c.text), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(ErrorCodeFromText(c.text), c.code) << '"' << c.text << '"';
    }
}

TEST(DescribeErrorCode, GivesTheCLibraryText) {
    EXPECT_EQ(DescribeErrorCode(ENOENT), CLibraryText(ENOENT));
    EXPECT_EQ(DescribeErrorCode(0), CLibraryText(0));
    EXPECT_EQ(DescribeErrorCode(EACCES), CLibraryText(EACCES));
}

TEST(DescribeErrorCodeText, DescribesTheValueOfTheText) {
    struct Case {
        const char* text;
        std::string description;
    };
    const Case cases[] = {
        {"2", CLibraryText(ENOENT)},
        {"002", CLibraryText(ENOENT)},
        {"000000000000002", CLibraryText(ENOENT)},
        {"", CLibraryText(0)},
        {"4000", kNoDescriptionText},
        {"2147483647", kNoDescriptionText},
        {"2147483648", kNoDescriptionText},  // no int: not narrowed to a negative number
        {"4294967295", kNoDescriptionText},
        {"4294967298", kNoDescriptionText},  // not wrapped round to 2
        {"99999999999999999999", kNoDescriptionText},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DescribeErrorCodeText(c.text), c.description) << '"' << c.text << '"';
    }
}

// The tests run in the C locale, where the C library names a number it does not know
// "Unknown error N"; exactly those numbers must have no text.
TEST(LookUpSystemMessage, HasNoTextWhereTheCLibrarySaysUnknown) {
    for (int number = 0; number < 1000; ++number) {
        const bool unknown = CLibraryText(number).rfind("Unknown error ", 0) == 0;
        const auto text = LookUpSystemMessage(static_cast<ErrorCode>(number));
        EXPECT_EQ(text.has_value(), !unknown) << number;
        if (text) {
            EXPECT_EQ(*text, CLibraryText(number)) << number;
        }
    }
}

}  // namespace
}  // namespace ermino
