// A result written in order to a file on a disk reaches the disk during the run, not only at
// the sync at its end: each time another few mebibytes were written, the writeback of what is
// dirty is started (sync_file_range, which does not wait), so that the disk works while the
// next part is made and the final sync waits for the last part alone. On tmpfs, and for a
// device or FIFO, it does nothing.
#pragma once

#include <cstddef>

namespace velmora {

class EarlyWriteback {
  public:
    // `fd` is written in order from here on; only a regular file on a disk is written back
    // early.
    explicit EarlyWriteback(int fd);

    // `bytes` more were written to the file.
    void Wrote(std::size_t bytes);

  private:
    static constexpr std::size_t kEvery = std::size_t{8} << 20;

    int fd_;
    bool regular_;             // on a disk
    std::size_t pending_ = 0;  // written since the last start
};

}  // namespace velmora
