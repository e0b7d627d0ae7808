// A small pool of threads for walks across a tree, where every folder is a task of its own
// that may add the tasks of its subfolders.
#pragma once

#include <functional>
#include <memory>

namespace tidrak {

// Tasks that may add further tasks, run on several threads until none is left.
class WorkPool {
  public:
    explicit WorkPool(unsigned threads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    void Add(std::function<void()> task);
    // Runs every task added, and every task those add, on the caller's thread and the pool's
    // others; returns when all are done.
    void Run();

  private:
    struct State;
    std::unique_ptr<State> state_;
    unsigned threads_;
};

// The threads a walk uses: the machine's cores, at most eight (past that the file system's own
// locks, not the cores, set the pace).
unsigned WalkThreads();

}  // namespace tidrak
