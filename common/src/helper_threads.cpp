#include "velmora/helper_threads.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

namespace velmora {

std::size_t UsableProcessors() {
    // The mask is as large as the kernel's processor count, which may pass CPU_SETSIZE: the
    // set grows until the kernel takes it.
    for (int count = CPU_SETSIZE; count <= (1 << 20); count *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(
            CPU_ALLOC(count), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set) {
            return 1;
        }
        const std::size_t bytes = CPU_ALLOC_SIZE(count);
        if (sched_getaffinity(0, bytes, set.get()) == 0) {
            return std::max(1, CPU_COUNT_S(bytes, set.get()));
        }
        if (errno != EINVAL) {
            return 1;
        }
    }
    return 1;
}

std::size_t HelpersThatPay(long long size, std::size_t buffer, std::size_t processors,
                           std::size_t most) {
    if (size <= static_cast<long long>(buffer) || processors <= 1) {
        return 0;
    }
    return std::min(processors - 1, most);
}

bool StartThread(std::thread& thread, std::function<void()> work) {
    try {
        thread = std::thread(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;  // EAGAIN at a process limit, or no memory for a stack
    }
}

}  // namespace velmora
