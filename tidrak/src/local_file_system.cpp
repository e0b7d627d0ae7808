#include "tidrak/local_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "velmora/file_extension.h"

namespace tidrak {

namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entry's type without following a link; asks the file system only when readdir did not
// say.
unsigned char EntryType(DIR* directory, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) {
        return entry.d_type;
    }
    struct stat status {};
    if (fstatat(dirfd(directory), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return DT_UNKNOWN;
    }
    if (S_ISREG(status.st_mode))
        return DT_REG;
    if (S_ISDIR(status.st_mode))
        return DT_DIR;
    if (S_ISLNK(status.st_mode))
        return DT_LNK;
    return DT_UNKNOWN;
}

bool IsDirectoryThroughLink(DIR* directory, const char* name) {
    struct stat status {};
    return fstatat(dirfd(directory), name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string ResolveProjectDirectory(const std::string& typed, const std::string& currentDirectory) {
    if (typed.empty() || typed.front() == '/') {
        return typed;
    }
    if (currentDirectory.empty() || currentDirectory.back() == '/') {
        return currentDirectory + typed;
    }
    return currentDirectory + "/" + typed;
}

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

namespace {

// Subdirectories and links to directories, for the picker.
std::optional<std::vector<std::string>> Subdirectories(const std::string& directory) {
    DirectoryHandle handle(opendir(directory.c_str()));
    if (!handle) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(handle.get())) {
        if (IsDotOrDotDot(entry->d_name)) {
            continue;
        }
        const auto type = EntryType(handle.get(), *entry);
        if (type == DT_DIR ||
            (type == DT_LNK && IsDirectoryThroughLink(handle.get(), entry->d_name))) {
            names.emplace_back(entry->d_name);
        }
    }
    return names;
}

}  // namespace

std::optional<std::vector<std::string>> LocalFileSystem::ReadSubdirectories(
    const std::string& directory) const {
    return Subdirectories(directory);
}

}  // namespace tidrak
