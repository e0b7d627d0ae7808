#include "velmora/early_writeback.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "velmora/file_system.h"

namespace velmora {

// A regular file on a file system with a disk behind it: tmpfs and ramfs have no writeback,
// and asking them costs a little each time all the same.
EarlyWriteback::EarlyWriteback(int fd) : fd_(fd) {
    struct stat status {};
    regular_ = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && !InMemoryFileSystem(fd);
}

void EarlyWriteback::Wrote(std::size_t bytes) {
    pending_ += bytes;
    if (!regular_ || pending_ < kEvery) {
        return;
    }
    pending_ = 0;
    // The whole file (offset 0, length 0 to its end): what was started before is passed over
    // quickly, and a file cut back part way needs no bookkeeping. A failure only loses the
    // head start; the sync at the end reports what matters.
    sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

}  // namespace velmora
