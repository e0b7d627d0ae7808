/*
 * Hands one buffer at a time to a background thread that writes it. A non-null `data_` means a
 * write is pending, and the thread resets it to null when done.
 */
#include "velmora/write_behind.h"

#include <utility>

#include "velmora/polling_wait.h"

namespace velmora {

WriteBehind::WriteBehind(WriteFunction write)
    : write_(std::move(write)), thread_([this] { Work(); }) {}

WriteBehind::~WriteBehind() {
    stopped_.store(true);
    thread_.join();
}

// The caller keeps `data` unchanged until Wait returns.
void WriteBehind::Write(const unsigned char* data, std::size_t size) {
    Wait();
    size_ = size;
    // Stored after `size_`, so the thread that sees the pointer also sees its size.
    data_.store(data, std::memory_order_release);
}

void WriteBehind::Wait() const {
    WaitUntil([this] { return data_.load(std::memory_order_acquire) == nullptr; });
}

void WriteBehind::Work() {
    while (true) {
        // A buffer still pending at the stop is written before the thread ends.
        WaitUntil([this] { return stopped_.load() || data_.load() != nullptr; });
        const unsigned char* const data = data_.load(std::memory_order_acquire);
        if (data == nullptr) {
            return;  // stopped, and nothing left to write
        }
        write_(data, size_);
        data_.store(nullptr, std::memory_order_release);
    }
}

}  // namespace velmora
