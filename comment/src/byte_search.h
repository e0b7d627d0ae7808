// Searches of the scanners' short runs, 16 bytes at a time in line: comment text is cut at every
// star and every newline, runs of a few dozen bytes, where a call to memchr for each would cost
// more than the search itself.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace comment {

// The first `value` in [at, end), or end: the next 16 bytes in line, the rest, which in code
// is often long, by memchr.
inline const char* FindByte(const char* at, const char* end, char value) {
#if defined(__SSE2__)
    if (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto mask = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(value))));
        if (mask) {
            return at + std::countr_zero(mask);
        }
        at += 16;
    }
#endif
    const void* found = std::memchr(at, value, static_cast<std::size_t>(end - at));
    return found ? static_cast<const char*>(found) : end;
}

}  // namespace comment
