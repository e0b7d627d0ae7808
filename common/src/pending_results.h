// The registry of result files that are not finished yet: what a signal handler may touch.
//
// A result file registers the few things a signal would have to undo for it (a hidden name to
// remove, a file to cut back to its former length). On every caught signal whose default action
// ends the process (the list is in pending_results.cpp), the handler undoes every registered
// result, restores the dispositions that were there before and raises the signal again, so that
// the exit status still tells it. A signal the process ignores stays ignored.
//
// The contract with the handler:
// - The handler reads only the PendingResult records and the registry's own globals, and calls
//   only async-signal-safe functions (unlinkat, ftruncate, sigaction, raise). It never
//   allocates, locks a mutex or touches a std::string.
// - A record's fields, and the list itself, change only inside a PendingChange: the caught
//   signals are blocked in this thread, and a handler running in another thread waits for the
//   flag the change holds. The name a record points to must stay valid until the record no
//   longer points to it (a change that clears it).
// - While a CopyInProgress lives, a caught signal waits until it ends (the copy into the
//   destination is finished first), except a fault that the copy's own instructions raise.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <optional>

namespace velmora::pending {

// What the handler undoes for one unfinished result.
struct PendingResult {
    int folder = -1;                       // where removeOnSignal is named
    const char* removeOnSignal = nullptr;  // a file to remove, in `folder`
    int truncateOnSignal = -1;             // a file to cut back...
    off_t formerLength = 0;                // ...to this length
    PendingResult* next = nullptr;         // the registry's own link
};

// Adds a result to those a signal undoes; the first one installs the handlers.
void Register(PendingResult& result);
// Takes it out again; after the last one the dispositions that were there before are back.
void Unregister(PendingResult& result);

// The caught signals blocked in this thread. A fault the kernel raises meanwhile ends the
// process at once, without the handler.
class CaughtSignalsBlocked {
  public:
    CaughtSignalsBlocked();
    ~CaughtSignalsBlocked();
    CaughtSignalsBlocked(const CaughtSignalsBlocked&) = delete;
    CaughtSignalsBlocked& operator=(const CaughtSignalsBlocked&) = delete;

  private:
    sigset_t previous_;
};

// Held while the list of pending results or what it points to changes, and wherever no
// caught signal may come between two steps.
class PendingChange {
  public:
    PendingChange();
    ~PendingChange();
    PendingChange(const PendingChange&) = delete;
    PendingChange& operator=(const PendingChange&) = delete;

  private:
    CaughtSignalsBlocked blocked_;  // blocked before the flag is taken, released after
};

// Counts a copy into a destination in progress; a caught signal that came meanwhile is acted
// on when the last copy ends.
class CopyInProgress {
  public:
    CopyInProgress();
    ~CopyInProgress();
    CopyInProgress(const CopyInProgress&) = delete;
    CopyInProgress& operator=(const CopyInProgress&) = delete;

  private:
    std::optional<CaughtSignalsBlocked> blocked_{std::in_place};
};

}  // namespace velmora::pending
