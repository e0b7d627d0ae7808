#include "velmora/write_behind.h"

#include <utility>

#include "velmora/helper_threads.h"

namespace velmora {

WriteBehind::WriteBehind(std::size_t slotSize, WriteFunction write)
    : write_(std::move(write)), slotSize_(slotSize), buffer_(kSlots * slotSize) {}

WriteBehind::~WriteBehind() {
    if (helped_) {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        helper_.join();
    }
}

bool WriteBehind::StartHelper() {
    if (!helped_) {
        helped_ = StartThread(helper_, [this] { Work(); });
    }
    return helped_;
}

void WriteBehind::Hand(std::size_t size) {
    if (!helped_) {
        WriteOut(slot(), size);
        ++handed_;  // the next slot in turn, as with a helper: the same memory either way
        ++written_;
        return;
    }
    std::unique_lock lock(mutex_);
    sizes_[handed_ % kSlots] = size;
    ++handed_;
    if (helperWaits_ && Full() >= kHalf) {
        changed_.notify_all();
    }
    if (Full() == kSlots) {  // every slot taken: on once half of them are written
        callerWaits_ = true;
        changed_.wait(lock, [this] { return kSlots - Full() >= kHalf; });
        callerWaits_ = false;
    }
}

void WriteBehind::Drain() {
    if (!helped_) {
        return;
    }
    std::unique_lock lock(mutex_);
    draining_ = true;
    if (helperWaits_) {
        changed_.notify_all();
    }
    callerWaits_ = true;
    changed_.wait(lock, [this] { return Full() == 0; });
    callerWaits_ = false;
    draining_ = false;
}

void WriteBehind::WriteOut(const unsigned char* data, std::size_t size) {
    if (!failed() && !write_(data, size)) {
        failed_.store(true, std::memory_order_release);
    }
}

// Waits while nothing is handed over, then for half the ring unless the caller drains or ends;
// writes outside the lock.
void WriteBehind::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (Full() == 0) {
            if (ending_) {
                return;
            }
            helperWaits_ = true;
            changed_.wait(
                lock, [this] { return ending_ || (Full() > 0 && (draining_ || Full() >= kHalf)); });
            helperWaits_ = false;
            continue;
        }
        unsigned char* const data = SlotOf(written_);
        const std::size_t size = sizes_[written_ % kSlots];
        lock.unlock();
        WriteOut(data, size);
        lock.lock();
        ++written_;
        if (callerWaits_ && (draining_ ? Full() == 0 : kSlots - Full() >= kHalf)) {
            changed_.notify_all();
        }
    }
}

}  // namespace velmora
