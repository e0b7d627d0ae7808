/*
 * Takes names and paths apart and compares them as plain strings, without asking the file system.
 * Both comparisons fold only A to Z through one helper, so the result does not depend on the
 * locale and the bytes of other UTF-8 characters stay as they are. No call keeps state.
 */
#include "velmora/file_extension.h"

#include <algorithm>

namespace velmora {

namespace {

char LowerAscii(char character) {
    return (character >= 'A' && character <= 'Z') ? static_cast<char>(character - 'A' + 'a')
                                                  : character;
}

}  // namespace

// The last dot counts: "a.tar.gz" gives "gz". A name without a dot comes back whole, and "a."
// gives an empty text.
std::string GetFileExtension(std::string_view name) {
    const auto lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos) {
        return std::string(name);
    }
    return std::string(name.substr(lastDot + 1));
}

bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

bool LessIgnoringAsciiCase(std::string_view left, std::string_view right) {
    const auto lowerLess = [](char a, char b) {
        return static_cast<unsigned char>(LowerAscii(a)) <
               static_cast<unsigned char>(LowerAscii(b));
    };
    if (std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                     lowerLess)) {
        return true;
    }
    if (std::lexicographical_compare(right.begin(), right.end(), left.begin(), left.end(),
                                     lowerLess)) {
        return false;
    }
    // Names that differ only in case are ordered by their bytes, "A" before "a", so only identical
    // names are equivalent in a sorted container.
    return left < right;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace velmora
