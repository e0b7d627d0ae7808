#include "tidrak/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>


namespace tidrak {

namespace {

constexpr int kListable = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

// A stream over the folder's entries from the start, on a descriptor of its own so that the
// folder's stays open when the stream closes.
DirectoryHandle ReadEntries(int descriptor) {
    const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return nullptr;
    }
    DirectoryHandle handle(fdopendir(copy));
    if (!handle) {
        close(copy);
        return nullptr;
    }
    rewinddir(handle.get());  // the copy shares the offset a previous listing left
    return handle;
}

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

// The order of velmora::LessIgnoringAsciiCase (the bytes with ASCII letters lowered, ties by the
// bytes themselves), by comparing each name's lowered copy, made once, instead of lowering both
// names at every comparison: a folder of 100,000 names sorts several times faster.
void SortIgnoringAsciiCase(std::vector<std::string>& names) {
    struct Keyed {
        std::string lowered;
        std::string name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(names.size());
    for (auto& name : names) {
        std::string lowered = name;
        for (char& c : lowered) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        keyed.push_back({std::move(lowered), std::move(name)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int byLowered = a.lowered.compare(b.lowered);
        return byLowered != 0 ? byLowered < 0 : a.name < b.name;
    });
    for (std::size_t index = 0; index < names.size(); ++index) {
        names[index] = std::move(keyed[index].name);
    }
}

// A path too long for one open, taken one component at a time: the components on the way need
// only search permission, as they do for the system's own lookup.
int OpenComponentWise(const std::string& path) {
    int current = open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::size_t start = 0;
    while (current >= 0) {
        start = path.find_first_not_of('/', start);
        if (start == std::string::npos) {
            break;
        }
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        const bool last = path.find_first_not_of('/', end) == std::string::npos;
        const int next =
            openat(current, component.c_str(), last ? kListable : O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        close(current);
        errno = error;
        current = next;
        if (last) {
            return current;
        }
        start = end;
    }
    if (current >= 0) {  // "/" or "." alone: opened for search only, reopen for listing
        const int listable = openat(current, ".", kListable);
        const int error = errno;
        close(current);
        errno = error;
        return listable;
    }
    return current;
}

}  // namespace

Folder::Folder(Folder&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      error_(std::exchange(other.error_, EBADF)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
        error_ = std::exchange(other.error_, EBADF);
    }
    return *this;
}

Folder::~Folder() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

Folder Folder::OpenNamed(const std::string& path) {
    if (path.empty()) {
        return Folder(-1, ENOENT);
    }
    int descriptor = open(path.c_str(), kListable);
    if (descriptor < 0 && errno == ENAMETOOLONG) {
        descriptor = OpenComponentWise(path);
    }
    return Folder(descriptor, descriptor < 0 ? errno : 0);
}

Folder Folder::OpenChild(const std::string& name) const {
    if (!isOpen()) {
        return Folder(-1, EBADF);
    }
    const int descriptor = openat(descriptor_, name.c_str(), kListable | O_NOFOLLOW);
    return Folder(descriptor, descriptor < 0 ? errno : 0);
}

std::vector<std::string> Folder::ListFiles() const {
    std::vector<std::string> names;
    const DirectoryHandle handle = ReadEntries(descriptor_);
    if (!handle) {
        return names;
    }
    while (const dirent* entry = readdir(handle.get())) {
        if (EntryType(handle.get(), *entry) == DT_REG) {
            names.emplace_back(entry->d_name);
        }
    }
    SortIgnoringAsciiCase(names);
    return names;
}

std::optional<std::vector<std::string>> Folder::ListSubdirectories(Links links) const {
    const DirectoryHandle handle = ReadEntries(descriptor_);
    if (!handle) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(handle.get())) {
        if (IsDotOrDotDot(entry->d_name)) {
            continue;
        }
        const auto type = EntryType(handle.get(), *entry);
        if (type == DT_DIR || (links == Links::ToDirectoriesCounted && type == DT_LNK &&
                               IsDirectoryThroughLink(handle.get(), entry->d_name))) {
            names.emplace_back(entry->d_name);
        }
    }
    return names;
}

StatusRead Folder::Examine(const std::string& name) const {
    StatusRead read;
    if (fstatat(descriptor_, name.c_str(), &read.status, AT_SYMLINK_NOFOLLOW) != 0) {
        read.error = errno;
    }
    return read;
}

int Folder::Unlink(const std::string& name) const {
    return unlinkat(descriptor_, name.c_str(), 0) == 0 ? 0 : errno;
}

StatusRead Folder::Status() const {
    StatusRead read;
    if (fstat(descriptor_, &read.status) != 0) {
        read.error = errno;
    }
    return read;
}

int Folder::ChangeError() const {
    return faccessat(descriptor_, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

bool PathLeadsTo(const std::string& path, const struct stat& folder, bool followLast) {
    struct stat status {};
    const int result = followLast ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
    return result == 0 && S_ISDIR(status.st_mode) && status.st_dev == folder.st_dev &&
           status.st_ino == folder.st_ino;
}

}  // namespace tidrak
