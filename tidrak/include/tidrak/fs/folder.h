// A folder held open by its descriptor, for walks that must stay inside the folder they listed.
//
// Everything the cleaning run and the walk across a tree of projects do to the file system goes
// through one of these: the folder the user named is opened once (through links, and however
// long its path), each folder below it is opened relative to its parent without following a
// link, and the folder's entries are listed, examined and unlinked relative to its own
// descriptor. A folder renamed, moved or replaced by a link after it was opened therefore keeps
// meaning the folder that was opened: nothing outside it is ever listed, examined or removed
// through it. No function here reads the process's current directory except to open a relative
// path the user named, and none needs a path to fit in PATH_MAX.
//
// A Folder is movable, not copyable; it closes its descriptor when it goes. Opening, examining
// and unlinking may be called from several threads at once; a listing reads through the
// folder's own descriptor (and moves its offset), so the listings of one Folder go one at a
// time.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tidrak {

enum class EntryType { File, Folder, Other };  // Other: a link, a FIFO, a device, a socket

struct FolderEntry {
    std::string name;
    EntryType type;
};

// What one stat call read, or the errno value it failed with.
struct StatusRead {
    struct stat status {};
    int error = 0;  // 0 when `status` was read

    explicit operator bool() const { return error == 0; }
    const struct stat& operator*() const { return status; }
    const struct stat* operator->() const { return &status; }
};

class Folder {
  public:
    // A folder that is not open; error() is EBADF.
    Folder() = default;
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    // Opens the folder the user named, following links on the way as the system does. A relative
    // path is taken against the process's current directory, which need not have a name shorter
    // than PATH_MAX; a path longer than PATH_MAX is opened one component at a time.
    static Folder OpenNamed(const std::string& path);

    // Opens the subdirectory `name` (one component) of this folder, never through a link: a link
    // in its place leaves the result unopened with error() ELOOP or ENOTDIR.
    Folder OpenChild(const std::string& name) const;

    // Opens a chain of subdirectories below this folder ("a/b/target") one name at a time, none
    // through a link; "" opens this folder again. Unopened with the first error on the way.
    Folder OpenBelow(std::string_view relative) const;

    bool isOpen() const { return descriptor_ >= 0; }
    // Why the folder could not be opened (an errno value); 0 when it is open.
    int error() const { return error_; }
    int descriptor() const { return descriptor_; }

    // The regular files directly in the folder, hidden ones included; links, sockets, FIFOs and
    // devices never. Ascending by name ignoring ASCII case. Empty when it cannot be read.
    std::vector<std::string> ListFiles() const;

    // The subdirectories directly in the folder, hidden ones included, in directory order.
    // A link is never one for a walk; the directory picker counts a link to a directory (as the
    // link's name). Nothing when the folder cannot be read.
    enum class Links { Left, ToDirectoriesCounted };
    std::optional<std::vector<std::string>> ListSubdirectories(Links links = Links::Left) const;

    // Every entry of the folder but "." and "..", with its type (a link's own, never its
    // target's), in directory order. 0, or the errno value when it cannot be read to the end.
    int ListEntries(std::vector<FolderEntry>& entries) const;
    // The same one entry at a time, holding no listing: visit(name, type) for each, in directory
    // order, from the folder's start. Entries removed meanwhile may or may not be visited; every
    // other entry is, once.
    int VisitEntries(const std::function<void(std::string_view name, EntryType type)>& visit) const;

    // Opens this folder's parent, "..", as the system has it now; the caller checks that it is
    // the folder it expects (a folder moved meanwhile has another parent).
    Folder OpenParent() const;

    // The status of the entry `name` of the folder, the entry itself and not a link's target
    // (one fstatat), or why it cannot be read.
    StatusRead Examine(const std::string& name) const;

    // Unlinks the file `name` of the folder (one unlinkat); 0 on success, else the errno value.
    int Unlink(const std::string& name) const;

    // Removes the empty subdirectory `name` (one unlinkat); 0 on success, else the errno value.
    int RemoveSubdirectory(const std::string& name) const;

    // The folder's own status (device, inode, mode, owner); EBADF when it is not open.
    StatusRead Status() const;

    // Whether this user may add and remove entries here: write and search permission, as the
    // system would grant them to this process (one faccessat). 0 when it may, else the errno.
    int ChangeError() const;

  private:
    explicit Folder(int descriptor, int error) : descriptor_(descriptor), error_(error) {}

    int descriptor_ = -1;
    int error_ = EBADF;
};

// Whether the status is of the file with that device and inode: the entry found before is the
// one there now.
inline bool IsSameFile(const struct stat& status, dev_t device, ino_t inode) {
    return status.st_dev == device && status.st_ino == inode;
}

// A folder held by several tasks of a walk at once, closed when the last lets go.
using SharedFolder = std::shared_ptr<const Folder>;

// A subdirectory opened to be held by several tasks, and its status.
struct SharedChild {
    SharedFolder folder;  // nothing when it cannot be opened or examined
    struct stat status {};
    int error = 0;  // why there is no folder (an errno value)
};

// The subdirectory `name` of `parent` opened as OpenChild does, and its status, or why not.
SharedChild OpenSharedChild(const Folder& parent, const std::string& name);

// Sorts names in the order Folder::ListFiles gives them: ascending ignoring ASCII case, ties by
// the bytes (velmora::LessIgnoringAsciiCase), several times faster than comparing lowered
// copies made at each comparison.
void SortIgnoringAsciiCase(std::vector<std::string>& names);

// "folder/name", or "name" below the walk's root ("").
std::string PathBelow(const std::string& folder, const std::string& name);

// Raises the soft limit of open descriptors to the hard one: a wide walk keeps one open per
// folder in progress.
void RaiseDescriptorLimit();

}  // namespace tidrak
