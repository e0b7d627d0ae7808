/*
 * Opens a file either by starting it as a program or by handing its URI to the desktop's default
 * application. DesktopOpener::Open first runs CheckBeforeOpening, which stops at the first failing
 * step and keeps its errno; Open turns that pair into an OpenResult, or uses isProgram to choose
 * between StartProgram and OpenWithDefaultApplication. The gio helpers at the end look up the
 * content type and the application. IgnoreBrokenPipe changes the signal setting of the whole
 * process, so PrepareApplicationProcess has to undo it in what is launched.
 */
#include "run/desktop_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gio_support.h"

namespace run {

namespace {

using gio::GCharPtr;
using gio::GErrorPtr;
using gio::GObjectPtr;

// stat follows symbolic links, so a link to a directory counts. Every stat failure, a refused one
// included, reads as "not a directory".
bool IsDirectory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Why stat could not find the file. A missing file in an existing folder is a missing file;
// with the folder itself missing it is the path that was not found.
OpenResult ResultForMissingFile(int error, const std::string& workingDirectory) {
    // A dangling link also arrives here as ENOENT, because stat follows it: in an existing folder
    // it is reported as FileNotFound.
    switch (error) {
        case ENOENT:
            return IsDirectory(workingDirectory) ? OpenResult::FileNotFound
                                                 : OpenResult::PathNotFound;
        case ENOTDIR:
        case ELOOP:
            return OpenResult::PathNotFound;
        case EACCES:
            return OpenResult::AccessDenied;
        case ENOMEM:
            return OpenResult::OutOfMemory;
        default:  // ENAMETOOLONG, EIO: no file the system can reach by this name
            return OpenResult::FileNotFound;
    }
}

// Reads at most four bytes from the descriptor's current position and leaves closing it to the
// caller. End of file or a read error ends the loop, and the decision rests on the bytes gathered
// so far.
bool StartsLikeAProgram(int descriptor) {
    std::array<char, 4> head{};
    std::size_t filled = 0;
    while (filled < head.size()) {
        // One read may deliver fewer bytes than asked for, so each round continues behind the
        // bytes already in head: after 1 byte, the next call asks for 3.
        const ssize_t count = read(descriptor, head.data() + filled, head.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    const bool isElf =
        filled == 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
    // Two bytes are enough here: a file holding just "#!" counts as a script, while an ELF image
    // needs all four.
    const bool isScript = filled >= 2 && head[0] == '#' && head[1] == '!';
    return isElf || isScript;
}

OpenResult ResultForSpawnError(int code) {
    switch (code) {
        case G_SPAWN_ERROR_ACCES:
        case G_SPAWN_ERROR_PERM:
            return OpenResult::AccessDenied;
        // An exec fails this way when the executable is missing, but also when its interpreter or
        // loader is.
        case G_SPAWN_ERROR_NOENT:
            return OpenResult::LibraryNotFound;
        case G_SPAWN_ERROR_TXTBUSY:
            return OpenResult::SharingViolation;
        case G_SPAWN_ERROR_NOMEM:
        case G_SPAWN_ERROR_TOO_BIG:
            return OpenResult::OutOfMemory;
        case G_SPAWN_ERROR_CHDIR:
        case G_SPAWN_ERROR_NOTDIR:
        case G_SPAWN_ERROR_LOOP:
            return OpenResult::PathNotFound;
        case G_SPAWN_ERROR_NOEXEC:
        case G_SPAWN_ERROR_INVAL:
        case G_SPAWN_ERROR_ISDIR:
        case G_SPAWN_ERROR_LIBBAD:
            return OpenResult::BadFormat;
        default:  // fork, read, descriptors, failed
            return OpenResult::OutOfResources;
    }
}

// Runs in the application's process between fork and exec, after GIO's own set-up; only
// async-signal-safe calls. The directory was checked before the launch.
void PrepareApplicationProcess(gpointer directory) {
    // There is no way to report a failure from here; if chdir fails, the application starts in the
    // directory the process already had.
    [[maybe_unused]] const int changed = chdir(static_cast<const char*>(directory));
    signal(SIGPIPE, SIG_DFL);  // the launcher ignores it; the application must not inherit that
}

// The chain is file, content type, default application, launch; a link missing after the query
// ends in NoAssociation.
OpenResult OpenWithDefaultApplication(const std::string& path,
                                      const std::string& workingDirectory) {
    const GObjectPtr<GFile> file = gio::FileForApplication(path);
    GErrorPtr error;
    const GObjectPtr<GFileInfo> info = gio::QueryContentType(file.get(), error);
    if (!info) {
        return g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)
                   ? OpenResult::AccessDenied
                   : OpenResult::FileNotFound;
    }
    const char* contentType = g_file_info_get_content_type(info.get());
    if (contentType == nullptr) {
        return OpenResult::NoAssociation;
    }
    const GObjectPtr<GDesktopAppInfo> application = gio::DefaultApplicationFor(contentType);
    if (!application) {
        return OpenResult::NoAssociation;
    }

    const GCharPtr uri(g_file_get_uri(file.get()));
    // A one-node list on the stack that only borrows the string; uri still owns it, so both must
    // outlive the launch call.
    GList uris{uri.get(), nullptr, nullptr};
    // Not G_SPAWN_DO_NOT_REAP_CHILD: GLib reaps what it starts, no zombie stays behind.
    std::string directory = workingDirectory;
    GError* rawError = nullptr;
    // The set-up function gets its directory as a non-const pointer, hence the writable copy,
    // which must stay alive during this call.
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        application.get(), &uris, nullptr, G_SPAWN_SEARCH_PATH, PrepareApplicationProcess,
        directory.data(), nullptr, nullptr, &rawError);
    // Takes ownership, so the error is freed on every return below.
    error.reset(rawError);
    if (launched) {
        return OpenResult::Launched;
    }
    // Error codes have a meaning only within their domain, so the domain is compared before the
    // code is mapped.
    if (error && error->domain == G_SPAWN_ERROR) {
        return ResultForSpawnError(error->code);
    }
    return OpenResult::NoAssociation;  // the associated application could not be used
}

}  // namespace

// Three conditions must hold: a regular file, execute permission and a recognised beginning. A
// text file with its execute bit set but without "#!" is therefore a document.
bool IsProgram(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        access(path.c_str(), X_OK) != 0) {
        return false;
    }
    // Only regular files get this far, so the open cannot block on a FIFO that has no writer.
    // O_CLOEXEC keeps the descriptor out of anything started meanwhile.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return errno == EACCES;  // execute-only: the system decides when it runs it
    }
    const bool startsLikeAProgram = StartsLikeAProgram(descriptor);
    close(descriptor);
    return startsLikeAProgram;
}

// Each failing branch reads errno at once, before another call can overwrite it. The order decides
// which failure is reported when several apply.
OpeningCheck CheckBeforeOpening(const std::string& path, const std::string& workingDirectory) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return {OpeningCheck::Step::FindFile, errno};
    }
    // The file exists, so its folder does; entering it may still be refused.
    if (access(workingDirectory.c_str(), X_OK) != 0) {
        return {OpeningCheck::Step::EnterFolder, errno};
    }
    // This comes before the read check because a program needs no read permission: an execute-only
    // file passes here.
    if (IsProgram(path)) {
        return {OpeningCheck::Step::None, 0, true};
    }
    if (access(path.c_str(), R_OK) != 0) {
        return {OpeningCheck::Step::ReadDocument, errno};
    }
    return {};
}

OpenResult DesktopOpener::Open(const std::string& path, const std::string& workingDirectory) {
    const OpeningCheck check = CheckBeforeOpening(path, workingDirectory);
    switch (check.failedStep) {
        case OpeningCheck::Step::FindFile:
            return ResultForMissingFile(check.error, workingDirectory);
        case OpeningCheck::Step::EnterFolder:
            // Anything but a refusal, such as a folder that has vanished since, counts as a path
            // that was not found.
            return check.error == EACCES ? OpenResult::AccessDenied : OpenResult::PathNotFound;
        case OpeningCheck::Step::ReadDocument:
            return check.error == EACCES ? OpenResult::AccessDenied : OpenResult::FileNotFound;
        case OpeningCheck::Step::None:
            break;
    }
    return check.isProgram ? StartProgram(path, workingDirectory)
                           : OpenWithDefaultApplication(path, workingDirectory);
}

// With the signal ignored, writing to a closed pipe fails with EPIPE instead of ending the
// process. An ignored signal stays ignored across exec, which is why the launch code restores the
// default.
void IgnoreBrokenPipe() {
    signal(SIGPIPE, SIG_IGN);
}

// Empty when the system cannot name the directory, for example after it was removed.
std::optional<std::string> CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return std::nullopt;
        }
        // ERANGE means the buffer was too small, so its size doubles until the path fits: 4096,
        // 8192 and so on.
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

namespace gio {

std::string ResolvedPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, so it has to be released
    // with free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

GObjectPtr<GFile> FileForApplication(const std::string& path) {
    // If /a/link points to /b/c, then /a/link/../f is /b/f for the system but /a/f by its text. A
    // name such as /a/..b matches neither test and is passed on unchanged.
    const bool hasParentStep = path.find("/../") != std::string::npos || path.ends_with("/..");
    return GObjectPtr<GFile>(
        g_file_new_for_path((hasParentStep ? ResolvedPath(path) : path).c_str()));
}

GObjectPtr<GFileInfo> QueryContentType(GFile* file, GErrorPtr& error) {
    GError* rawError = nullptr;
    GObjectPtr<GFileInfo> info(g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, &rawError));
    error.reset(rawError);
    return info;
}

GObjectPtr<GDesktopAppInfo> DefaultApplicationFor(const char* contentType) {
    // FALSE also accepts applications that do not declare support for URIs.
    GObjectPtr<GAppInfo> application(g_app_info_get_default_for_type(contentType, FALSE));
    if (!application || !G_IS_DESKTOP_APP_INFO(application.get())) {
        return nullptr;
    }
    // release hands the single reference to the new pointer; keeping it in both would unref the
    // object twice.
    return GObjectPtr<GDesktopAppInfo>(G_DESKTOP_APP_INFO(application.release()));
}

}  // namespace gio

}  // namespace run
