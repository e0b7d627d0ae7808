#include "velmora/testing/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace velmora::testing {

namespace {

// A mount namespace of this process's own, whose mounts the rest of the system never sees.
// System calls only: HideProc runs it between fork and exec.
bool EnterPrivateMountNamespace() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// System calls only: it runs between fork and exec.
bool HideProc() {
    return EnterPrivateMountNamespace() &&
           mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k") == 0;
}

bool BecomeNobody() {
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void BecomeProgram(const std::string& program, std::vector<char*>& argv,
                                const ProgramOptions& options, const std::vector<int>& streams) {
    for (int target = 0; target < 3; ++target) {
        if (streams[static_cast<std::size_t>(target)] < 0 ||
            dup2(streams[static_cast<std::size_t>(target)], target) < 0) {
            _exit(126);
        }
    }
    signal(SIGXFSZ, SIG_DFL);
    // The signal tables end tools by SIGSEGV and SIGABRT too: no core files.
    const struct rlimit noCore {};
    setrlimit(RLIMIT_CORE, &noCore);
    if (options.workingFolder >= 0 && fchdir(options.workingFolder) != 0) {
        _exit(126);
    }
    if (options.fileSizeLimit >= 0) {
        const auto limit = static_cast<rlim_t>(options.fileSizeLimit);
        const struct rlimit bounds { limit, limit };
        if (setrlimit(RLIMIT_FSIZE, &bounds) != 0) {
            _exit(126);
        }
    }
    if (options.withoutProc && !HideProc()) {
        _exit(125);
    }
    if (options.asNobody && !BecomeNobody()) {
        _exit(126);
    }
    if (options.processLimit >= 0) {
        const auto limit = static_cast<rlim_t>(options.processLimit);
        struct rlimit bounds {};
        getrlimit(RLIMIT_NPROC, &bounds);
        bounds.rlim_cur = limit;
        if (setrlimit(RLIMIT_NPROC, &bounds) != 0) {
            _exit(126);
        }
    }
    for (const auto& variable : options.environment) {
        putenv(const_cast<char*>(variable.c_str()));
    }
    for (const auto& variable : options.shim) {
        putenv(const_cast<char*>(variable.c_str()));
    }
    execv(program.c_str(), argv.data());
    _exit(127);
}

}  // namespace

namespace {

// Whether `step` succeeds in a child process, where what it changes stays.
bool SucceedsInAChild(bool (*step)()) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(step() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

}  // namespace

bool CanRunAsNobody() {
    static const bool possible = geteuid() == 0 && SucceedsInAChild(BecomeNobody);
    return possible;
}

bool CanHideProc() {
#if defined(__SANITIZE_ADDRESS__)
    return false;  // the sanitizers' runtime in the built programs reads /proc as they end
#else
    static const bool possible = SucceedsInAChild(HideProc);
    return possible;
#endif
}

std::string BuiltProgram(const std::string& tool) {
    const char* binaryDir = std::getenv("VELMORA_BINARY_DIR");
    if (binaryDir == nullptr) {
        throw std::runtime_error("VELMORA_BINARY_DIR is not set");
    }
    // With the variable at /b, the tool "x" is /b/x/x.
    return std::string(binaryDir) + "/" + tool + "/" + tool;
}

std::string ResultShimPath() {
    return VELMORA_RESULT_SHIM;
}

namespace {

// The shim first, and a sanitizer build told that its runtime need not come first.
std::vector<std::string> ShimVariables(const ProgramOptions& options) {
    if (options.shim.empty()) {
        return {};
    }
    std::vector<std::string> variables{"LD_PRELOAD=" + ResultShimPath()};
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Appended after the caller's own options, so this setting has the last word: "a=1" becomes
    // "ASAN_OPTIONS=a=1:verify_asan_link_order=0".
    variables.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                        ":verify_asan_link_order=0");
    return variables;
}

}  // namespace

ChildProgram::ChildProgram(const std::string& program, const ProgramOptions& givenOptions) {
    // A copy, as the shim's variables are added to it. argv points into this copy and into
    // program, so neither may change before the fork.
    ProgramOptions options = givenOptions;
    const auto shimVariables = ShimVariables(options);
    options.shim.insert(options.shim.end(), shimVariables.begin(), shimVariables.end());
    const std::string& zero = options.argumentZero.empty() ? program : options.argumentZero;
    std::vector<char*> argv{const_cast<char*>(zero.c_str())};
    for (const auto& argument : options.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Opened before the fork: a FIFO as input blocks here until the test opens its other end,
    // so the streams are opened in the child instead when the input is not a plain path.
    const std::vector<int> streams{
        open(options.input.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK),
        open(options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644),
        open(options.error.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    // O_NONBLOCK lets the open of a FIFO return before a writer is there. It is cleared again
    // because the child shares this open file and its reads should wait for data.
    if (streams[0] >= 0) {
        fcntl(streams[0], F_SETFL, 0);
    }
    pid_ = fork();
    if (pid_ == 0) {
        BecomeProgram(program, argv, options, streams);
    }
    // The parent drops its copies; a reading end kept open here would hide from a pipe's writer
    // that the child is gone.
    for (const int stream : streams) {
        if (stream >= 0) {
            close(stream);
        }
    }
    if (pid_ < 0) {
        throw std::runtime_error("cannot start " + program);
    }
}

ChildProgram::~ChildProgram() {
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        // Reaped here rather than by Wait, which throws when waitpid fails: a destructor must not.
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

void ChildProgram::Signal(int signal) const {
    kill(pid_, signal);
}

int ChildProgram::Wait() {
    // A child can be reaped once only, so the status is kept and later calls return it.
    if (status_ >= 0) {
        return status_;
    }
    int raw = 0;
    while (waitpid(pid_, &raw, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    // Death by a signal follows the shell's convention: SIGKILL, 9, gives 137. A program that
    // exits with 137 itself looks the same.
    status_ = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
    return status_;
}

int RunProgram(const std::string& program, const ProgramOptions& options) {
    ChildProgram child(program, options);
    return child.Wait();
}

SmallFileSystem::SmallFileSystem(const std::string& folder, std::size_t bytes) : folder_(folder) {
    if (!EnterPrivateMountNamespace()) {
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
    if (mounted_) {
        // Detaching works even while files on it are still open.
        umount2(folder_.c_str(), MNT_DETACH);
    }
}

bool SmallFileSystem::MakeReadOnly() const {
    return mounted_ &&
           mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

BindMount::BindMount(const std::string& source, const std::string& target) : target_(target) {
    mounted_ = EnterPrivateMountNamespace() &&
               mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

BindMount::~BindMount() {
    if (mounted_) {
        umount2(target_.c_str(), MNT_DETACH);
    }
}

void FillFileSystem(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + path);
    }
    const std::vector<char> block(4096, 'f');
    // Whole blocks first, then single bytes to use up a remainder smaller than 4096.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
}

}  // namespace velmora::testing
