// How a tool's thread and its reading or writing helpers wait for one another: the waiting side
// looks again and again for a while, then naps between looks, and nobody is ever woken.
// Waking a sleeping thread takes an interrupt between processors, which on a virtual machine
// costs the waker tens of microseconds, more than the work on a piece of a file; the slowest
// thread would pay it hundreds of times a run. A nap costs only the napper.
#pragma once

#include <chrono>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

// Returns once ready() is true; ready() reads only atomics the other side stores.
template <typename Ready>
void WaitUntil(Ready ready) {
    // 4,096 looks, each after a pause instruction: about 140 microseconds on the development
    // machine (a pause takes a few dozen to a hundred and more cycles, by processor). Most
    // waits between pieces end within that.
    constexpr int kLooks = 4096;
    for (int look = 0; look < kLooks; ++look) {
        if (ready()) {
            return;
        }
#if defined(__SSE2__)
        _mm_pause();
#endif
    }
    // Short naps while the other side is about to be done; a long wait (a slow disk) looks
    // only every millisecond.
    const auto start = std::chrono::steady_clock::now();
    while (!ready()) {
        const bool longWait =
            std::chrono::steady_clock::now() - start > std::chrono::milliseconds(2);
        std::this_thread::sleep_for(longWait ? std::chrono::microseconds(1000)
                                             : std::chrono::microseconds(20));
    }
}

}  // namespace velmora
