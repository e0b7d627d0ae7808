// Preloaded into a tool by the result file's tests (see ResultShimPath): the faults no file
// system here makes on its own. Each wrapper passes the call on unchanged unless its variable
// is set.
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

int SettingOf(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoi(value) : 0;
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

std::atomic<bool> g_signalSent{false};

void SignalOnFirstPositionedWrite() {
    const int signal = SettingOf("VELMORA_SHIM_SIGNAL_IN_COPY");
    if (signal > 0 && !g_signalSent.exchange(true)) {
        kill(getpid(), signal);
    }
}

}  // namespace

extern "C" {

int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    struct stat status {};
    const int error = SettingOf("VELMORA_SHIM_FOLDER_SYNC_ERROR");
    if (error > 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        errno = error;
        return -1;
    }
    return next(fd);
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    SignalOnFirstPositionedWrite();
    return next(fd, bytes, size, offset);
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t offset) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    SignalOnFirstPositionedWrite();
    return next(fd, bytes, size, offset);
}

}  // extern "C"
