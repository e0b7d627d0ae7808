#include "run/desktop_opener.h"

#include <fcntl.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace run {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

bool IsDirectory(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Why stat could not find the file. A missing file in an existing folder is a missing file;
// with the folder itself missing it is the path that was not found.
OpenResult ResultForMissingFile(int error, const std::string& workingDirectory) {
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

bool StartsLikeAProgram(int descriptor) {
    std::array<char, 4> head{};
    std::size_t filled = 0;
    while (filled < head.size()) {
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
    const bool isScript = filled >= 2 && head[0] == '#' && head[1] == '!';
    return isElf || isScript;
}

// GIO simplifies "." and ".." by the text of a path, which differs from the file system's
// answer when a ".." follows a symbolic link; such a path is handed on as the system resolves
// it.
std::string PathForApplication(const std::string& path) {
    const bool hasParentStep = path.find("/../") != std::string::npos || path.ends_with("/..");
    if (!hasParentStep) {
        return path;
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

OpenResult ResultForSpawnError(int code) {
    switch (code) {
        case G_SPAWN_ERROR_ACCES:
        case G_SPAWN_ERROR_PERM:
            return OpenResult::AccessDenied;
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
    [[maybe_unused]] const int changed = chdir(static_cast<const char*>(directory));
    signal(SIGPIPE, SIG_DFL);  // the launcher ignores it; the application must not inherit that
}

OpenResult OpenWithDefaultApplication(const std::string& path,
                                      const std::string& workingDirectory) {
    GObjectPtr<GFile> file(g_file_new_for_path(PathForApplication(path).c_str()));
    GError* rawError = nullptr;
    GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                 G_FILE_QUERY_INFO_NONE, nullptr, &rawError));
    GErrorPtr error(rawError);
    if (!info) {
        return g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)
                   ? OpenResult::AccessDenied
                   : OpenResult::FileNotFound;
    }
    const char* contentType = g_file_info_get_content_type(info.get());
    if (contentType == nullptr) {
        return OpenResult::NoAssociation;
    }
    GObjectPtr<GAppInfo> application(g_app_info_get_default_for_type(contentType, FALSE));
    if (!application || !G_IS_DESKTOP_APP_INFO(application.get())) {
        return OpenResult::NoAssociation;
    }

    std::unique_ptr<char, GFree> uri(g_file_get_uri(file.get()));
    GList uris{uri.get(), nullptr, nullptr};
    // Not G_SPAWN_DO_NOT_REAP_CHILD: GLib reaps what it starts, no zombie stays behind.
    std::string directory = workingDirectory;
    rawError = nullptr;
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        G_DESKTOP_APP_INFO(application.get()), &uris, nullptr, G_SPAWN_SEARCH_PATH,
        PrepareApplicationProcess, directory.data(), nullptr, nullptr, &rawError);
    error.reset(rawError);
    if (launched) {
        return OpenResult::Launched;
    }
    if (error && error->domain == G_SPAWN_ERROR) {
        return ResultForSpawnError(error->code);
    }
    return OpenResult::NoAssociation;  // the associated application could not be used
}

}  // namespace

bool IsProgram(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        access(path.c_str(), X_OK) != 0) {
        return false;
    }
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return errno == EACCES;  // execute-only: the system decides when it runs it
    }
    const bool startsLikeAProgram = StartsLikeAProgram(descriptor);
    close(descriptor);
    return startsLikeAProgram;
}

OpenResult DesktopOpener::Open(const std::string& path, const std::string& workingDirectory) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return ResultForMissingFile(errno, workingDirectory);
    }
    // The file exists, so its folder does; entering it may still be refused.
    if (access(workingDirectory.c_str(), X_OK) != 0) {
        return errno == EACCES ? OpenResult::AccessDenied : OpenResult::PathNotFound;
    }
    if (IsProgram(path)) {
        return StartProgram(path, workingDirectory);
    }
    if (access(path.c_str(), R_OK) != 0) {
        return errno == EACCES ? OpenResult::AccessDenied : OpenResult::FileNotFound;
    }
    return OpenWithDefaultApplication(path, workingDirectory);
}

void IgnoreBrokenPipe() {
    signal(SIGPIPE, SIG_IGN);
}

std::optional<std::string> CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

}  // namespace run
