// A piece of a result written on a thread of its own while the caller fills the next one: the
// kernel's copy into the page cache, and on tmpfs its allocation of pages, then run beside the
// caller's own work.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>

namespace velmora {

class WriteBehind {
  public:
    // `write` is called on the thread with each piece, in order.
    using WriteFunction = std::function<void(const unsigned char* data, std::size_t size)>;

    explicit WriteBehind(WriteFunction write);
    // Finishes the piece under way.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Waits until the piece before is written, then starts on this one, whose bytes must stay
    // as they are until the next Write or Wait returns.
    void Write(const unsigned char* data, std::size_t size);
    // Returns once no piece is under way.
    void Wait() const;

  private:
    void Work();

    WriteFunction write_;
    std::atomic<const unsigned char*> data_{nullptr};  // the piece being written, or none
    std::size_t size_ = 0;                             // set before data_
    std::atomic<bool> stopped_{false};
    std::thread thread_;  // last: it starts once the rest is in place
};

}  // namespace velmora
