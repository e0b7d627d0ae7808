#include "velmora/testing/interrupted_feed.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>

namespace velmora::testing {

namespace {

// SIGWINCH: ignored by default and left alone by the result files' handlers.
constexpr int kSignal = SIGWINCH;
std::atomic<int> g_caught{0};
struct sigaction g_previous {};

void Caught(int) {
    g_caught.fetch_add(1);
}

// Whether the thread sleeps in read(): syscall number 0 on x86-64 and its state S.
bool BlockedInRead(pid_t thread) {
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    std::ifstream syscall(task + "/syscall");
    std::string number;
    syscall >> number;
    std::ifstream stat(task + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    const char state =
        close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
    return number == std::to_string(SYS_read) && state == 'S';
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t count = write(fd, data, size);
        if (count <= 0) {
            return false;
        }
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

InterruptedFeed::InterruptedFeed(std::string path, std::string bytes)
    : path_(std::move(path)), bytes_(std::move(bytes)), reader_(static_cast<pid_t>(gettid())) {
    struct sigaction action {};
    action.sa_handler = Caught;  // no SA_RESTART: an interrupted read returns EINTR
    sigemptyset(&action.sa_mask);
    sigaction(kSignal, &action, &g_previous);
    feeder_ = std::thread([this] { Feed(); });
}

InterruptedFeed::~InterruptedFeed() {
    Finish();
    sigaction(kSignal, &g_previous, nullptr);
}

bool InterruptedFeed::Finish() {
    if (!finished_) {
        feeder_.join();
        finished_ = true;
    }
    return interrupted_;
}

void InterruptedFeed::Feed() {
    // A reader that gave up closes the FIFO: the write then fails with EPIPE instead of ending
    // the test.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);  // waits for the reader
    if (fd < 0) {
        return;
    }
    const std::size_t half = bytes_.size() / 2;
    if (WriteAll(fd, bytes_.data(), half)) {
        // The reader has taken the first half and waits for more.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int waiting = 1;
        while (std::chrono::steady_clock::now() < deadline &&
               !(ioctl(fd, FIONREAD, &waiting) == 0 && waiting == 0 && BlockedInRead(reader_))) {
            usleep(1000);
        }
        const int before = g_caught.load();
        if (waiting == 0 && syscall(SYS_tgkill, getpid(), reader_, kSignal) == 0) {
            while (g_caught.load() == before && std::chrono::steady_clock::now() < deadline) {
                usleep(1000);
            }
            interrupted_ = g_caught.load() > before;
        }
        WriteAll(fd, bytes_.data() + half, bytes_.size() - half);
    }
    close(fd);
}

}  // namespace velmora::testing
