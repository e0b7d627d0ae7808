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

std::vector<std::string> LocalFileSystem::ListFiles(const std::string& directory) {
    std::vector<std::string> names;
    DirectoryHandle handle(opendir(directory.c_str()));
    if (!handle) {
        return names;
    }
    while (const dirent* entry = readdir(handle.get())) {
        if (EntryType(handle.get(), *entry) == DT_REG) {
            names.emplace_back(entry->d_name);
        }
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return velmora::LessIgnoringAsciiCase(a, b);
    });
    lastListedDirectory_ = directory;
    folderRights_.reset();  // a new listing reads its folder's rights afresh
    return names;
}

namespace {

std::optional<std::vector<std::string>> Subdirectories(const std::string& directory,
                                                       bool linksCount) {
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
            (linksCount && type == DT_LNK && IsDirectoryThroughLink(handle.get(), entry->d_name))) {
            names.emplace_back(entry->d_name);
        }
    }
    return names;
}

}  // namespace

std::vector<std::string> LocalFileSystem::ListSubdirectories(const std::string& directory) const {
    return Subdirectories(directory, false).value_or(std::vector<std::string>{});
}

std::optional<std::vector<std::string>> LocalFileSystem::ReadSubdirectories(
    const std::string& directory) const {
    return Subdirectories(directory, true);
}

// Unlinking changes the folder: it needs write and search permission there, and in a sticky
// folder the file or the folder must be the user's own (root may do either).
const LocalFileSystem::FolderRights& LocalFileSystem::RightsOf(const std::string& folder) const {
    if (folderRights_ && folderRights_->folder == folder) {
        return *folderRights_;
    }
    FolderRights rights;
    rights.folder = folder;
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 ||
        faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        rights.errorNumber = errno;
    } else {
        rights.mayChange = true;
        rights.sticky = (status.st_mode & S_ISVTX) != 0;
        rights.owner = status.st_uid;
    }
    return folderRights_.emplace(std::move(rights));
}

Removal LocalFileSystem::CheckRemoval(const std::string& path, std::uint64_t* size) const {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? Removal::Vanished : Removal::Refused;
    }
    if (!S_ISREG(status.st_mode)) {
        return Removal::Refused;
    }
    if (size != nullptr) {
        *size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    }
    const bool hasWriteBit = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    if (!hasWriteBit || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        return Removal::Refused;
    }
    const FolderRights& folder = RightsOf(velmora::FolderOf(path));
    if (!folder.mayChange) {
        errno = folder.errorNumber;
        return Removal::Refused;
    }
    static const uid_t user = geteuid();
    if (folder.sticky && user != 0 && status.st_uid != user && folder.owner != user) {
        errno = EPERM;  // what unlink answers in a sticky folder
        return Removal::Refused;
    }
    return Removal::Removed;
}

Removal LocalFileSystem::RemoveFile(const std::string& path, std::uint64_t* size) const {
    const Removal check = CheckRemoval(path, size);
    if (check != Removal::Removed || unlink(path.c_str()) == 0) {
        return check;
    }
    return errno == ENOENT ? Removal::Vanished : Removal::Refused;
}

}  // namespace tidrak
