// The C library's table of error numbers, by name. The kernel keeps -4095 to -1 of every
// system call's result for error numbers, so no error number lies above 4095.
#include <string.h>

#include <algorithm>
#include <cerrno>

#include "ermino/error_names.h"
#include "velmora/file_extension.h"

namespace ermino {

namespace {

constexpr int kLargestErrorNumber = 4095;

bool IsAsciiLetter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool IsNameCharacter(char character) {
    return IsAsciiLetter(character) || (character >= '0' && character <= '9') || character == '_';
}

// Nothing unless the table has both a name and a description, so callers can pass numbers that
// fall in its gaps.
std::optional<ErrorNumber> ErrorNumberOf(int code) {
    const char* name = strerrorname_np(code);
    const char* description = strerrordesc_np(code);
    if (name == nullptr || description == nullptr) {
        return std::nullopt;
    }
    return ErrorNumber{code, name, description};
}

// Changes A to Z only and asks no locale, so bytes outside ASCII compare as they are.
char LowerAscii(char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                : character;
}

// An empty word is found at the start of any text that is not empty.
bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view word) {
    const auto equal = [](char left, char right) { return LowerAscii(left) == LowerAscii(right); };
    return std::search(text.begin(), text.end(), word.begin(), word.end(), equal) != text.end();
}

// <errno.h> gives some numbers a second name; the C library's table knows only the first.
struct Alias {
    const char* name;
    int code;
};
// The codes come from the macros, so each alias follows the platform's own numbering.
constexpr Alias kAliases[] = {
    {"EWOULDBLOCK", EWOULDBLOCK},
    {"EDEADLOCK", EDEADLOCK},
    {"ENOTSUP", ENOTSUP},
};

}  // namespace

// The test for emptiness has to come first, because front() needs a character. The leading letter
// keeps names apart from codes: "2E" is no name.
bool IsErrorNameText(std::string_view text) {
    return !text.empty() && IsAsciiLetter(text.front()) &&
           std::all_of(text.begin(), text.end(), IsNameCharacter);
}

// The table's own names are tried before the aliases, and the scan ends at the first match.
std::optional<ErrorNumber> FindErrorNumber(std::string_view name) {
    for (const auto& number : ListErrorNumbers()) {
        if (velmora::EqualsIgnoringAsciiCase(number.name, name)) {
            return number;
        }
    }
    for (const auto& alias : kAliases) {
        if (velmora::EqualsIgnoringAsciiCase(alias.name, name)) {
            // The result carries the table's name, not the one asked for: EWOULDBLOCK comes back
            // as EAGAIN.
            return ErrorNumberOf(alias.code);
        }
    }
    return std::nullopt;
}

std::vector<ErrorNumber> ListErrorNumbers() {
    std::vector<ErrorNumber> numbers;
    // Starts at 1, since 0 stands for success and is no error. Numbers without an entry are
    // skipped, so the result can be far shorter than the range.
    for (int code = 1; code <= kLargestErrorNumber; ++code) {
        if (auto number = ErrorNumberOf(code)) {
            numbers.push_back(*std::move(number));
        }
    }
    return numbers;
}

std::vector<ErrorNumber> SearchErrorNumbers(const std::vector<std::string>& words) {
    std::vector<ErrorNumber> found;
    for (auto& number : ListErrorNumbers()) {
        // The words may be spread over both texts: for "no", "such" and "FILE", ENOENT holds the
        // first in its name and the other two in its description.
        const bool everyWord = std::all_of(words.begin(), words.end(), [&](const auto& word) {
            return ContainsIgnoringAsciiCase(number.name, word) ||
                   ContainsIgnoringAsciiCase(number.description, word);
        });
        if (everyWord) {
            // The list is a temporary of this loop, so its entries can be moved out once they have
            // been tested.
            found.push_back(std::move(number));
        }
    }
    return found;
}

std::string FormatErrorNumber(const ErrorNumber& number) {
    return std::to_string(number.code) + " " + number.name + " " + number.description;
}

}  // namespace ermino
