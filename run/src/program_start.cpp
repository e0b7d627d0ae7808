// Starting a program directly: fork, fork again, change directory, execve. The first child
// leaves at once and is reaped here, so the program belongs to no process of ours. What went
// wrong in the program's process before it became the program travels back through a pipe
// that closes itself on a successful exec.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "run/desktop_opener.h"

extern char** environ;

namespace run {

namespace {

enum class Stage : int { Fork, ChangeDirectory, Execute };

struct ChildFailure {
    Stage stage;
    int error;
};

// Only async-signal-safe calls from here on in a child: the parent may have other threads.
[[noreturn]] void ReportAndExit(int pipe, Stage stage, int error) {
    const ChildFailure failure{stage, error};
    [[maybe_unused]] const auto written = write(pipe, &failure, sizeof failure);
    _exit(127);
}

[[noreturn]] void RunIntermediateChild(int pipe, const char* path, const char* directory,
                                       char* const* argv) {
    const pid_t program = fork();
    if (program < 0) {
        ReportAndExit(pipe, Stage::Fork, errno);
    }
    if (program > 0) {
        _exit(0);
    }
    if (chdir(directory) != 0) {
        ReportAndExit(pipe, Stage::ChangeDirectory, errno);
    }
    signal(SIGPIPE, SIG_DFL);  // the launcher ignores it; the program must not inherit that
    execve(path, argv, environ);
    ReportAndExit(pipe, Stage::Execute, errno);
}

OpenResult ResultForForkError(int error) {
    return error == ENOMEM ? OpenResult::OutOfMemory : OpenResult::OutOfResources;
}

OpenResult ResultForDirectoryError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return OpenResult::AccessDenied;
        case ENOMEM:
            return OpenResult::OutOfMemory;
        default:
            return OpenResult::PathNotFound;
    }
}

OpenResult ResultForExecuteError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return OpenResult::AccessDenied;
        case ENOENT:
            // The file was there a moment ago: what is missing is its interpreter or loader.
            return OpenResult::LibraryNotFound;
        case ETXTBSY:
            return OpenResult::SharingViolation;
        case ENOMEM:
        case E2BIG:
            return OpenResult::OutOfMemory;
        case EAGAIN:
        case EMFILE:
        case ENFILE:
            return OpenResult::OutOfResources;
        case ENOTDIR:
        case ELOOP:
            return OpenResult::PathNotFound;
        case ENAMETOOLONG:
            return OpenResult::FileNotFound;
        default:  // ENOEXEC, EINVAL, ELIBBAD, EISDIR: not a program this system runs
            return OpenResult::BadFormat;
    }
}

OpenResult ResultForFailure(const ChildFailure& failure) {
    switch (failure.stage) {
        case Stage::Fork:
            return ResultForForkError(failure.error);
        case Stage::ChangeDirectory:
            return ResultForDirectoryError(failure.error);
        case Stage::Execute:
            break;
    }
    return ResultForExecuteError(failure.error);
}

void CloseQuietly(int descriptor) {
    if (descriptor >= 0) {
        close(descriptor);
    }
}

}  // namespace

OpenResult StartProgram(const std::string& path, const std::string& workingDirectory) {
    std::array<int, 2> pipe{-1, -1};
    if (pipe2(pipe.data(), O_CLOEXEC) != 0) {
        return ResultForForkError(errno);
    }
    // Everything the children use is prepared before the fork.
    std::string argumentZero = path;
    char* const argv[] = {argumentZero.data(), nullptr};

    const pid_t intermediate = fork();
    if (intermediate < 0) {
        const int error = errno;
        CloseQuietly(pipe[0]);
        CloseQuietly(pipe[1]);
        return ResultForForkError(error);
    }
    if (intermediate == 0) {
        close(pipe[0]);
        RunIntermediateChild(pipe[1], path.c_str(), workingDirectory.c_str(), argv);
    }
    CloseQuietly(pipe[1]);
    while (waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
    }

    ChildFailure failure{};
    ssize_t received = 0;
    do {
        received = read(pipe[0], &failure, sizeof failure);
    } while (received < 0 && errno == EINTR);
    CloseQuietly(pipe[0]);
    if (received == 0) {
        return OpenResult::Launched;  // end of file: the exec closed the pipe
    }
    if (received != static_cast<ssize_t>(sizeof failure)) {
        return OpenResult::OutOfResources;
    }
    return ResultForFailure(failure);
}

}  // namespace run
