// The copy loops for any x86-64 processor (16-byte vectors), and the choice of the widest ones
// the processor runs. Elsewhere the caller's byte-by-byte copy does all the work.
#include "text_copy.h"

#include <vector>

#include "text_copy_loop.h"

namespace comment {

#if defined(__x86_64__)
// In text_copy_avx2.cpp, compiled for AVX2.
CopyStop CopyUntilPairAvx2(const char* at, const char* end, char* out, char* outLimit, char first,
                           char second);
CopyStop CopyUntilEitherAvx2(const char* at, const char* end, char* out, char* outLimit, char first,
                             char second);
// In text_copy_avx512.cpp, compiled for AVX-512 (VBMI2) and BMI2.
CopyStop CopyUntilPairAvx512(const char* at, const char* end, char* out, char* outLimit, char first,
                             char second);
#endif

namespace {

CopyStop CopyUntilPairPortable(const char* at, const char* end, char* out, char* outLimit,
                               char first, char second) {
#if defined(__SSE2__)
    return CopyUntilPairLoop<Sse2Vector>(at, end, out, outLimit, first, second);
#else
    return {at, out, false};
#endif
}

CopyStop CopyUntilEitherPortable(const char* at, const char* end, char* out, char* outLimit,
                                 char first, char second) {
#if defined(__SSE2__)
    return CopyUntilEitherLoop<Sse2Vector>(at, end, out, outLimit, first, second);
#else
    return {at, out, false};
#endif
}

std::vector<CopyLoops> ListCopyLoops() {
    std::vector<CopyLoops> loops = {{"portable", CopyUntilPairPortable, CopyUntilEitherPortable}};
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        loops.push_back({"AVX2", CopyUntilPairAvx2, CopyUntilEitherAvx2});
        // Bit deposit and extract are fast where AVX-512 is there (they were slow on the AMD
        // processors before it).
        if (__builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("avx512bw") &&
            __builtin_cpu_supports("bmi2")) {
            loops.push_back({"AVX-512", CopyUntilPairAvx512, CopyUntilEitherAvx2});
        }
    }
#endif
    return loops;
}

const CopyLoops& Widest() {
    static const CopyLoops widest = CopyLoopsByWidth().back();
    return widest;
}

}  // namespace

std::span<const CopyLoops> CopyLoopsByWidth() {
    static const std::vector<CopyLoops> loops = ListCopyLoops();
    return loops;
}

CopyStop CopyUntilPair(const char* at, const char* end, char* out, char* outLimit, char first,
                       char second) {
    return Widest().untilPair(at, end, out, outLimit, first, second);
}

CopyStop CopyUntilEither(const char* at, const char* end, char* out, char* outLimit, char first,
                         char second) {
    return Widest().untilEither(at, end, out, outLimit, first, second);
}

}  // namespace comment
