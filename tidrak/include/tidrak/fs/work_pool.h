// The one pool of threads of Tidrak's runs: the walk across a tree, the removal of its outputs
// and the deletion of one project's files all run their work here as small tasks, which may add
// further tasks.
//
// A thread the system refuses (a process at its thread limit, a container's) is no error: the
// tasks then run on the threads there are, down to the caller's alone, which takes tasks
// whenever it waits in Run or RunUntil.
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace tidrak {

class WorkPool {
  public:
    // How a thread is started: std::thread's constructor, or a test's that refuses some, by
    // throwing std::system_error as std::thread does.
    using ThreadStart = std::function<std::thread(std::function<void()> body)>;
    static std::thread StartThread(std::function<void()> body);

    // `threads` counts the caller's: up to threads - 1 are started now and wait for tasks.
    explicit WorkPool(unsigned threads, const ThreadStart& start = StartThread);
    // Runs what is still waiting, then lets the threads go.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // A task taken before every task already waiting: a walk that adds a folder's subfolders
    // this way goes depth first and keeps few folders open.
    void Add(std::function<void()> task);
    // A task taken after every task already waiting, in the order queued: work that is reported
    // in order.
    void Queue(std::function<void()> task);

    // Runs tasks on the caller's thread too, until none waits and none runs.
    void Run();
    // Runs tasks on the caller's thread too, until `done()` holds. `done` is asked with the
    // pool's lock held, after each task that ends: it may only read what tasks set (atomics),
    // never add a task.
    void RunUntil(const std::function<bool()>& done);

    // The threads that work, the caller's included: between 1 and what the constructor asked.
    unsigned threads() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The threads a walk uses: the machine's cores, at most eight (past that the file system's own
// locks, not the cores, set the pace).
unsigned WalkThreads();

}  // namespace tidrak
