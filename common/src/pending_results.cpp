#include "pending_results.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace velmora::pending {

namespace {

// Every signal whose default action ends the process and that a handler may catch; the
// real-time signals are added to these.
constexpr int kCaughtSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT,
                                  SIGSYS,  SIGTRAP, SIGSEGV,   SIGBUS,  SIGILL,  SIGFPE,  SIGABRT};
// The faults a program's own instruction raises: one of these that the kernel sent cannot wait
// until a copy is done, since the instruction would only fault again.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS};

// The result files not finished yet, for the signal handler.
PendingResult* g_pending = nullptr;
// Indexed by the signal's number.
struct sigaction g_previousActions[NSIG];
bool g_handlerInstalled[NSIG] = {};

bool IsFaultSignal(int signal) {
    return std::find(std::begin(kFaultSignals), std::end(kFaultSignals), signal) !=
           std::end(kFaultSignals);
}

const sigset_t& CaughtSignals() {
    static const sigset_t set = [] {
        sigset_t caught;
        sigemptyset(&caught);
        for (const int signal : kCaughtSignals) {
            sigaddset(&caught, signal);
        }
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
            sigaddset(&caught, signal);
        }
        return caught;
    }();
    return set;
}

// Taken by a PendingChange. The handler cannot run in this thread meanwhile (the signals are
// blocked here) unless abort() unblocks SIGABRT; in another thread (a dialog's worker writes
// the result while the signal reaches the user-interface thread) it waits for the flag.
std::atomic<bool> g_changing{false};
std::atomic<pid_t> g_changingThread{0};

// While a result is copied into its destination, a caught signal waits until it is done.
std::atomic<int> g_copiesInProgress{0};
std::atomic<int> g_deferredSignal{0};

void RestorePreviousHandlers() {
    for (int signal = 1; signal < NSIG; ++signal) {
        if (g_handlerInstalled[signal]) {
            sigaction(signal, &g_previousActions[signal], nullptr);
            g_handlerInstalled[signal] = false;
        }
    }
}

// Undoes every unfinished result, then lets the signal do what it would have done: the
// handler that was there before, for the tools the default action, so that the exit status
// tells the signal. Async-signal-safe calls only.
void UndoAndRaise(int signal) {
    const int savedErrno = errno;
    // The same thread in the middle of a change (abort() there): the list cannot be trusted.
    const bool changingHere = g_changingThread.load() == gettid();
    if (!changingHere) {
        while (g_changing.exchange(true, std::memory_order_acquire)) {
        }
        for (auto* result = g_pending; result != nullptr; result = result->next) {
            if (result->removeOnSignal != nullptr) {
                unlinkat(result->folder, result->removeOnSignal, 0);
            }
            if (result->truncateOnSignal >= 0) {
                [[maybe_unused]] const int ignored =
                    ftruncate(result->truncateOnSignal, result->formerLength);
            }
        }
        g_pending = nullptr;
    }
    RestorePreviousHandlers();
    if (!changingHere) {
        g_changing.store(false, std::memory_order_release);
    }
    errno = savedErrno;
    raise(signal);  // delivered when the handler returns, with the previous disposition
}

extern "C" void OnCaughtSignal(int signal, siginfo_t* info, void*) {
    const bool raisedByAFault = info != nullptr && info->si_code > 0 && IsFaultSignal(signal);
    if (!raisedByAFault && g_copiesInProgress.load() > 0) {
        g_deferredSignal.store(signal);
        return;
    }
    UndoAndRaise(signal);
}

// A signal the process ignores (nohup) stays ignored.
void InstallHandlers() {
    struct sigaction action {};
    action.sa_sigaction = OnCaughtSignal;
    action.sa_flags = SA_SIGINFO;
    action.sa_mask = CaughtSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&CaughtSignals(), signal) != 1 ||
            sigaction(signal, nullptr, &g_previousActions[signal]) != 0) {
            continue;
        }
        const bool ignored = (g_previousActions[signal].sa_flags & SA_SIGINFO) == 0 &&
                             g_previousActions[signal].sa_handler == SIG_IGN;
        if (!ignored && sigaction(signal, &action, nullptr) == 0) {
            g_handlerInstalled[signal] = true;
        }
    }
}

}  // namespace

void Register(PendingResult& result) {
    PendingChange change;
    result.next = g_pending;
    g_pending = &result;
    if (result.next == nullptr) {
        InstallHandlers();
    }
}

void Unregister(PendingResult& result) {
    PendingChange change;
    for (PendingResult** link = &g_pending; *link != nullptr; link = &(*link)->next) {
        if (*link == &result) {
            *link = result.next;
            break;
        }
    }
    if (g_pending == nullptr) {
        RestorePreviousHandlers();
    }
}

CaughtSignalsBlocked::CaughtSignalsBlocked() {
    pthread_sigmask(SIG_BLOCK, &CaughtSignals(), &previous_);
}

CaughtSignalsBlocked::~CaughtSignalsBlocked() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

PendingChange::PendingChange() {
    while (g_changing.exchange(true, std::memory_order_acquire)) {
    }
    g_changingThread.store(gettid());
}

PendingChange::~PendingChange() {
    g_changingThread.store(0);
    g_changing.store(false, std::memory_order_release);
}

CopyInProgress::CopyInProgress() {
    g_copiesInProgress.fetch_add(1);
}

CopyInProgress::~CopyInProgress() {
    blocked_.reset();
    if (g_copiesInProgress.fetch_sub(1) == 1) {
        if (const int signal = g_deferredSignal.exchange(0)) {
            UndoAndRaise(signal);
        }
    }
}

}  // namespace velmora::pending
