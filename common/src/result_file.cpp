#include "velmora/result_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "pending_results.h"
#include "result_file_io.h"
#include "velmora/command_line.h"
#include "velmora/early_writeback.h"
#include "velmora/file_extension.h"
#include "velmora/terminal_text.h"

namespace velmora {

using pending::PendingChange;
using namespace result_io;

namespace {

enum class Kind {
    Replacement,  // a new file in the destination's folder, renamed over it
    Staged,       // a new file in TMPDIR, copied into the destination at the end
    Through,      // a device or FIFO, written directly
    Appended,     // written at the end, cut back on a failure
};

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
    int failedWrite = 0;  // the errno of a Write that failed: the result is not whole
    std::optional<EarlyWriteback> writeback;  // of what Write wrote, from the first Write on

    // What a signal undoes. Changed only within a PendingChange.
    pending::PendingResult pending;
};

namespace {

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

// Tries hidden names in the destination's folder until one is free; `make` creates the file
// under a name, or fails.
template <typename Make>
bool UnderHiddenName(ResultFile::State& state, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = HiddenName();
        PendingChange change;
        if (make(name)) {
            state.temporaryName = std::move(name);
            state.pending.folder = state.folder;
            state.pending.removeOnSignal = state.temporaryName.c_str();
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

int CopyInWhole(const ResultFile::State& state) {
    const int error = LockExclusively(state.destination, state.shownName);
    return error != 0 ? error : CopyIn(state.fd, state.destination, 0);
}

// So that after a crash the folder holds the new name, not only the new file. A folder the
// user may not read cannot be synced, as before this writer existed; a sync that fails is
// reported, though the result is in place.
int SyncFolder(const ResultFile::State& state) {
    if (!state.folderReadable || fsync(state.folder) == 0) {
        return 0;
    }
    const int error = errno;
    Blame(ResultFailure::About::FolderSync, FolderOf(state.target));
    return error;
}

}  // namespace

ResultFile::State::State() {
    pending::Register(pending);
}

ResultFile::State::~State() {
    pending::Unregister(pending);
    CloseDescriptor(fd);
    CloseDescriptor(destination);
    CloseDescriptor(folder);
}

namespace {

bool OpenAppended(ResultFile::State& state, int& systemError) {
    state.kind = Kind::Appended;
    state.fd = openat(state.folder, state.name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (state.fd < 0) {
        systemError = errno;
        return false;
    }
    if (const int error = LockExclusively(state.fd, state.shownName); error != 0) {
        systemError = error;
        return false;
    }
    struct stat status {};
    if (fstat(state.fd, &status) != 0) {
        systemError = errno;
        return false;
    }
    PendingChange change;
    state.pending.formerLength = status.st_size;
    state.pending.truncateOnSignal = state.fd;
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
    const OpenedFile staging = CreateStagingFile(state.stagingFolder);
    state.fd = staging.fd;
    if (state.fd < 0) {
        systemError = staging.error;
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
    state.pending.removeOnSignal = nullptr;
    state.temporaryName.clear();
}

// An append whose destination another run created meanwhile: the result goes after what that
// run wrote, under the lock, and is cut back again on a failure. 0, or the errno it failed with.
int AppendToCreatedMeanwhile(ResultFile::State& state) {
    state.destination = openat(state.folder, state.name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (state.destination < 0) {
        return errno;
    }
    if (const int error = LockExclusively(state.destination, state.shownName); error != 0) {
        return error;
    }
    struct stat status {};
    if (fstat(state.destination, &status) != 0) {
        return errno;
    }
    if (!S_ISREG(status.st_mode)) {
        return EEXIST;
    }
    {
        PendingChange change;
        state.pending.formerLength = status.st_size;
        state.pending.truncateOnSignal = state.destination;
    }
    const int error = CopyIn(state.fd, state.destination, status.st_size);
    if (error != 0) {
        [[maybe_unused]] const int ignored = ftruncate(state.destination, status.st_size);
    }
    {
        PendingChange change;
        state.pending.truncateOnSignal = -1;
    }
    if (!state.temporaryName.empty()) {
        unlinkat(state.folder, state.temporaryName.c_str(), 0);
        ForgetTemporaryName(state);
    }
    return error;
}

// Only a replacement that took over the old file's owner and bits changed more than its size.
int SyncReplacement(const ResultFile::State& state) {
    if (!state.targetExisted) {
        return SyncData(state.fd);
    }
    return fsync(state.fd) == 0 ? 0 : errno;
}

// 0, or the errno the commit failed with.
int CommitReplacement(ResultFile::State& state) {
    if (const int syncError = SyncReplacement(state); syncError != 0) {
        return syncError;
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
        const int error = errno;
        if (error == EEXIST && state.appending) {
            return AppendToCreatedMeanwhile(state);
        }
        // A named file on a file system without hard links is renamed into place instead.
        if (error != EEXIST && state.unnamed) {
            return error;
        }
    }
    if (state.unnamed && !NameReplacement(state)) {
        return errno;
    }
    if (renameat(state.folder, state.temporaryName.c_str(), state.folder, state.name.c_str()) ==
        0) {
        ForgetTemporaryName(state);
        return SyncFolder(state);
    }
    const int error = errno;
    if (!RenameRefused(error) || !state.targetExisted) {
        return error;
    }
    // A sticky folder, a bind-mounted file: the complete result is copied in instead.
    state.destination = openat(state.folder, state.name.c_str(), O_WRONLY | O_CLOEXEC);
    if (state.destination < 0) {
        return error;
    }
    if (const int copyError = CopyInWhole(state); copyError != 0) {
        return copyError;
    }
    unlinkat(state.folder, state.temporaryName.c_str(), 0);
    ForgetTemporaryName(state);
    return 0;
}

int CommitAppended(ResultFile::State& state) {
    if (const int error = SyncData(state.fd); error != 0) {
        return error;
    }
    PendingChange change;
    state.pending.truncateOnSignal = -1;
    return 0;
}

// The bytes of a result that waits in TMPDIR go nowhere else before Commit: a write that found
// no room there (`writeError`) is no fault of the destination.
void BlameStagingFolderForNoRoom(const ResultFile::State& state, int writeError) {
    if (state.kind == Kind::Staged && (writeError == ENOSPC || writeError == EDQUOT)) {
        Blame(ResultFailure::About::TemporaryFolder, state.stagingFolder);
    }
}

// Undoes an unfinished result: the destination holds what it held before.
void Discard(ResultFile::State& state) {
    const int savedErrno = errno;
    if (state.kind == Kind::Appended && state.fd >= 0) {
        [[maybe_unused]] const int ignored = ftruncate(state.fd, state.pending.formerLength);
    }
    if (!state.temporaryName.empty()) {
        unlinkat(state.folder, state.temporaryName.c_str(), 0);
        ForgetTemporaryName(state);
    }
    {
        PendingChange change;
        state.pending.truncateOnSignal = -1;
    }
    state.finished = true;
    errno = savedErrno;
}

}  // namespace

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
    const int error = WriteAll(fd(), static_cast<const unsigned char*>(bytes), size, -1);
    if (error == 0) {
        // A result waiting in TMPDIR is copied at Commit and gone after it: no disk time for it.
        if (state_ && state_->kind != Kind::Staged) {
            if (!state_->writeback) {
                state_->writeback.emplace(state_->fd);
            }
            state_->writeback->Wrote(size);
        }
        return true;
    }
    if (state_) {
        state_->failedWrite = error;
    }
    return false;
}

int ResultFile::writeError() const {
    return state_ ? state_->failedWrite : EBADF;
}

bool ResultFile::Commit(int& systemError) {
    BlameDestination();
    if (!state_ || state_->finished) {
        systemError = EBADF;
        return false;
    }
    int error = state_->failedWrite;  // a part of the result is no result
    if (error != 0) {
        BlameStagingFolderForNoRoom(*state_, error);
    } else {
        switch (state_->kind) {
            case Kind::Replacement:
                error = CommitReplacement(*state_);
                break;
            case Kind::Staged:
                error = CopyInWhole(*state_);
                break;
            case Kind::Appended:
                error = CommitAppended(*state_);
                break;
            case Kind::Through:
                // A device may report a failed write only when it is closed.
                error = CloseDescriptor(state_->fd);
                break;
        }
    }
    if (error != 0) {
        systemError = error;
        Discard(*state_);
        state_.reset();
        return false;
    }
    state_->finished = true;
    state_.reset();
    return true;
}

void ResultFile::Abandon() {
    Abandon(state_ ? state_->failedWrite : 0);
}

void ResultFile::Abandon(int writeError) {
    if (state_ && !state_->finished) {
        BlameStagingFolderForNoRoom(*state_, writeError);
        Discard(*state_);
    }
    state_.reset();
}

}  // namespace velmora
