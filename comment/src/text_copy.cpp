#include "text_copy.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace comment {

#if defined(__SSE2__)

namespace {

constexpr std::ptrdiff_t kWidth = 16;

__m128i Load(const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

unsigned Mask(__m128i matches) {
    return static_cast<unsigned>(_mm_movemask_epi8(matches));
}

}  // namespace

bool HasCopyLoops() {
    return true;
}

// Each vector is stored whole, then the output moves on by what was the text's. Each is read
// with the byte after it, which tells whether its last byte starts a pair. A vector with one
// newline and no pair, the most common kind in comment text, takes no branch of its own: its
// bytes from the newline on are stored again one place further on, behind a CR (with none,
// the CR and the second store land where the next vector's store overwrites them).
CopyStop CopyUntilPair(const char* at, const char* end, char* out, char* outLimit, char first,
                       char second) {
    const __m128i firsts = _mm_set1_epi8(first);
    const __m128i seconds = _mm_set1_epi8(second);
    const __m128i newlines = _mm_set1_epi8('\n');
    while (end - at > 2 * kWidth && out < outLimit) {
        const __m128i here = Load(at);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), here);
        const unsigned pairs = Mask(
            _mm_and_si128(_mm_cmpeq_epi8(here, firsts), _mm_cmpeq_epi8(Load(at + 1), seconds)));
        const unsigned lines = Mask(_mm_cmpeq_epi8(here, newlines));
        if ((pairs | (lines & (lines - 1))) == 0) {
            const int line = __builtin_ctz(lines | (1U << kWidth));
            out[line] = '\r';
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + line + 1), Load(at + line));
            at += kWidth;
            out += kWidth + (lines != 0 ? 1 : 0);
            continue;
        }
        const int length = __builtin_ctz(pairs | lines);
        at += length;
        out += length;
        if (*at != '\n') {
            return {at, out, true};
        }
        *out++ = '\r';
        *out++ = '\n';
        ++at;
    }
    return {at, out, false};
}

CopyStop CopyUntilEither(const char* at, const char* end, char* out, char* outLimit, char first,
                         char second) {
    const __m128i firsts = _mm_set1_epi8(first);
    const __m128i seconds = _mm_set1_epi8(second);
    while (end - at >= kWidth && out < outLimit) {
        const __m128i here = Load(at);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), here);
        if (const unsigned stops =
                Mask(_mm_or_si128(_mm_cmpeq_epi8(here, firsts), _mm_cmpeq_epi8(here, seconds)))) {
            const int length = __builtin_ctz(stops);
            return {at + length, out + length, true};
        }
        at += kWidth;
        out += kWidth;
    }
    return {at, out, false};
}

#else

bool HasCopyLoops() {
    return false;
}

CopyStop CopyUntilPair(const char* at, const char*, char* out, char*, char, char) {
    return {at, out, false};
}

CopyStop CopyUntilEither(const char* at, const char*, char* out, char*, char, char) {
    return {at, out, false};
}

#endif

}  // namespace comment
