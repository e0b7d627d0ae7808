// A slow source whose reader is interrupted: a FIFO fed from a thread of its own in two
// halves, and between them, once the reading thread is blocked in read() on the empty FIFO,
// a signal whose handler was installed without SA_RESTART, so that the read returns EINTR.
// A reader that does not retry it loses the second half.
#pragma once

#include <sys/types.h>

#include <string>
#include <thread>

namespace velmora::testing {

class InterruptedFeed {
  public:
    // Starts feeding `bytes` into the FIFO at `path` (it must exist); the thread that calls
    // this is the reader that gets the signal.
    InterruptedFeed(std::string path, std::string bytes);
    // Waits for the feed to end and puts the signal's old handler back.
    ~InterruptedFeed();
    InterruptedFeed(const InterruptedFeed&) = delete;
    InterruptedFeed& operator=(const InterruptedFeed&) = delete;

    // Waits for the feed to end: whether the reader was interrupted in read() as planned.
    bool Finish();

  private:
    void Feed();

    std::string path_;
    std::string bytes_;
    pid_t reader_;
    bool interrupted_ = false;
    bool finished_ = false;
    std::thread feeder_;
};

}  // namespace velmora::testing
