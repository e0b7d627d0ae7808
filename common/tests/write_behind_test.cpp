// The write-behind: every slot handed over is written once, whole and in order, whether a
// helper writes it or the caller; a slot is never filled again before its bytes were written;
// a failed write stops the writing; a lone slot is written on a drain and at the end.
#include "velmora/write_behind.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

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

// A helper that waits for half the ring before it writes must still write a single slot when
// the caller drains, or when the write-behind ends.
TEST(WriteBehind, ASingleSlotIsWrittenOnDrainAndAtTheEnd) {
    for (const bool drain : {true, false}) {
        Written written;
        {
            WriteBehind writer(kSlotSize, [&](const unsigned char* data, std::size_t size) {
                const std::lock_guard lock(written.mutex);
                written.bytes.append(reinterpret_cast<const char*>(data), size);
                return true;
            });
            ASSERT_TRUE(writer.StartHelper());
            std::memcpy(writer.slot(), "one", 3);
            writer.Hand(3);
            if (drain) {
                writer.Drain();
                const std::lock_guard lock(written.mutex);
                EXPECT_EQ(written.bytes, "one") << "drained";
            }
        }
        EXPECT_EQ(written.bytes, "one") << (drain ? "drained" : "at the end");
    }
}

}  // namespace
}  // namespace velmora
