/*
 * Checks the table of error names: which texts count as names, lookup by name, the full list and
 * the search. Expected values come from the errno macros and from the C library's own
 * strerrorname_np and strerrordesc_np, so the table is held against its source. Several tests
 * reduce the results to their codes, which makes the order part of the comparison.
 */
#include "ermino/error_names.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <cerrno>

namespace ermino {
namespace {

// Keeps the order and any duplicates, since the callers check for both.
std::vector<int> CodesOf(const std::vector<ErrorNumber>& numbers) {
    std::vector<int> codes;
    codes.reserve(numbers.size());
    for (const auto& number : numbers) {
        codes.push_back(number.code);
    }
    return codes;
}

// A name starts with an ASCII letter and goes on with letters, digits or underscores. The empty
// text must not be a name, because the command line would then no longer read it as code 0.
TEST(ErrorNames, TellsANameFromACode) {
    const struct {
        const char* text;
        bool name;
    } cases[] = {
        {"ENOENT", true},
        {"enoent", true},
        {"E2BIG", true},
        {"E_X", true},
        {"two", true},
        {"", false},
        {"2", false},
        {"2E", false},
        {"_E", false},
        {"-E", false},
        {"E NOENT", false},
        {"ENOENT\n", false},
        {"\xc3\x89NOENT", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsErrorNameText(c.text), c.name) << c.text;
    }
}

TEST(ErrorNames, FindsANumberByItsNameInAnyCase) {
    const struct {
        const char* name;
        std::optional<int> code;
    } cases[] = {
        {"ENOENT", ENOENT},        {"enoent", ENOENT},      {"EnOeNt", ENOENT},
        {"EPERM", EPERM},          {"E2BIG", E2BIG},        {"EHWPOISON", EHWPOISON},
        {"EWOULDBLOCK", EAGAIN},  // second names from <errno.h>
        {"edeadlock", EDEADLK},    {"ENOTSUP", EOPNOTSUPP}, {"EFOO", std::nullopt},
        {"ENOENTX", std::nullopt}, {"NOENT", std::nullopt}, {"", std::nullopt},
        {"0", std::nullopt},  // the table's entry for 0 is no error
    };
    for (const auto& c : cases) {
        const auto found = FindErrorNumber(c.name);
        // Stops the test on a mismatch, because the checks below read both optionals once found
        // holds a value.
        ASSERT_EQ(found.has_value(), c.code.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(found->code, *c.code) << c.name;
            // For a second name this expects the main one: EWOULDBLOCK gives code 11 and the name
            // EAGAIN.
            EXPECT_EQ(found->name, strerrorname_np(*c.code)) << c.name;
            EXPECT_EQ(found->description, strerrordesc_np(*c.code)) << c.name;
        }
    }
    EXPECT_EQ(FormatErrorNumber(*FindErrorNumber("enoent")), "2 ENOENT No such file or directory");
}

TEST(ErrorNames, ListsEveryNumberTheCLibraryNamesInCodeOrder) {
    const auto numbers = ListErrorNumbers();
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(FormatErrorNumber(numbers.front()), "1 EPERM Operation not permitted");
    const auto codes = CodesOf(numbers);
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    // Looking at neighbours is enough to find a duplicate, as the codes were just checked to be
    // sorted.
    EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << "no code twice";
    // Goes through the numbers one by one, so both a missing and a surplus entry are found. Code 0
    // is left out although the C library has a name for it, since it stands for no error.
    for (int code = 0; code <= 4095; ++code) {
        const bool listed = std::find(codes.begin(), codes.end(), code) != codes.end();
        EXPECT_EQ(listed, code != 0 && strerrorname_np(code) != nullptr) << code;
    }
    // Linux leaves some numbers out: 41 and 58 are no error numbers.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 41), 0);
    EXPECT_NE(std::find(codes.begin(), codes.end(), EHWPOISON), codes.end());
}

// Every word must be found, each in the name or in the description, and the results come in code
// order. "file" and "TOO" together match ENAMETOOLONG, "File name too long", as well as the
// numbers for too many open files. "2" matches only names that contain the digit, not code 2.
TEST(ErrorNames, SearchesNamesAndDescriptionsForEveryWord) {
    const struct {
        std::vector<std::string> words;
        std::vector<int> codes;
    } cases[] = {
        {{"enoent"}, {ENOENT}},
        {{"No", "such", "file"}, {ENOENT}},
        {{"no such file"}, {ENOENT}},  // a word with blanks is one piece of text
        {{"perm"}, {EPERM, EACCES}},   // in the name of one, the description of the other
        {{"file", "TOO"}, {ENFILE, EMFILE, EFBIG, ENAMETOOLONG}},
        {{"directory"}, {ENOENT, ENOTDIR, EISDIR, ENOTEMPTY}},
        {{"directory", "xyzzy"}, {}},
        {{"ENOENT No"}, {}},  // name and description are searched apart
        {{"13"}, {}},         // nor is the code (EACCES)
        {{"2"}, {E2BIG, EL2NSYNC, EL2HLT}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodesOf(SearchErrorNumbers(c.words)), c.codes) << c.words.front();
    }
    // Without words there is nothing a number could fail, so all are returned. The command line
    // refuses a bare --search before it gets this far. The check stands apart because the loop's
    // message reads the first word of each case.
    EXPECT_EQ(SearchErrorNumbers({}).size(), ListErrorNumbers().size());
}

}  // namespace
}  // namespace ermino
