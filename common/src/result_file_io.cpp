#include "result_file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#include "pending_results.h"
#include "velmora/command_line.h"
#include "velmora/file_extension.h"
#include "velmora/page_aligned_buffer.h"
#include "velmora/result_file.h"
#include "velmora/terminal_text.h"

namespace velmora {

namespace result_io {

namespace {

// Symbolic links followed before a destination is given up as a loop, as the kernel does.
constexpr int kMaximumLinkDepth = 40;
constexpr std::size_t kCopyBlock = std::size_t{1} << 20;
// How long an append waits quietly for a lock before it says so.
constexpr auto kQuietLockWait = std::chrono::seconds(1);
constexpr auto kLockPoll = std::chrono::milliseconds(10);

// The program named in the notice of a wait for a lock; empty: no notice.
std::string g_lockWaitProgram;

// Whether `size` bytes fit in the file from `at` on: the file-size limit and the space on its
// file system, reserved where the file system can (beyond the end, the size unchanged). 0, or
// the reason they do not.
int ReserveSpace(int fd, off_t at, off_t size) {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(at + size) > limit.rlim_cur) {
        return EFBIG;
    }
    if (size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, at, size) == 0) {
        return 0;
    }
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        return errno;
    }
    struct stat status {};
    struct statvfs space {};
    if (fstat(fd, &status) != 0 || fstatvfs(fd, &space) != 0) {
        return errno;
    }
    const auto held = static_cast<unsigned long long>(status.st_blocks) * 512;
    const auto available = static_cast<unsigned long long>(space.f_bavail) * space.f_frsize;
    if (static_cast<unsigned long long>(at) + static_cast<unsigned long long>(size) >
        held + available) {
        return ENOSPC;
    }
    return 0;
}

}  // namespace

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
        target = !link.empty() && link[0] == '/' ? link : FolderOf(target).append("/").append(link);
    }
    systemError = ELOOP;
    return false;
}

std::string NameIn(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

std::string StagingFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

OpenedFile CreateStagingFile(const std::string& base) {
    const int fd = open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        return {fd, 0};
    }
    if (errno != EOPNOTSUPP && errno != EISDIR) {
        return {-1, errno};  // no such folder, not a folder, not writable: no named file either
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = base + "/" + HiddenName();
        pending::PendingChange change;
        const int named = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (named >= 0) {
            unlink(name.c_str());
            return {named, 0};
        }
        if (errno != EEXIST) {
            return {-1, errno};
        }
    }
    return {-1, EEXIST};
}

int WriteAll(int fd, const unsigned char* bytes, std::size_t size, off_t offset) {
    while (size > 0) {
        const auto count = offset < 0 ? write(fd, bytes, size) : pwrite(fd, bytes, size, offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return errno;
        }
        if (count == 0) {
            return EIO;
        }
        bytes += count;
        size -= static_cast<std::size_t>(count);
        if (offset >= 0) {
            offset += count;
        }
    }
    return 0;
}

// Waits for the destination's exclusive lock; a wait of more than a second is announced once
// on standard error, so that the user knows why nothing happens.
int LockExclusively(int fd, const std::string& shownName) {
    const auto quietUntil = std::chrono::steady_clock::now() + kQuietLockWait;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return errno;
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
                    return errno;
                }
            }
            return 0;
        }
        std::this_thread::sleep_for(kLockPoll);
    }
    return 0;
}

// fdatasync leaves out only what reading the data back does not need, such as the times; a
// size that changed is still written. So it is enough for a file whose size is all that changed:
// an existing file appended to or copied into, or a new file that took the mode it was created
// with. The name of a new file is made durable by the rename or link and the folder's sync that
// follow, not by the file's own sync. A replacement that took over an old file's owner and
// permission bits needs fsync, which writes those too.
int SyncData(int fd) {
    return fdatasync(fd) == 0 ? 0 : errno;
}

int CopyIn(int from, int to, off_t at) {
    struct stat result {};
    if (fstat(from, &result) != 0) {
        return errno;
    }
    if (const int error = ReserveSpace(to, at, result.st_size); error != 0) {
        return error;
    }
    pending::CopyInProgress copying;
    PageAlignedBuffer buffer(kCopyBlock);
    for (off_t offset = 0; offset < result.st_size;) {
        const auto count = pread(from, buffer.data(), kCopyBlock, offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return errno;
        }
        if (count == 0) {
            return EIO;  // the result shrank under us
        }
        const int error = WriteAll(to, buffer.data(), static_cast<std::size_t>(count), at + offset);
        if (error != 0) {
            return error;
        }
        offset += count;
    }
    if (ftruncate(to, at + result.st_size) != 0) {
        return errno;
    }
    return SyncData(to);
}

bool RenameRefused(int error) {
    return error == EPERM || error == EACCES || error == EBUSY || error == EXDEV;
}

int CloseDescriptor(int& fd) {
    const int error = fd >= 0 && close(fd) != 0 ? errno : 0;
    fd = -1;
    return error;
}

thread_local ResultFailure t_lastFailure;

void BlameDestination() {
    t_lastFailure = ResultFailure{};
}

void Blame(ResultFailure::About about, const std::string& folder) {
    t_lastFailure = ResultFailure{about, folder};
}

}  // namespace result_io

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void AnnounceLockWaits(std::string program) {
    result_io::g_lockWaitProgram = std::move(program);
}

const ResultFailure& LastResultFailure() {
    return result_io::t_lastFailure;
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

}  // namespace velmora
