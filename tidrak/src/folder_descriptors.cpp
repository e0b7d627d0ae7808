/*
 * Opens folders relative to already open ones, lists their entries with types, and runs tasks on a
 * small set of threads. OpenFolderBelow walks a relative path through OpenFolderAt, so a link at
 * any step stops it, and ListFolder reads through an open descriptor. WorkPool keeps its queue and
 * its count of running tasks under one mutex; Run works until nothing is queued or running, and
 * tasks may call Add while they run.
 */
#include "tidrak/folder_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace tidrak {

namespace {

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

EntryType TypeOf(mode_t mode) {
    if (S_ISREG(mode))
        return EntryType::File;
    if (S_ISDIR(mode))
        return EntryType::Folder;
    return EntryType::Other;
}

// The type getdents gave, or the file system's answer when it gave none.
EntryType EntryTypeOf(int folder, const char* name, unsigned char type) {
    switch (type) {
        case DT_REG:
            return EntryType::File;
        case DT_DIR:
            return EntryType::Folder;
        case DT_UNKNOWN:
            break;
        default:
            return EntryType::Other;
    }
    struct stat status {};
    // A link is examined itself, so it comes out as Other, as does an entry that can't be
    // examined.
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryType::Other;
    }
    return TypeOf(status.st_mode);
}

}  // namespace

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

SharedDescriptor OpenFolderAt(int parent, const std::string& name) {
    // O_NOFOLLOW guards just the last component of a name, so OpenFolderBelow has to open one
    // component at a time.
    const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_shared<const Descriptor>(fd);
}

SharedDescriptor OpenFolderBelow(const SharedDescriptor& root, std::string_view relative) {
    SharedDescriptor folder = root;
    while (!relative.empty()) {
        const auto slash = relative.find('/');
        const std::string name(relative.substr(0, slash));
        relative =
            slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        // Doubled or trailing slashes leave empty names: "a//b/" opens a, then b.
        if (name.empty()) {
            continue;
        }
        folder = OpenFolderAt(folder->fd(), name);
        if (!folder) {
            return nullptr;
        }
    }
    return folder;
}

std::string PathBelow(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// On false, entries may hold the part read before the failure.
bool ListFolder(int folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    // A descriptor listed before (a proof, an earlier walk) is read again from its start.
    if (lseek(folder, 0, SEEK_SET) != 0) {
        return false;
    }
    // One read takes as many entries as fit; the buffer only sets how many calls a folder needs.
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const long length = syscall(SYS_getdents64, folder, buffer.data(), buffer.size());
        if (length < 0) {
            return false;
        }
        if (length == 0) {
            return true;
        }
        for (long offset = 0; offset < length;) {
            // getdents64 writes records in the layout of dirent64, each as long as its name.
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            if (!IsDotOrDotDot(entry->d_name)) {
                entries.push_back(
                    {entry->d_name, EntryTypeOf(folder, entry->d_name, entry->d_type)});
            }
        }
    }
}

struct WorkPool::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::function<void()>> tasks;  // taken from the back: depth first, few open
    // Tasks taken but not finished; while it is above zero an empty queue may still fill up.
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
            // An idle worker can't leave while another task runs, since that task may add more.
            state->changed.wait(lock, [&] { return !state->tasks.empty() || state->running == 0; });
            if (state->tasks.empty()) {
                state->changed.notify_all();  // nothing left and nothing running: all done
                return;
            }
            auto task = std::move(state->tasks.back());
            state->tasks.pop_back();
            state->running++;
            // Add takes the same mutex, so a task run under the lock would deadlock when it added
            // another.
            lock.unlock();
            task();
            lock.lock();
            // Lowered after the task returns, when what it added is already queued; the other way
            // round, a worker could see nothing queued and nothing running and quit too early.
            state->running--;
            if (state->running == 0 && state->tasks.empty()) {
                state->changed.notify_all();
            }
        }
    };
    std::vector<std::thread> others;
    // The calling thread works too: threads_ of 4 starts three others.
    for (unsigned i = 1; i < threads_; ++i) {
        others.emplace_back(work);
    }
    work();
    for (auto& thread : others) {
        thread.join();
    }
}

unsigned WalkThreads() {
    // hardware_concurrency may answer 0, which the clamp turns into 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void RaiseDescriptorLimit() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        // An unprivileged process may raise its soft limit up to the hard one; a refusal is
        // ignored.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace tidrak
