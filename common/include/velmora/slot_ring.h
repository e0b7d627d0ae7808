// The slots of one buffer passed between two threads in turn: one side fills each slot, the
// other empties it, both in the same order. It only counts turns; the memory is the caller's.
//
// A side that finds no slot ready for it blocks until half the ring is (or the other side has
// ended), and is woken then and only then: a side that runs ahead of the other is woken once
// every half ring, not once a slot. Nothing spins.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora {

class SlotRing {
  public:
    explicit SlotRing(std::size_t slots);
    SlotRing(const SlotRing&) = delete;
    SlotRing& operator=(const SlotRing&) = delete;

    std::size_t slots() const { return sizes_.size(); }

    // What a filled slot holds: its turn (the slot is turn % slots()), its byte count and the
    // errno the filling side met (0 for none).
    struct Filled {
        std::uint64_t turn;
        std::size_t size;
        int error;
    };

    // The filling side. The turn to fill next, once its slot is free; empty once the emptying
    // side has stopped.
    std::optional<std::uint64_t> NextToFill();
    // Hands the slot of that turn over.
    void Fill(std::size_t size, int error = 0);
    // No slot follows.
    void EndFilling();
    // Blocks until every slot handed over has been emptied, or the emptying side stopped.
    void WaitUntilEmptied();

    // The emptying side. The next filled slot; empty once filling has ended and every slot
    // handed over was taken.
    std::optional<Filled> NextToEmpty();
    // The slot taken last is free again.
    void Emptied();
    // No slot will be taken any more: the filling side stops.
    void StopEmptying();

  private:
    std::size_t FullSlots() const { return static_cast<std::size_t>(filled_ - emptied_); }
    std::size_t Batch() const { return (slots() + 1) / 2; }
    bool FillerMayGo() const;
    bool EmptierMayGo() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::size_t> sizes_;
    std::vector<int> errors_;
    std::uint64_t filled_ = 0;
    std::uint64_t emptied_ = 0;
    bool fillingEnded_ = false;
    bool emptyingStopped_ = false;
    bool drainWanted_ = false;  // the filling side waits for every slot to be emptied
    bool fillerWaits_ = false;
    bool emptierWaits_ = false;
};

}  // namespace velmora
