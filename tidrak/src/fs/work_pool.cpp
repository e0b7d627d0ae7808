#include "tidrak/fs/work_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tidrak {

struct WorkPool::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::function<void()>> tasks;  // taken from the back: depth first, few open
    unsigned running = 0;
};

WorkPool::WorkPool(unsigned threads)
    : state_(std::make_unique<State>()), threads_(std::max(1u, threads)) {}

WorkPool::~WorkPool() = default;

void WorkPool::Add(std::function<void()> task) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
    }
    state_->changed.notify_one();
}

void WorkPool::Run() {
    auto work = [state = state_.get()] {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->changed.wait(lock, [&] { return !state->tasks.empty() || state->running == 0; });
            if (state->tasks.empty()) {
                state->changed.notify_all();  // nothing left and nothing running: all done
                return;
            }
            auto task = std::move(state->tasks.back());
            state->tasks.pop_back();
            state->running++;
            lock.unlock();
            task();
            lock.lock();
            state->running--;
            if (state->running == 0 && state->tasks.empty()) {
                state->changed.notify_all();
            }
        }
    };
    std::vector<std::thread> others;
    try {
        for (unsigned i = 1; i < threads_; ++i) {
            others.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // The tasks are run by the threads that could be started, the caller's at least.
    }
    work();
    for (auto& thread : others) {
        thread.join();
    }
}

unsigned WalkThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

}  // namespace tidrak
