// The copy loop over a vector type, for text_copy.cpp and text_copy_avx2.cpp only. Everything
// here has internal linkage, so that the linker can never take a loop compiled for the wider
// vectors in place of another file's.
#pragma once

#include <cstddef>

#include "text_copy.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace comment {
namespace {

#if defined(__SSE2__)
struct Sse2Vector {
    static constexpr std::ptrdiff_t kWidth = 16;
    __m128i bytes;

    static Sse2Vector Splat(char value) { return {_mm_set1_epi8(value)}; }
    static Sse2Vector Load(const char* at) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))};
    }
    void Store(char* out) const { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes); }
    // A bit for each byte that is a newline, or a `first` whose next byte is `second`.
    static unsigned Stops(Sse2Vector here, Sse2Vector next, Sse2Vector first, Sse2Vector second,
                          Sse2Vector newline) {
        const __m128i pairs = _mm_and_si128(_mm_cmpeq_epi8(here.bytes, first.bytes),
                                            _mm_cmpeq_epi8(next.bytes, second.bytes));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(pairs, _mm_cmpeq_epi8(here.bytes, newline.bytes))));
    }
    // A bit for each byte that is `first` or `second`.
    static unsigned Either(Sse2Vector here, Sse2Vector first, Sse2Vector second) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(here.bytes, first.bytes), _mm_cmpeq_epi8(here.bytes, second.bytes))));
    }
};
#endif

#if defined(__AVX2__)
struct Avx2Vector {
    static constexpr std::ptrdiff_t kWidth = 32;
    __m256i bytes;

    static Avx2Vector Splat(char value) { return {_mm256_set1_epi8(value)}; }
    static Avx2Vector Load(const char* at) {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))};
    }
    void Store(char* out) const { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes); }
    static unsigned Stops(Avx2Vector here, Avx2Vector next, Avx2Vector first, Avx2Vector second,
                          Avx2Vector newline) {
        const __m256i pairs = _mm256_and_si256(_mm256_cmpeq_epi8(here.bytes, first.bytes),
                                               _mm256_cmpeq_epi8(next.bytes, second.bytes));
        return static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_or_si256(pairs, _mm256_cmpeq_epi8(here.bytes, newline.bytes))));
    }
    static unsigned Either(Avx2Vector here, Avx2Vector first, Avx2Vector second) {
        return static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(here.bytes, first.bytes),
                                                 _mm256_cmpeq_epi8(here.bytes, second.bytes))));
    }
};
#endif

// Each vector is stored whole, then the output moves on by what was the text's. For a pair each
// is read with the byte after it, which tells whether its last byte starts one.
template <typename Vector>
CopyStop CopyUntilPairLoop(const char* at, const char* end, char* out, char* outLimit, char first,
                           char second) {
    static_assert(Vector::kWidth + 1 <= static_cast<std::ptrdiff_t>(kCopyRoom));
    const Vector firsts = Vector::Splat(first);
    const Vector seconds = Vector::Splat(second);
    const Vector newlines = Vector::Splat('\n');
    while (end - at > Vector::kWidth && out < outLimit) {
        const Vector here = Vector::Load(at);
        here.Store(out);
        const unsigned stops = Vector::Stops(here, Vector::Load(at + 1), firsts, seconds, newlines);
        if (stops == 0) {
            at += Vector::kWidth;
            out += Vector::kWidth;
            continue;
        }
        const int length = __builtin_ctz(stops);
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

template <typename Vector>
CopyStop CopyUntilEitherLoop(const char* at, const char* end, char* out, char* outLimit, char first,
                             char second) {
    const Vector firsts = Vector::Splat(first);
    const Vector seconds = Vector::Splat(second);
    while (end - at >= Vector::kWidth && out < outLimit) {
        const Vector here = Vector::Load(at);
        here.Store(out);
        if (const unsigned stops = Vector::Either(here, firsts, seconds)) {
            const int length = __builtin_ctz(stops);
            return {at + length, out + length, true};
        }
        at += Vector::kWidth;
        out += Vector::kWidth;
    }
    return {at, out, false};
}

}  // namespace
}  // namespace comment
