#include "output_flush.h"

#include <cerrno>

namespace velmora::cli {

int FlushFailure(std::ostream& out) {
    const bool lostBefore = !out;
    errno = 0;
    out.flush();
    if (out) {
        return 0;
    }
    // A failure seen while writing left no reason behind; the flush's own failure did.
    return !lostBefore && errno != 0 ? errno : EIO;
}

}  // namespace velmora::cli
