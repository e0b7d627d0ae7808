/*
 * Passes slots in order from one filling side to one emptying side, with a size and an error for
 * each. The filler pairs NextToFill with Fill, the emptier NextToEmpty with Emptied, and the lock
 * is not held between the two calls. Both sides wait on one condition variable.
 */
#include "velmora/slot_ring.h"

namespace velmora {

SlotRing::SlotRing(std::size_t slots) : sizes_(slots), errors_(slots) {}

// A waiting filler goes on once half the ring is free; a waiting emptier once half of it is
// full, or nothing more will come, or the filler waits for the last slots to be emptied.
bool SlotRing::FillerMayGo() const {
    return emptyingStopped_ || slots() - FullSlots() >= Batch();
}

bool SlotRing::EmptierMayGo() const {
    return fillingEnded_ || drainWanted_ || FullSlots() >= Batch();
}

std::optional<std::uint64_t> SlotRing::NextToFill() {
    std::unique_lock lock(mutex_);
    // The filler waits only when the ring is full, but then until half is free: with 8 slots it
    // stops at 8 full and goes on at 4, not at 7.
    if (!emptyingStopped_ && FullSlots() == slots()) {
        fillerWaits_ = true;
        changed_.wait(lock, [this] { return FillerMayGo(); });
        fillerWaits_ = false;
    }
    if (emptyingStopped_) {
        return std::nullopt;
    }
    return filled_;
}

void SlotRing::Fill(std::size_t size, int error) {
    const std::lock_guard lock(mutex_);
    const auto slot = static_cast<std::size_t>(filled_ % slots());
    sizes_[slot] = size;
    errors_[slot] = error;
    ++filled_;
    if (emptierWaits_ && EmptierMayGo()) {
        changed_.notify_one();
    }
}

void SlotRing::EndFilling() {
    const std::lock_guard lock(mutex_);
    fillingEnded_ = true;
    if (emptierWaits_) {
        changed_.notify_one();
    }
}

void SlotRing::WaitUntilEmptied() {
    std::unique_lock lock(mutex_);
    drainWanted_ = true;
    if (emptierWaits_) {
        changed_.notify_one();
    }
    fillerWaits_ = true;
    // StopEmptying ends this wait too, so a return does not prove that the slots were emptied.
    changed_.wait(lock, [this] { return emptyingStopped_ || FullSlots() == 0; });
    fillerWaits_ = false;
    drainWanted_ = false;
}

std::optional<SlotRing::Filled> SlotRing::NextToEmpty() {
    std::unique_lock lock(mutex_);
    if (FullSlots() == 0 && !fillingEnded_) {
        emptierWaits_ = true;
        // A drain request alone must not end this wait on an empty ring, as the nullopt below
        // means that nothing more will come.
        changed_.wait(lock,
                      [this] { return (FullSlots() > 0 && EmptierMayGo()) || fillingEnded_; });
        emptierWaits_ = false;
    }
    if (FullSlots() == 0) {
        return std::nullopt;
    }
    // The slot counts as full until Emptied, so the filler cannot reuse it meanwhile.
    const auto slot = static_cast<std::size_t>(emptied_ % slots());
    return Filled{emptied_, sizes_[slot], errors_[slot]};
}

void SlotRing::Emptied() {
    const std::lock_guard lock(mutex_);
    ++emptied_;
    // During a drain a half-free ring is not enough to wake the filler.
    const bool drained = drainWanted_ && FullSlots() == 0;
    if (fillerWaits_ && (drained || (!drainWanted_ && FillerMayGo()))) {
        changed_.notify_one();
    }
}

void SlotRing::StopEmptying() {
    const std::lock_guard lock(mutex_);
    emptyingStopped_ = true;
    if (fillerWaits_) {
        changed_.notify_one();
    }
}

}  // namespace velmora
