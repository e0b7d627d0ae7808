// The copy loops with 32-byte vectors; this file alone is compiled for AVX2, and only run where
// the processor has it (text_copy.cpp chooses).
#include "text_copy.h"
#include "text_copy_loop.h"

namespace comment {

CopyStop CopyUntilPairAvx2(const char* at, const char* end, char* out, char* outLimit, char first,
                           char second) {
    return CopyUntilPairLoop<Avx2Vector>(at, end, out, outLimit, first, second);
}

CopyStop CopyUntilEitherAvx2(const char* at, const char* end, char* out, char* outLimit, char first,
                             char second) {
    return CopyUntilEitherLoop<Avx2Vector>(at, end, out, outLimit, first, second);
}

}  // namespace comment
