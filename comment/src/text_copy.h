// The inner loop of a block comment's copy: the text from `at` up to the first `first`
// followed by `second`, each newline as CR LF, searched and copied a vector at a time in one
// pass. Comment text has a newline every few dozen bytes, where a search and a copy call for
// each would cost more than the bytes. The widest vectors the processor has are used.
#pragma once

#include <cstddef>
#include <span>

namespace comment {

// Room the loop keeps in the destination: a vector and the CR that a newline in it brings.
inline constexpr std::size_t kCopyRoom = 65;

struct CopyStop {
    const char* at;  // where the copy stopped in the source
    char* out;       // and in the destination
    bool pair;       // at a `first` that begins the pair, or one whose next byte is not known
};

// Copies while at least a vector and one byte of the source remain before `end` and `out` is
// below `outLimit`; the caller copies the rest, or makes room and calls again.
CopyStop CopyUntilPair(const char* at, const char* end, char* out, char* outLimit, char first,
                       char second);

using CopyFunction = CopyStop (*)(const char* at, const char* end, char* out, char* outLimit,
                                  char first, char second);
struct CopyLoopEntry {
    const char* name;
    CopyFunction copy;
};
// Each loop this processor can run, the widest last: the one CopyUntilPair runs.
std::span<const CopyLoopEntry> CopyLoops();

}  // namespace comment
