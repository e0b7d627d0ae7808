#include "velmora/result_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <utility>

#include "velmora/command_line.h"
#include "velmora/file_extension.h"
#include "velmora/page_aligned_buffer.h"
#include "velmora/terminal_text.h"

namespace velmora {

namespace {

enum class Kind {
    Replacement,  // a new file in the destination's folder, renamed over it
    Staged,       // a new file in TMPDIR, copied into the destination at the end
    Through,      // a device or FIFO, written directly
    Appended,     // written at the end, cut back on a failure
};

// Symbolic links followed before a destination is given up as a loop, as the kernel does.
constexpr int kMaximumLinkDepth = 40;
constexpr std::size_t kCopyBlock = std::size_t{1} << 20;
// Every signal whose default action ends the process and that a handler may catch; the
// real-time signals are added to these.
constexpr int kCaughtSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT,
                                  SIGSYS,  SIGTRAP, SIGSEGV,   SIGBUS,  SIGILL,  SIGFPE,  SIGABRT};
// The faults a program's own instruction raises: one of these that the kernel sent cannot wait
// until a copy is done, since the instruction would only fault again.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS};
// How long an append waits quietly for a lock before it says so.
constexpr auto kQuietLockWait = std::chrono::seconds(1);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

}  // namespace

struct ResultFile::State {
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    Kind kind = Kind::Replacement;
    int fd = -1;            // where the bytes go
    int destination = -1;   // Staged: the destination itself
    std::string shownName;  // the destination as the user named it
    std::string target;     // the file the result ends up in, links resolved
    // The target's folder, and its name there: every step works relative to the folder, so
    // that a folder whose path is longer than PATH_MAX is written like any other.
    int folder = -1;
    bool folderReadable = false;  // opened for reading, so that it can be synced
    std::string name;
    bool targetExisted = false;
    bool appending = false;     // a missing destination of an append, created as a replacement
    bool unnamed = false;       // Replacement through O_TMPFILE, not linked yet
    std::string temporaryName;  // Replacement: the hidden name in the folder, once it has one
    std::string stagingFolder;  // Staged: where the result waits (TMPDIR)
    bool finished = false;

    // What the signal handler undoes. Changed only while the caught signals are blocked.
    const char* removeOnSignal = nullptr;  // in `folder`
    int truncateOnSignal = -1;
    off_t formerLength = 0;
    State* next = nullptr;
};

namespace {

// The result files not finished yet, for the signal handler.
ResultFile::State* g_pending = nullptr;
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

// The caught signals blocked in this thread. A fault the kernel raises meanwhile ends the
// process at once, without the handler.
class CaughtSignalsBlocked {
  public:
    CaughtSignalsBlocked() { pthread_sigmask(SIG_BLOCK, &CaughtSignals(), &previous_); }
    ~CaughtSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    CaughtSignalsBlocked(const CaughtSignalsBlocked&) = delete;
    CaughtSignalsBlocked& operator=(const CaughtSignalsBlocked&) = delete;

  private:
    sigset_t previous_;
};

// Held while the list of pending results or what it points to changes. The handler cannot run
// in this thread meanwhile (the signals are blocked here) unless abort() unblocks SIGABRT; in
// another thread (a dialog's worker writes the result while the signal reaches the
// user-interface thread) it waits for the flag.
std::atomic<bool> g_changing{false};
std::atomic<pid_t> g_changingThread{0};

class PendingChange {
  public:
    PendingChange() {
        while (g_changing.exchange(true, std::memory_order_acquire)) {
        }
        g_changingThread.store(gettid());
    }
    ~PendingChange() {
        g_changingThread.store(0);
        g_changing.store(false, std::memory_order_release);
    }
    PendingChange(const PendingChange&) = delete;
    PendingChange& operator=(const PendingChange&) = delete;

  private:
    CaughtSignalsBlocked blocked_;  // blocked before the flag is taken, released after
};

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
        for (auto* state = g_pending; state != nullptr; state = state->next) {
            if (state->removeOnSignal != nullptr) {
                unlinkat(state->folder, state->removeOnSignal, 0);
            }
            if (state->truncateOnSignal >= 0) {
                [[maybe_unused]] const int ignored =
                    ftruncate(state->truncateOnSignal, state->formerLength);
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

// The path a write to a missing `path` lands on: symbolic links followed to their final target,
// as writing through a dangling link creates its target.
bool FollowLinks(const std::string& path, std::string& target, int& systemError) {
    target = path;
    for (int depth = 0; depth <= kMaximumLinkDepth; ++depth) {
        struct stat status {};
        if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return true;  // the final target, existing or not
        }
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        for (;;) {
            const auto length = readlink(target.c_str(), link.data(), link.size());
            if (length < 0) {
                systemError = errno;
                return false;
            }
            if (static_cast<std::size_t>(length) < link.size()) {
                link.resize(static_cast<std::size_t>(length));
                break;
            }
            link.resize(link.size() * 2);  // the link changed since lstat
        }
        target = !link.empty() && link[0] == '/' ? link : FolderOf(target) + "/" + link;
    }
    systemError = ELOOP;
    return false;
}

std::string NameIn(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The target's folder, opened for reading so that it can be synced, or else only as a place
// to work in (a folder the user may enter and write but not list).
bool OpenTargetFolder(ResultFile::State& state, int& systemError) {
    const std::string folder = FolderOf(state.target);
    state.name = NameIn(state.target);
    state.folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    state.folderReadable = state.folder >= 0;
    if (state.folder < 0) {
        state.folder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (state.folder < 0) {
        systemError = errno;
        return false;
    }
    return true;
}

// Root passes every access check; a mode without any write bit still says read-only.
bool IsReadOnly(const ResultFile::State& state, const struct stat& status) {
    constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
    return (status.st_mode & kAnyWriteBit) == 0 ||
           faccessat(state.folder, state.name.c_str(), W_OK, AT_EACCESS) != 0;
}

// A name in the destination's folder, or in TMPDIR.
std::string HiddenName() {
    static constexpr char kDigits[] = "0123456789abcdef";
    static std::mt19937_64 random{std::random_device{}()};
    std::string name = ".result-";
    auto bits = random();
    for (int digit = 0; digit < 12; ++digit, bits >>= 4) {
        name += kDigits[bits & 0xF];
    }
    return name;
}

bool ProcFdAvailable() {
    static const bool available = access("/proc/self/fd", X_OK) == 0;
    return available;
}

std::string ProcPathOf(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Tries hidden names in the destination's folder until one is free; `make` creates the file
// under a name, or fails.
template <typename Make>
bool UnderHiddenName(ResultFile::State& state, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = HiddenName();
        PendingChange change;
        if (make(name)) {
            state.temporaryName = std::move(name);
            state.removeOnSignal = state.temporaryName.c_str();
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// A new, empty file in the folder: unnamed where the file system can, else hidden and named.
// -1 with errno when the folder takes no new file.
int CreateInFolder(mode_t mode, ResultFile::State& state) {
    if (ProcFdAvailable()) {
        const int fd = openat(state.folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0) {
            state.unnamed = true;
            return fd;
        }
        if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENOENT ||
            errno == ENOTDIR) {
            return -1;
        }
    }
    int fd = -1;
    UnderHiddenName(state, [&](const std::string& name) {
        fd = openat(state.folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    mode);
        return fd >= 0;
    });
    return fd;
}

// What the last failed Open or Commit of this thread was about.
thread_local ResultFailure t_lastFailure;

void BlameDestination() {
    t_lastFailure = ResultFailure{};
}

void Blame(ResultFailure::About about, const std::string& folder) {
    t_lastFailure = ResultFailure{about, folder};
}

// Where results wait to be copied in: TMPDIR, else /tmp.
std::string StagingFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// An unnamed file in `base` that holds a result until it is copied in.
int CreateStagingFile(const std::string& base) {
    const int fd = open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR) {
        return -1;  // no such folder, not a folder, not writable: no named file either
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = base + "/" + HiddenName();
        PendingChange change;
        const int named = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (named >= 0) {
            unlink(name.c_str());
            return named;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return -1;
}

// Writes every byte: at `offset` and on, or at the file's position when it is negative.
bool WriteAll(int fd, const unsigned char* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        const auto count = offset < 0 ? write(fd, bytes, size) : pwrite(fd, bytes, size, offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (count == 0) {
                errno = EIO;
            }
            return false;
        }
        bytes += count;
        size -= static_cast<std::size_t>(count);
        if (offset >= 0) {
            offset += count;
        }
    }
    return true;
}

// The program named in the notice of a wait for a lock; empty: no notice.
std::string g_lockWaitProgram;

// Waits for the destination's exclusive lock; a wait of more than a second is announced once
// on standard error, so that the user knows why nothing happens.
int LockExclusively(int fd, const std::string& shownName) {
    const auto quietUntil = std::chrono::steady_clock::now() + kQuietLockWait;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return -1;
        }
        if (std::chrono::steady_clock::now() >= quietUntil) {
            if (!g_lockWaitProgram.empty()) {
                const std::string notice = g_lockWaitProgram +
                                           ": waiting for another program to release " +
                                           EscapeForTerminal(shownName) + "\n";
                WriteAll(STDERR_FILENO, reinterpret_cast<const unsigned char*>(notice.data()),
                         notice.size(), -1);
            }
            while (flock(fd, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    return -1;
                }
            }
            return 0;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
    return 0;
}

// Whether `size` bytes fit in the file from `at` on: the file-size limit and the space on its
// file system, reserved where the file system can (beyond the end, the size unchanged).
bool ReserveSpace(int fd, off_t at, off_t size) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(at + size) > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    if (size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, at, size) == 0) {
        return true;
    }
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        return false;
    }
    struct stat status {};
    struct statvfs space {};
    if (fstat(fd, &status) != 0 || fstatvfs(fd, &space) != 0) {
        return false;
    }
    const auto held = static_cast<unsigned long long>(status.st_blocks) * 512;
    const auto available = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
    if (static_cast<unsigned long long>(at + size) > held + available) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// Counts a copy in progress; a caught signal that came meanwhile is acted on at the end.
class CopyInProgress {
  public:
    CopyInProgress() { g_copiesInProgress.fetch_add(1); }
    ~CopyInProgress() {
        blocked_.reset();
        if (g_copiesInProgress.fetch_sub(1) == 1) {
            if (const int signal = g_deferredSignal.exchange(0)) {
                UndoAndRaise(signal);
            }
        }
    }
    CopyInProgress(const CopyInProgress&) = delete;
    CopyInProgress& operator=(const CopyInProgress&) = delete;

  private:
    std::optional<CaughtSignalsBlocked> blocked_{std::in_place};
};

// Copies the complete result into the destination from `at` on (0, or its end when appending),
// once its space is reserved; the caller holds the destination's lock. The caught signals wait
// until the copy is done, so that only SIGKILL or an I/O error can cut it short.
bool CopyIn(int from, int to, off_t at) {
    struct stat result {};
    if (fstat(from, &result) != 0 || !ReserveSpace(to, at, result.st_size)) {
        return false;
    }
    CopyInProgress copying;
    PageAlignedBuffer buffer(kCopyBlock);
    for (off_t offset = 0; offset < result.st_size;) {
        const auto count = pread(from, buffer.data(), kCopyBlock, offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (count == 0) {
                errno = EIO;  // the result shrank under us
            }
            return false;
        }
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(count), at + offset)) {
            return false;
        }
        offset += count;
    }
    return ftruncate(to, at + result.st_size) == 0 && fsync(to) == 0;
}

bool CopyInWhole(const ResultFile::State& state) {
    return LockExclusively(state.destination, state.shownName) == 0 &&
           CopyIn(state.fd, state.destination, 0);
}

// So that after a crash the folder holds the new name, not only the new file. A folder the
// user may not read cannot be synced, as before this writer existed; a sync that fails is
// reported, though the result is in place.
bool SyncFolder(const ResultFile::State& state) {
    if (!state.folderReadable || fsync(state.folder) == 0) {
        return true;
    }
    Blame(ResultFailure::About::FolderSync, FolderOf(state.target));
    return false;
}

bool RenameRefused(int error) {
    return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV;
}

int CloseKeepingErrno(int& fd) {
    const int result = fd >= 0 ? close(fd) : 0;
    fd = -1;
    return result;
}

}  // namespace

ResultFile::State::State() {
    PendingChange change;
    next = g_pending;
    g_pending = this;
    if (next == nullptr) {
        InstallHandlers();
    }
}

ResultFile::State::~State() {
    {
        PendingChange change;
        for (State** link = &g_pending; *link != nullptr; link = &(*link)->next) {
            if (*link == this) {
                *link = next;
                break;
            }
        }
        if (g_pending == nullptr) {
            RestorePreviousHandlers();
        }
    }
    CloseKeepingErrno(fd);
    CloseKeepingErrno(destination);
    CloseKeepingErrno(folder);
}

namespace {

bool OpenAppended(ResultFile::State& state, int& systemError) {
    state.kind = Kind::Appended;
    state.fd = openat(state.folder, state.name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    struct stat status {};
    if (state.fd < 0 || LockExclusively(state.fd, state.shownName) != 0 ||
        fstat(state.fd, &status) != 0) {
        systemError = errno;
        return false;
    }
    PendingChange change;
    state.formerLength = status.st_size;
    state.truncateOnSignal = state.fd;
    return true;
}

bool OpenReplacement(ResultFile::State& state, const struct stat& existing, int& systemError) {
    const mode_t mode = state.targetExisted ? 0600 : 0666;
    state.fd = CreateInFolder(mode, state);
    if (state.fd >= 0) {
        state.kind = Kind::Replacement;
        if (state.targetExisted) {
            // Only root may give a file away; otherwise the copy is the user's own.
            [[maybe_unused]] const int owner = fchown(state.fd, existing.st_uid, existing.st_gid);
            [[maybe_unused]] const int bits = fchmod(state.fd, existing.st_mode & 0777);
        }
        return true;
    }
    const int error = errno;
    const bool folderRefuses = error == EACCES || error == EPERM || error == EROFS;
    if (!state.targetExisted || !folderRefuses) {
        systemError = error;
        return false;
    }
    // The folder takes no new file, but the destination may be written: copied in at the end.
    state.kind = Kind::Staged;
    state.destination = openat(state.folder, state.name.c_str(), O_WRONLY | O_CLOEXEC);
    if (state.destination < 0) {
        systemError = errno;
        return false;
    }
    state.stagingFolder = StagingFolder();
    state.fd = CreateStagingFile(state.stagingFolder);
    if (state.fd < 0) {
        systemError = errno;
        Blame(ResultFailure::About::TemporaryFolder, state.stagingFolder);
        return false;
    }
    return true;
}

// Links an unnamed replacement in under a hidden name, so that it can be renamed over the
// destination (linkat never replaces a file).
bool NameReplacement(ResultFile::State& state) {
    const std::string source = ProcPathOf(state.fd);
    const bool named = UnderHiddenName(state, [&](const std::string& name) {
        return linkat(AT_FDCWD, source.c_str(), state.folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
    state.unnamed = !named;
    return named;
}

void ForgetTemporaryName(ResultFile::State& state) {
    PendingChange change;
    state.removeOnSignal = nullptr;
    state.temporaryName.clear();
}

// An append whose destination another run created meanwhile: the result goes after what that
// run wrote, under the lock, and is cut back again on a failure.
bool AppendToCreatedMeanwhile(ResultFile::State& state) {
    state.destination = openat(state.folder, state.name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (state.destination < 0 || LockExclusively(state.destination, state.shownName) != 0 ||
        fstat(state.destination, &status) != 0) {
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = EEXIST;
        return false;
    }
    {
        PendingChange change;
        state.formerLength = status.st_size;
        state.truncateOnSignal = state.destination;
    }
    const bool appended = CopyIn(state.fd, state.destination, status.st_size);
    const int error = errno;
    if (!appended) {
        [[maybe_unused]] const int ignored = ftruncate(state.destination, status.st_size);
    }
    {
        PendingChange change;
        state.truncateOnSignal = -1;
    }
    if (!state.temporaryName.empty()) {
        unlinkat(state.folder, state.temporaryName.c_str(), 0);
        ForgetTemporaryName(state);
    }
    errno = error;
    return appended;
}

bool CommitReplacement(ResultFile::State& state) {
    if (fsync(state.fd) != 0) {
        return false;
    }
    if (!state.targetExisted && (state.unnamed || state.appending)) {
        // A new destination takes the file's name directly. Another run may have made it
        // meanwhile: an append then adds to it, a replacement replaces it as an existing file.
        const bool linked = state.unnamed
                                ? linkat(AT_FDCWD, ProcPathOf(state.fd).c_str(), state.folder,
                                         state.name.c_str(), AT_SYMLINK_FOLLOW) == 0
                                : linkat(state.folder, state.temporaryName.c_str(), state.folder,
                                         state.name.c_str(), 0) == 0;
        if (linked) {
            if (!state.unnamed) {
                unlinkat(state.folder, state.temporaryName.c_str(), 0);
                ForgetTemporaryName(state);
            }
            return SyncFolder(state);
        }
        if (errno == EEXIST && state.appending) {
            return AppendToCreatedMeanwhile(state);
        }
        // A named file on a file system without hard links is renamed into place instead.
        if (errno != EEXIST && state.unnamed) {
            return false;
        }
    }
    if (state.unnamed && !NameReplacement(state)) {
        return false;
    }
    if (renameat(state.folder, state.temporaryName.c_str(), state.folder, state.name.c_str()) ==
        0) {
        ForgetTemporaryName(state);
        return SyncFolder(state);
    }
    const int error = errno;
    if (!RenameRefused(error) || !state.targetExisted) {
        errno = error;
        return false;
    }
    // A sticky folder, a bind-mounted file: the complete result is copied in instead.
    state.destination = openat(state.folder, state.name.c_str(), O_WRONLY | O_CLOEXEC);
    if (state.destination < 0) {
        errno = error;
        return false;
    }
    if (!CopyInWhole(state)) {
        return false;
    }
    unlinkat(state.folder, state.temporaryName.c_str(), 0);
    ForgetTemporaryName(state);
    return true;
}

bool CommitAppended(ResultFile::State& state) {
    if (fsync(state.fd) != 0) {
        return false;
    }
    PendingChange change;
    state.truncateOnSignal = -1;
    return true;
}

// Undoes an unfinished result: the destination holds what it held before.
void Discard(ResultFile::State& state) {
    const int savedErrno = errno;
    if (state.kind == Kind::Appended && state.fd >= 0) {
        [[maybe_unused]] const int ignored = ftruncate(state.fd, state.formerLength);
    }
    if (!state.temporaryName.empty()) {
        unlinkat(state.folder, state.temporaryName.c_str(), 0);
        ForgetTemporaryName(state);
    }
    {
        PendingChange change;
        state.truncateOnSignal = -1;
    }
    state.finished = true;
    errno = savedErrno;
}

}  // namespace

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void AnnounceLockWaits(std::string program) {
    g_lockWaitProgram = std::move(program);
}

const ResultFailure& LastResultFailure() {
    return t_lastFailure;
}

std::string ResultFailureLine(std::string_view program, std::string_view destination,
                              int systemError) {
    const ResultFailure& failure = LastResultFailure();
    const std::string folder = "'" + EscapeForTerminal(failure.folder) + "'";
    switch (failure.about) {
        case ResultFailure::About::TemporaryFolder:
            return std::string(program) + ": cannot create a temporary file in " + folder + ": " +
                   std::strerror(systemError);
        case ResultFailure::About::FolderSync:
            return std::string(program) + ": cannot sync the folder " + folder + ": " +
                   std::strerror(systemError) +
                   "; the result is in place but may not survive a crash";
        case ResultFailure::About::Destination:
            break;
    }
    return cli::SystemErrorLine(program, destination, systemError);
}

std::optional<ResultFile> ResultFile::Open(const std::string& path, ResultMode mode,
                                           int& systemError) {
    IgnoreFileSizeSignal();
    BlameDestination();
    if (path.empty()) {
        systemError = ENOENT;
        return std::nullopt;
    }
    auto state = std::make_unique<State>();
    state->shownName = path;
    // The kernel follows the links here, also the ones of /proc/self/fd that name no path.
    struct stat existing {};
    state->targetExisted = stat(path.c_str(), &existing) == 0;
    if (!state->targetExisted) {
        if (errno != ENOENT) {
            systemError = errno;
            return std::nullopt;
        }
        state->appending = mode == ResultMode::Append;
        if (!FollowLinks(path, state->target, systemError) ||
            !OpenTargetFolder(*state, systemError) ||
            !OpenReplacement(*state, existing, systemError)) {
            return std::nullopt;
        }
        return ResultFile(std::move(state));
    }
    if (S_ISDIR(existing.st_mode)) {
        systemError = EISDIR;
        return std::nullopt;
    }
    if (!S_ISREG(existing.st_mode)) {
        // A device or FIFO is what the user asked to write to; a rename would replace it.
        state->kind = Kind::Through;
        const int append = mode == ResultMode::Append ? O_APPEND : 0;
        state->fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | append);
        if (state->fd < 0) {
            systemError = errno;
            return std::nullopt;
        }
        return ResultFile(std::move(state));
    }
    if (!FollowLinks(path, state->target, systemError) || !OpenTargetFolder(*state, systemError)) {
        return std::nullopt;
    }
    // A link of /proc/self/fd to a file that has no name any more leads nowhere.
    struct stat target {};
    if (fstatat(state->folder, state->name.c_str(), &target, 0) != 0 ||
        target.st_dev != existing.st_dev || target.st_ino != existing.st_ino) {
        systemError = ENOENT;
        return std::nullopt;
    }
    if (IsReadOnly(*state, existing)) {
        systemError = EACCES;
        return std::nullopt;
    }
    const bool opened = mode == ResultMode::Append ? OpenAppended(*state, systemError)
                                                   : OpenReplacement(*state, existing, systemError);
    if (!opened) {
        return std::nullopt;
    }
    return ResultFile(std::move(state));
}

ResultFile::ResultFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ResultFile::ResultFile(ResultFile&& other) noexcept = default;

ResultFile& ResultFile::operator=(ResultFile&& other) noexcept {
    if (this != &other) {
        Abandon();
        state_ = std::move(other.state_);
    }
    return *this;
}

ResultFile::~ResultFile() {
    Abandon();
}

int ResultFile::fd() const {
    return state_ ? state_->fd : -1;
}

bool ResultFile::Write(const void* bytes, std::size_t size) {
    return WriteAll(fd(), static_cast<const unsigned char*>(bytes), size, -1);
}

bool ResultFile::Commit(int& systemError) {
    BlameDestination();
    if (!state_ || state_->finished) {
        systemError = EBADF;
        return false;
    }
    bool committed = false;
    switch (state_->kind) {
        case Kind::Replacement:
            committed = CommitReplacement(*state_);
            break;
        case Kind::Staged:
            committed = CopyInWhole(*state_);
            break;
        case Kind::Appended:
            committed = CommitAppended(*state_);
            break;
        case Kind::Through:
            // A device may report a failed write only when it is closed.
            committed = CloseKeepingErrno(state_->fd) == 0;
            break;
    }
    if (!committed) {
        systemError = errno;
        Discard(*state_);
        state_.reset();
        return false;
    }
    state_->finished = true;
    state_.reset();
    return true;
}

void ResultFile::Abandon() {
    if (state_ && !state_->finished) {
        // The bytes of a result that waits in TMPDIR go nowhere else before Commit: a write
        // that found no room there is no fault of the destination.
        if (state_->kind == Kind::Staged && (errno == ENOSPC || errno == EDQUOT)) {
            const int error = errno;
            Blame(ResultFailure::About::TemporaryFolder, state_->stagingFolder);
            errno = error;
        }
        Discard(*state_);
    }
    state_.reset();
}

}  // namespace velmora
