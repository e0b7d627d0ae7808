// The C library's error numbers by name: look one up by its name, list them all, search them by
// words. Names and descriptions are the C library's own (strerrorname_np, strerrordesc_np), in
// English whatever the locale, so that a script reads the same text everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ermino {

struct ErrorNumber {
    int code = 0;
    std::string name;         // "ENOENT"
    std::string description;  // "No such file or directory"
};

// True when the text has the form of an error number's name: a letter, then letters, digits
// and underscores. A text of this form is looked up by name, never read as a code.
bool IsErrorNameText(std::string_view text);

// The error number with that name, in any letter case; the other names that <errno.h> gives the
// same numbers (EWOULDBLOCK, EDEADLOCK, ENOTSUP) find them too. Nothing for an unknown name.
std::optional<ErrorNumber> FindErrorNumber(std::string_view name);

// Every error number the C library names, from 1, in code order.
std::vector<ErrorNumber> ListErrorNumbers();

// The numbers of ListErrorNumbers in whose name or description every word occurs (each word in
// one of the two), without regard to letter case. No words match everything.
std::vector<ErrorNumber> SearchErrorNumbers(const std::vector<std::string>& words);

// "2 ENOENT No such file or directory", without a line end.
std::string FormatErrorNumber(const ErrorNumber& number);

}  // namespace ermino
