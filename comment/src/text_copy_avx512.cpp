// A block comment's copy without a branch per newline: each 32 bytes of text are spread over a
// 64-byte vector with a CR slotted in before every LF (VBMI2's byte expand, the slots worked
// out with BMI2's bit deposit and extract), so that a line end costs no restart of the loop and
// no mispredicted jump. This file alone is compiled for those instructions, and only run where
// the processor has them (text_copy.cpp chooses).
#include <immintrin.h>

#include <cstdint>

#include "text_copy.h"

namespace comment {

CopyStop CopyUntilPairAvx512(const char* at, const char* end, char* out, char* outLimit, char first,
                             char second) {
    constexpr std::ptrdiff_t kWidth = 32;
    static_assert(2 * kWidth + 1 <= static_cast<std::ptrdiff_t>(kCopyRoom));
    const __m256i firsts = _mm256_set1_epi8(first);
    const __m256i seconds = _mm256_set1_epi8(second);
    const __m256i newlines = _mm256_set1_epi8('\n');
    const __m512i returns = _mm512_set1_epi8('\r');
    // Two bits for each byte of the text: the even one for a CR before it, the odd one for
    // the byte itself.
    constexpr std::uint64_t kEven = 0x5555555555555555;
    constexpr std::uint64_t kOdd = ~kEven;
    while (end - at > kWidth && out < outLimit) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        const auto pairs = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(here, firsts), _mm256_cmpeq_epi8(next, seconds))));
        const std::uint32_t taken = pairs != 0 ? (pairs & -pairs) - 1 : ~std::uint32_t{0};
        const auto lineEnds =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, newlines))) &
            taken;
        // The slots used, in order, then read off as the output: 1 a byte of the text, 0 a CR.
        const std::uint64_t slots = _pdep_u64(lineEnds, kEven) | kOdd;
        const std::uint64_t bytes = _pext_u64(kOdd, slots);
        const __m512i spread = _mm512_maskz_expand_epi8(bytes, _mm512_castsi256_si512(here));
        _mm512_storeu_si512(out, _mm512_mask_mov_epi8(spread, ~bytes, returns));
        const int length = pairs != 0 ? __builtin_ctz(pairs) : static_cast<int>(kWidth);
        at += length;
        out += length + __builtin_popcount(lineEnds);
        if (pairs != 0) {
            return {at, out, true};
        }
    }
    return {at, out, false};
}

}  // namespace comment
