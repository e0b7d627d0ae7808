// The inner loops of a comment's copy, each searching and copying 16 bytes at a time in one
// pass (SSE2, which every x86-64 processor has): comment text has a newline every few dozen
// bytes, where a search and a copy call for each would cost more than the bytes. Wider vectors
// (AVX2, AVX-512) made the whole run at most 6% faster here, not worth a loop of their own.
#pragma once

#include <cstddef>

namespace comment {

// Room the loops need in the destination past `outLimit`: two vectors and a CR.
inline constexpr std::size_t kCopyRoom = 33;

struct CopyStop {
    const char* at;  // where the copy stopped in the source
    char* out;       // and in the destination
    bool found;      // at the byte searched for
};

// Whether this build has the vector loops; without them both calls below copy nothing and the
// caller's byte-by-byte copy does all the work.
bool HasCopyLoops();

// A block comment's text: up to the first `first` followed by `second` (or a `first` whose
// next byte is not known), each newline as CR LF. Copies while more than two vectors of the
// source remain before `end` and `out` is below `outLimit`; the caller copies the rest, or
// makes room and calls again.
CopyStop CopyUntilPair(const char* at, const char* end, char* out, char* outLimit, char first,
                       char second);
// A line comment's text: up to the first `first` or `second`, as it is. Copies while at least
// a vector of the source remains and `out` is below `outLimit`.
CopyStop CopyUntilEither(const char* at, const char* end, char* out, char* outLimit, char first,
                         char second);

using CopyFunction = CopyStop (*)(const char* at, const char* end, char* out, char* outLimit,
                                  char first, char second);

}  // namespace comment
