#include "velmora/write_behind.h"

#include <utility>

#include "velmora/helper_threads.h"

namespace velmora {

WriteBehind::WriteBehind(std::size_t slotSize, WriteFunction write)
    : write_(std::move(write)), slotSize_(slotSize), buffer_(kSlots * slotSize), ring_(kSlots) {}

WriteBehind::~WriteBehind() {
    if (helped_) {
        ring_.EndFilling();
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
        ++turn_;  // the same slots in turn as with a helper: the same memory either way
        return;
    }
    ring_.Fill(size);
    turn_ = *ring_.NextToFill();  // the helper never stops emptying before the end
}

void WriteBehind::Drain() {
    if (helped_) {
        ring_.WaitUntilEmptied();
    }
}

void WriteBehind::WriteOut(const unsigned char* data, std::size_t size) {
    if (!failed() && !write_(data, size)) {
        failed_.store(true, std::memory_order_release);
    }
}

void WriteBehind::Work() {
    while (const auto filled = ring_.NextToEmpty()) {
        WriteOut(buffer_.data() + (filled->turn % ring_.slots()) * slotSize_, filled->size);
        ring_.Emptied();
    }
}

}  // namespace velmora
