#include "tidrak/fs/work_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace tidrak {

struct WorkPool::State {
    std::mutex mutex;
    std::condition_variable work;             // the pool's threads: a task waits, or the pool ends
    std::condition_variable progress;         // Run and RunUntil: a task ended or waits
    std::deque<std::function<void()>> tasks;  // taken from the back
    unsigned running = 0;
    unsigned waiters = 0;  // callers asleep in Run or RunUntil
    bool stopping = false;
    std::vector<std::thread> threads;

    // Takes the next task and runs it with the lock released; the lock is held again after.
    void RunNext(std::unique_lock<std::mutex>& lock) {
        auto task = std::move(tasks.back());
        tasks.pop_back();
        running++;
        lock.unlock();
        task();
        task = nullptr;  // what the task held goes before the others hear that it ended
        lock.lock();
        running--;
        if (waiters > 0) {
            progress.notify_all();
        }
    }

    void Serve() {
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [&] { return stopping || !tasks.empty(); });
            if (tasks.empty()) {
                return;
            }
            RunNext(lock);
        }
    }

    void Added() {
        work.notify_one();
        if (waiters > 0) {
            progress.notify_all();
        }
    }

    // Runs tasks on the calling thread until `finished()` holds, asked with the lock held.
    template <class Finished>
    void HelpUntil(Finished finished) {
        std::unique_lock lock(mutex);
        while (!finished()) {
            if (!tasks.empty()) {
                RunNext(lock);
                continue;
            }
            waiters++;
            progress.wait(lock);
            waiters--;
        }
    }
};

std::thread WorkPool::StartThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

WorkPool::WorkPool(unsigned threads, const ThreadStart& start) : state_(std::make_unique<State>()) {
    for (unsigned started = 1; started < threads; ++started) {
        try {
            state_->threads.push_back(start([state = state_.get()] { state->Serve(); }));
        } catch (const std::system_error&) {
            break;  // the tasks run on the threads there are, the caller's at least
        }
    }
}

WorkPool::~WorkPool() {
    Run();
    {
        const std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->work.notify_all();
    for (auto& thread : state_->threads) {
        thread.join();
    }
}

void WorkPool::Add(std::function<void()> task) {
    const std::lock_guard lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
    state_->Added();
}

void WorkPool::Queue(std::function<void()> task) {
    const std::lock_guard lock(state_->mutex);
    state_->tasks.push_front(std::move(task));
    state_->Added();
}

void WorkPool::Run() {
    State& state = *state_;
    state.HelpUntil([&] { return state.tasks.empty() && state.running == 0; });
}

void WorkPool::RunUntil(const std::function<bool()>& done) {
    state_->HelpUntil(done);
}

unsigned WorkPool::threads() const {
    return static_cast<unsigned>(state_->threads.size()) + 1;
}

unsigned WalkThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

}  // namespace tidrak
