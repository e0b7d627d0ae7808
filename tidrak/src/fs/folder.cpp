#include "tidrak/fs/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace tidrak {

namespace {

constexpr int kListable = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entry's type (a DT_ value) without following a link; asks the file system only when the
// listing did not say.
unsigned char TypeOfEntry(int folder, const char* name, unsigned char listed) {
    if (listed != DT_UNKNOWN) {
        return listed;
    }
    struct stat status {};
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return DT_UNKNOWN;
    }
    return static_cast<unsigned char>(IFTODT(status.st_mode));  // a DT_ value, 0 to 14
}

EntryType EntryTypeOf(unsigned char type) {
    switch (type) {
        case DT_REG:
            return EntryType::File;
        case DT_DIR:
            return EntryType::Folder;
        default:
            return EntryType::Other;
    }
}

// Calls visit(name, type) for every entry of the folder but "." and "..", from its start, as
// getdents64 gives them: one call takes as many entries as fit, so a folder costs a few calls,
// with no stream of its own to open and close. 0, or the errno value when the folder cannot be
// read (to the end); the entries read until then have been visited.
template <class Visit>
int ReadEntries(int folder, Visit visit) {
    // A descriptor listed before (a proof, an earlier walk) is read again from its start.
    if (lseek(folder, 0, SEEK_SET) != 0) {
        return errno;
    }
    std::vector<char> buffer(std::size_t{64} * 1024);  // sets only how many calls a folder needs
    for (;;) {
        const long length = syscall(SYS_getdents64, folder, buffer.data(), buffer.size());
        if (length < 0) {
            return errno;
        }
        if (length == 0) {
            return 0;
        }
        for (long offset = 0; offset < length;) {
            // getdents64 writes records in the layout of dirent64, each as long as its name.
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            if (!IsDotOrDotDot(entry->d_name)) {
                visit(entry->d_name, TypeOfEntry(folder, entry->d_name, entry->d_type));
            }
        }
    }
}

bool IsDirectoryThroughLink(int folder, const char* name) {
    struct stat status {};
    return fstatat(folder, name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

// Closes a descriptor of the way without losing why the step after it failed.
void CloseKeepingErrno(int descriptor) {
    const int error = errno;
    close(descriptor);
    errno = error;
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
        CloseKeepingErrno(current);
        current = next;
        if (last) {
            return current;
        }
        start = end;
    }
    if (current >= 0) {  // "/" or "." alone: opened for search only, reopen for listing
        const int listable = openat(current, ".", kListable);
        CloseKeepingErrno(current);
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

Folder Folder::OpenBelow(std::string_view relative) const {
    Folder folder = OpenChild(".");
    while (folder.isOpen() && !relative.empty()) {
        const auto slash = relative.find('/');
        const std::string name(relative.substr(0, slash));
        relative =
            slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        if (!name.empty()) {
            folder = folder.OpenChild(name);
        }
    }
    return folder;
}

std::vector<std::string> Folder::ListFiles() const {
    std::vector<std::string> names;
    // A folder that fails part way gives the names read until then.
    ReadEntries(descriptor_, [&](const char* name, unsigned char type) {
        if (type == DT_REG) {
            names.emplace_back(name);
        }
    });
    SortIgnoringAsciiCase(names);
    return names;
}

std::optional<std::vector<std::string>> Folder::ListSubdirectories(Links links) const {
    if (!isOpen()) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    ReadEntries(descriptor_, [&](const char* name, unsigned char type) {
        if (type == DT_DIR || (links == Links::ToDirectoriesCounted && type == DT_LNK &&
                               IsDirectoryThroughLink(descriptor_, name))) {
            names.emplace_back(name);
        }
    });
    return names;
}

int Folder::ListEntries(std::vector<FolderEntry>& entries) const {
    entries.clear();
    return ReadEntries(descriptor_, [&](const char* name, unsigned char type) {
        entries.push_back({name, EntryTypeOf(type)});
    });
}

int Folder::VisitEntries(
    const std::function<void(std::string_view name, EntryType type)>& visit) const {
    return ReadEntries(
        descriptor_, [&](const char* name, unsigned char type) { visit(name, EntryTypeOf(type)); });
}

Folder Folder::OpenParent() const {
    if (!isOpen()) {
        return Folder(-1, EBADF);
    }
    const int descriptor = openat(descriptor_, "..", kListable);
    return Folder(descriptor, descriptor < 0 ? errno : 0);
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

int Folder::RemoveSubdirectory(const std::string& name) const {
    return unlinkat(descriptor_, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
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

SharedChild OpenSharedChild(const Folder& parent, const std::string& name) {
    Folder folder = parent.OpenChild(name);
    if (!folder.isOpen()) {
        return {nullptr, {}, folder.error()};
    }
    const auto opened = folder.Status();
    if (!opened) {
        return {nullptr, {}, opened.error};
    }
    return {std::make_shared<const Folder>(std::move(folder)), *opened, 0};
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

std::string PathBelow(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

void RaiseDescriptorLimit() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace tidrak
