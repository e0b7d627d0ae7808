// A result written slot by slot from a ring of page-aligned slots: with a helper thread the
// writes run there while the caller fills the next slots (the kernel's copy into the page
// cache, and on tmpfs its allocation of pages, then run beside the caller's own work);
// without one, or where no thread could start, each slot is written when it is handed over.
// The bytes written and their order are the same either way, and so is the memory.
//
// The caller and the helper wait for each other by blocking, never by spinning, and a side
// that waits is woken only once half the ring is ready for it: a side that runs ahead is woken
// once every half ring, not once a slot.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "velmora/page_aligned_buffer.h"

namespace velmora {

class WriteBehind {
  public:
    // Writes all the bytes; false on a failure, after which nothing more is written.
    using WriteFunction = std::function<bool(const unsigned char* data, std::size_t size)>;

    // Slots of `slotSize` bytes; written on the calling thread until StartHelper.
    WriteBehind(std::size_t slotSize, WriteFunction write);
    // Writes what was handed over and not yet written.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // From now on the slots are written on a thread of their own, where one can start. May be
    // called again; false when no helper runs.
    bool StartHelper();

    // The slot to fill: slotSize() bytes, its content as left by the caller.
    unsigned char* slot() { return SlotOf(handed_); }
    std::size_t slotSize() const { return slotSize_; }
    // The first `size` bytes of slot() are written, now or on the helper; slot() is then the
    // next slot, which may wait for a free one. The bytes handed stay as they are until written.
    void Hand(std::size_t size);
    // Waits until everything handed over has been written.
    void Drain();
    // A write failed: what was handed after it was dropped.
    bool failed() const { return failed_.load(std::memory_order_acquire); }

  private:
    static constexpr std::size_t kSlots = 4;
    static constexpr std::size_t kHalf = kSlots / 2;

    unsigned char* SlotOf(std::uint64_t turn) {
        return buffer_.data() + (turn % kSlots) * slotSize_;
    }
    std::size_t Full() const { return static_cast<std::size_t>(handed_ - written_); }
    void WriteOut(const unsigned char* data, std::size_t size);
    void Work();

    WriteFunction write_;
    std::size_t slotSize_;
    PageAlignedBuffer buffer_;
    std::atomic<bool> failed_{false};

    // Guarded by mutex_ once the helper runs; slots are taken in turn, `handed_` counting
    // those handed over and `written_` those written.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t handed_ = 0;
    std::uint64_t written_ = 0;
    std::size_t sizes_[kSlots] = {};
    bool ending_ = false;    // no slot follows: the helper ends once all are written
    bool draining_ = false;  // the caller waits for every slot to be written
    bool callerWaits_ = false;
    bool helperWaits_ = false;
    bool helped_ = false;
    std::thread helper_;
};

}  // namespace velmora
