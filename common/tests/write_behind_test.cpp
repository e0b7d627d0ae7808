// The write-behind and the ring under it: every slot handed over is written once, whole and in
// order, whether a helper writes it or the caller; a slot is never filled again before its
// bytes were written; a failed write stops the writing; either side may end first.
#include "velmora/write_behind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "velmora/slot_ring.h"

namespace velmora {
namespace {

constexpr std::size_t kSlotSize = 64;

// The bytes of the n-th piece: its size varies from 0 to a whole slot.
std::string Piece(std::size_t n) {
    return std::string(n * 7 % (kSlotSize + 1), static_cast<char>('a' + n % 26));
}

struct Written {
    std::mutex mutex;
    std::string bytes;
    int calls = 0;
};

class WriteBehindTest : public ::testing::TestWithParam<bool> {};  // with a helper

TEST_P(WriteBehindTest, WritesEverySlotInOrderWhileTheCallerFillsTheNext) {
    Written written;
    std::string expected;
    {
        WriteBehind writer(kSlotSize, [&](const unsigned char* data, std::size_t size) {
            // A slow writer: the caller runs ahead until every slot is taken and must wait.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const std::lock_guard lock(written.mutex);
            written.bytes.append(reinterpret_cast<const char*>(data), size);
            ++written.calls;
            return true;
        });
        if (GetParam()) {
            ASSERT_TRUE(writer.StartHelper());
        }
        for (std::size_t n = 0; n < 40; ++n) {
            const std::string piece = Piece(n);
            std::memcpy(writer.slot(), piece.data(), piece.size());
            writer.Hand(piece.size());
            expected += piece;
        }
        writer.Drain();
        const std::lock_guard lock(written.mutex);
        EXPECT_EQ(written.calls, 40) << "all handed over is written once Drain returns";
        EXPECT_FALSE(writer.failed());
    }
    EXPECT_EQ(written.bytes, expected);
}

TEST_P(WriteBehindTest, AFailedWriteStopsTheWriting) {
    int calls = 0;
    WriteBehind writer(kSlotSize,
                       [&calls](const unsigned char*, std::size_t) { return ++calls < 3; });
    if (GetParam()) {
        ASSERT_TRUE(writer.StartHelper());
    }
    for (int n = 0; n < 10; ++n) {
        writer.Hand(kSlotSize);
    }
    writer.Drain();
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(calls, 3) << "nothing is written after the write that failed";
}

INSTANTIATE_TEST_SUITE_P(WriteBehind, WriteBehindTest, ::testing::Values(false, true),
                         [](const auto& entry) {
                             return std::string(entry.param ? "WithAHelper" : "OnTheCaller");
                         });

TEST(SlotRing, PassesSizesAndErrorsInOrderAndEndsWithTheFiller) {
    SlotRing ring(4);
    std::thread filler([&ring] {
        for (std::size_t n = 0; n < 25; ++n) {
            const auto turn = ring.NextToFill();
            ASSERT_TRUE(turn.has_value());
            EXPECT_EQ(*turn, n);
            ring.Fill(n * 3, n == 24 ? 5 : 0);
        }
        ring.EndFilling();
    });
    std::vector<SlotRing::Filled> taken;
    while (const auto filled = ring.NextToEmpty()) {
        taken.push_back(*filled);
        ring.Emptied();
    }
    filler.join();
    ASSERT_EQ(taken.size(), 25u);
    for (std::size_t n = 0; n < taken.size(); ++n) {
        EXPECT_EQ(taken[n].turn, n);
        EXPECT_EQ(taken[n].size, n * 3);
        EXPECT_EQ(taken[n].error, n == 24 ? 5 : 0);
    }
}

TEST(SlotRing, AFillerWaitingForAFreeSlotStopsWhenTheEmptierDoes) {
    SlotRing ring(4);
    std::atomic<std::size_t> filled{0};
    std::thread filler([&] {
        while (ring.NextToFill()) {
            ring.Fill(1);
            ++filled;
        }
    });
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(ring.NextToEmpty().has_value());
        ring.Emptied();
    }
    // The filler runs on once half the ring is free, until every slot is full again, and waits
    // there: 6 or 7 filled, depending on whether the third slot was free before it woke.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (filled < 6 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(filled, 6u) << "the filler was not woken when half the ring was free";
    EXPECT_LE(filled, 3u + 4u) << "a slot was filled again before it was emptied";
    ring.StopEmptying();
    filler.join();
    EXPECT_LE(filled, 3u + 4u);
}

TEST(SlotRing, WaitUntilEmptiedReturnsOnceTheLastSlotIsTaken) {
    SlotRing ring(8);
    std::size_t emptied = 0;
    std::thread emptier([&] {
        while (ring.NextToEmpty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++emptied;
            ring.Emptied();
        }
    });
    for (int n = 0; n < 3; ++n) {  // fewer than the half ring an idle emptier waits for
        ring.NextToFill();
        ring.Fill(1);
    }
    ring.WaitUntilEmptied();
    EXPECT_EQ(emptied, 3u);
    ring.EndFilling();
    emptier.join();
}

}  // namespace
}  // namespace velmora
