// The copy loop for any x86-64 processor (16-byte vectors), and the choice of the widest loop
// the processor runs. Elsewhere the caller's byte-by-byte copy does all the work.
#include "text_copy.h"

#include <vector>

#include "text_copy_loop.h"

namespace comment {

#if defined(__x86_64__)
// In text_copy_avx2.cpp, compiled for AVX2.
CopyStop CopyUntilPairAvx2(const char* at, const char* end, char* out, char* outLimit, char first,
                           char second);
#endif

namespace {

CopyStop CopyUntilPairPortable(const char* at, const char* end, char* out, char* outLimit,
                               char first, char second) {
#if defined(__SSE2__)
    return CopyLoop<Sse2Vector>(at, end, out, outLimit, first, second);
#else
    return {at, out, false};
#endif
}

std::vector<CopyLoopEntry> ListCopyLoops() {
    std::vector<CopyLoopEntry> loops = {{"portable", CopyUntilPairPortable}};
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        loops.push_back({"AVX2", CopyUntilPairAvx2});
    }
#endif
    return loops;
}

}  // namespace

std::span<const CopyLoopEntry> CopyLoops() {
    static const std::vector<CopyLoopEntry> loops = ListCopyLoops();
    return loops;
}

CopyStop CopyUntilPair(const char* at, const char* end, char* out, char* outLimit, char first,
                       char second) {
    static const CopyFunction copy = CopyLoops().back().copy;
    return copy(at, end, out, outLimit, first, second);
}

}  // namespace comment
