// The pool under a system that refuses threads: the work is done all the same, on the threads
// there are, down to the caller's alone.
#include "tidrak/fs/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

namespace tidrak {
namespace {

// Starts `allowed` threads, then answers as std::thread does at a process's thread limit.
WorkPool::ThreadStart RefusingAfter(unsigned allowed) {
    auto started = std::make_shared<unsigned>(0);
    return [allowed, started](std::function<void()> body) {
        if ((*started)++ >= allowed) {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        return std::thread(std::move(body));
    };
}

// A tree of tasks, each adding two more down to `depth`, run by Run; every task counted and
// every thread that ran one remembered.
struct TreeOfTasks {
    explicit TreeOfTasks(WorkPool& taskPool) : pool(taskPool) {}
    WorkPool& pool;
    std::atomic<unsigned> ran{0};
    std::mutex mutex;
    std::set<std::thread::id> threads;

    void Task(unsigned depth) {
        ran++;
        {
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        if (depth > 0) {
            pool.Add([this, depth] { Task(depth - 1); });
            pool.Queue([this, depth] { Task(depth - 1); });
        }
    }
};

TEST(WorkPool, ARefusedThreadLeavesTheWorkToTheOthers) {
    const struct {
        unsigned allowed;  // threads the system starts before it refuses
        unsigned threads;  // what the pool then works with, the caller's included
    } cases[] = {{7, 8}, {2, 3}, {0, 1}};
    for (const auto& c : cases) {
        WorkPool pool(8, RefusingAfter(c.allowed));
        EXPECT_EQ(pool.threads(), c.threads) << c.allowed;
        TreeOfTasks tree(pool);
        pool.Add([&] { tree.Task(10); });
        pool.Run();
        EXPECT_EQ(tree.ran.load(), 2047u) << c.allowed;  // 2^11 - 1
        EXPECT_LE(tree.threads.size(), c.threads) << c.allowed;
        if (c.threads == 1) {
            EXPECT_EQ(tree.threads, std::set{std::this_thread::get_id()});
        }
    }
}

// The caller waiting for one result takes the tasks itself when no thread could be started.
TEST(WorkPool, RunUntilDoesTheWorkWhenNoThreadStarts) {
    WorkPool pool(4, RefusingAfter(0));
    std::vector<int> order;
    std::atomic<bool> last{false};
    for (int i = 0; i < 3; ++i) {
        pool.Queue([&order, i] { order.push_back(i); });
    }
    pool.Queue([&] { last = true; });
    pool.Add([&order] { order.push_back(-1); });  // taken before what waits already
    pool.RunUntil([&] { return last.load(); });
    EXPECT_EQ(order, (std::vector<int>{-1, 0, 1, 2}));
}

}  // namespace
}  // namespace tidrak
