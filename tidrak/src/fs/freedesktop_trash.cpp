#include "tidrak/fs/freedesktop_trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "tidrak/fs/mount_point.h"
#include "velmora/result_file.h"
#include "velmora/utf8.h"

namespace tidrak {

struct FreedesktopTrash::OpenTrash {
    Folder root;  // $trash
    Folder files;
    Folder info;
    std::string path;  // $trash, as results name it
};

namespace {

using OpenTrash = FreedesktopTrash::OpenTrash;

constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr const char* kDirectorySizes = "directorysizes";

// ---- Paths and texts

// The path with repeated slashes and "." components taken out; nothing when it is not absolute
// or holds "..", which a .trashinfo may not name.
std::optional<std::string> CleanAbsolute(const std::string& path) {
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    std::string clean;
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view component(path.data() + start, end - start);
        if (component == "..") {
            return std::nullopt;
        }
        if (!component.empty() && component != ".") {
            clean += '/';
            clean += component;
        }
        start = end + 1;
    }
    return clean.empty() ? std::string("/") : clean;
}

// Of a clean absolute path other than "/".
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string Below(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsOneComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Every byte as %XX but the ASCII letters, digits, "-._~" and "/": what any URI decoder reads
// back, whatever bytes the name holds.
std::string PercentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                          byte == '_' || byte == '~' || byte == '/';
        if (kept) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// YYYY-MM-DDThh:mm:ss in local time.
std::string DeletionDate(std::time_t now) {
    struct tm local {};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900) + "-" + TwoDigits(local.tm_mon + 1) + "-" +
           TwoDigits(local.tm_mday) + "T" + TwoDigits(local.tm_hour) + ":" +
           TwoDigits(local.tm_min) + ":" + TwoDigits(local.tm_sec);
}

std::string TrashInfoText(const std::string& recordedPath, std::time_t now) {
    return "[Trash Info]\nPath=" + PercentEncoded(recordedPath) +
           "\nDeletionDate=" + DeletionDate(now) + "\n";
}

// The name the entry gets in the trash at the given attempt: its own, then "name.2", ...,
// shortened (never inside a UTF-8 character) so that the .trashinfo's name fits NAME_MAX.
std::string TrashedName(const std::string& name, unsigned attempt) {
    const std::string suffix = attempt == 1 ? "" : "." + std::to_string(attempt);
    const std::size_t room = NAME_MAX - kInfoSuffix.size() - suffix.size();
    if (name.size() <= room) {
        return name + suffix;
    }
    const std::string_view cut(name.data(), room);
    return std::string(cut.substr(0, velmora::CompleteUtf8Prefix(cut))) + suffix;
}

// ---- Results

TrashResult Refused(int error, std::string reason) {
    return {error, std::move(reason), {}, {}};
}

// "PATH: why", for a folder of a trash that cannot be used.
std::string FolderProblem(const std::string& path, int error) {
    return path + ": " + (error == ENOTDIR ? "not a folder" : std::strerror(error));
}

// The same for the entry `name` of `above` that could not be opened as a folder: a link in its
// place is named as one (opening without following it answers ENOTDIR or ELOOP).
std::string EntryProblem(const Folder& above, const std::string& name, const std::string& path,
                         int error) {
    if (error == ENOTDIR || error == ELOOP) {
        const auto status = above.Examine(name);
        if (status && S_ISLNK(status->st_mode)) {
            return path + ": a link, not a folder";
        }
    }
    return FolderProblem(path, error);
}

// ---- Trash folders

// Whether a trash's folders are made where missing, or only looked at.
enum class Making { Make, Probe };

// One folder of a trash: open, or (probing) missing where the folder above would take it.
struct Step {
    Folder folder;
    bool missing = false;
    int error = 0;
    std::string reason;

    bool usable() const { return error == 0; }
};

Step FailedStep(int error, std::string reason) {
    Step step;
    step.error = error;
    step.reason = std::move(reason);
    return step;
}

Step MissingStep() {
    Step step;
    step.missing = true;
    return step;
}

Step OpenStep(Folder folder) {
    Step step;
    step.folder = std::move(folder);
    return step;
}

// Probing: whether a folder could be made in `above`.
Step MakeableIn(const Folder& above, const std::string& path) {
    const int error = above.ChangeError();
    return error == 0 ? MissingStep() : FailedStep(error, FolderProblem(path, error));
}

// The folder `name` of `above`, opened without following a link and checked to be the user's;
// made with mode 0700 where it is missing (probing: found makeable).
Step OwnFolder(const Step& above, const std::string& name, const std::string& path, Making making,
               uid_t user) {
    if (!above.usable() || above.missing) {
        return above.missing ? MissingStep() : FailedStep(above.error, above.reason);
    }
    Folder folder = above.folder.OpenChild(name);
    if (!folder.isOpen() && folder.error() == ENOENT) {
        if (making == Making::Probe) {
            return MakeableIn(above.folder, path);
        }
        if (mkdirat(above.folder.descriptor(), name.c_str(), 0700) != 0 && errno != EEXIST) {
            return FailedStep(errno, FolderProblem(path, errno));
        }
        folder = above.folder.OpenChild(name);
    }
    if (!folder.isOpen()) {
        return FailedStep(folder.error(), EntryProblem(above.folder, name, path, folder.error()));
    }
    const auto status = folder.Status();
    if (!status) {
        return FailedStep(status.error, FolderProblem(path, status.error));
    }
    if (status->st_uid != user) {
        return FailedStep(EPERM, path + ": belongs to another user");
    }
    return OpenStep(std::move(folder));
}

// The user's own data folder, through links as the user set it; made (0700, with the folders
// above it) where missing.
Step DataHome(const std::string& path, Making making) {
    Folder folder = Folder::OpenNamed(path);
    if (folder.isOpen() || folder.error() != ENOENT || path == "/") {
        return folder.isOpen() ? OpenStep(std::move(folder))
                               : FailedStep(folder.error(), FolderProblem(path, folder.error()));
    }
    Step above = DataHome(ParentOf(path), making);
    if (!above.usable() || above.missing) {
        return above;
    }
    if (making == Making::Probe) {
        return MakeableIn(above.folder, path);
    }
    if (mkdirat(above.folder.descriptor(), LastComponent(path).c_str(), 0700) != 0 &&
        errno != EEXIST) {
        return FailedStep(errno, FolderProblem(path, errno));
    }
    folder = Folder::OpenNamed(path);
    return folder.isOpen() ? OpenStep(std::move(folder))
                           : FailedStep(folder.error(), FolderProblem(path, folder.error()));
}

// The mount of the nearest folder on the way to `path` that exists.
MountRead MountOfNearest(std::string path) {
    for (;;) {
        const MountRead read = MountOfPath(path);
        if (read || read.error != ENOENT || path == "/") {
            return read;
        }
        path = ParentOf(path);
    }
}

struct FoundTrash {
    std::shared_ptr<OpenTrash> trash;  // nothing when probing
    std::string path;                  // $trash
    std::string recordedPath;          // what the .trashinfo names
    int error = 0;
    std::string reason;
};

FoundTrash TrashFailure(int error, std::string reason) {
    FoundTrash found;
    found.error = error;
    found.reason = std::move(reason);
    return found;
}

// files/ and info/ of a trash whose own folder is `root`; the trash, open, when making.
FoundTrash Complete(Step root, const std::string& path, const MountIdentity& entryMount,
                    Making making, uid_t user) {
    Step files = OwnFolder(root, "files", path + "/files", making, user);
    Step info = OwnFolder(root, "info", path + "/info", making, user);
    for (const Step* step : {&files, &info}) {
        if (!step->usable()) {
            return TrashFailure(step->error, step->reason);
        }
    }
    // A trash that is a mount of its own cannot take the entry by a rename.
    const Folder& deepest = !files.missing ? files.folder : root.folder;
    if (deepest.isOpen()) {
        const MountRead mount = MountOf(deepest);
        if (!mount || !SameMount(mount.identity, entryMount)) {
            return TrashFailure(EXDEV, path + ": on another mount than the entry");
        }
    }
    FoundTrash found;
    found.path = path;
    if (making == Making::Make) {
        found.trash = std::make_shared<OpenTrash>(OpenTrash{
            std::move(root.folder), std::move(files.folder), std::move(info.folder), path});
    }
    return found;
}

// The highest folder on the way up from `start` (a clean absolute path) that is on the given
// mount: walked up by path, while the mount of what each leads to stays the same.
std::string TopOfMount(const std::string& start, const MountIdentity& mount) {
    std::string top = start;
    while (top != "/") {
        const std::string up = ParentOf(top);
        const MountRead read = MountOfPath(up);
        if (!read || !SameMount(read.identity, mount)) {
            break;
        }
        top = up;
    }
    return top;
}

// Whether the opened folder is the root of the mount given: on it, with ".." on another mount,
// or ".." itself (the root of the system).
bool IsRootOfMount(const Folder& folder, const MountIdentity& mount) {
    const MountRead self = MountOf(folder);
    const MountRead up = MountOfEntry(folder, "..");
    if (!self || !up || !SameMount(self.identity, mount)) {
        return false;
    }
    const bool sameFolder =
        up.identity.device == self.identity.device && up.identity.inode == self.identity.inode;
    return sameFolder || !SameMount(up.identity, self.identity);
}

// $topdir/.Trash/$uid when $topdir/.Trash is a folder (not a link) with the sticky bit, else
// $topdir/.Trash-$uid.
FoundTrash TopdirTrash(const Folder& top, const std::string& topdir,
                       const MountIdentity& entryMount, Making making, uid_t user) {
    const std::string uid = std::to_string(user);
    const std::string sharedPath = Below(topdir, ".Trash");
    Folder shared = top.OpenChild(".Trash");
    const auto sharedStatus = shared.Status();
    if (shared.isOpen() && sharedStatus && (sharedStatus->st_mode & S_ISVTX) != 0) {
        const std::string path = sharedPath + "/" + uid;
        Step own = OwnFolder(OpenStep(std::move(shared)), uid, path, making, user);
        if (own.usable()) {
            FoundTrash found = Complete(std::move(own), path, entryMount, making, user);
            if (found.error == 0) {
                return found;
            }
        }
    }
    const std::string path = Below(topdir, ".Trash-" + uid);
    Step topStep = OpenStep(top.OpenChild("."));
    return Complete(OwnFolder(topStep, ".Trash-" + uid, path, making, user), path, entryMount,
                    making, user);
}

// ---- Sizes of trashed folders

struct Usage {
    std::uint64_t bytes = 0;
    bool complete = true;
    std::set<std::pair<dev_t, ino_t>> linked;  // files with several names, counted once
};

void AddSaturating(std::uint64_t& total, std::uint64_t more) {
    total = more > UINT64_MAX - total ? UINT64_MAX : total + more;
}

// Adds the blocks of the entry `name` of `folder` and, for a folder on the same device,
// everything below it, as `du -B1 -x` counts them.
void AddUsage(const Folder& folder, const std::string& name, const struct stat& status,
              Usage& usage) {
    if (!S_ISDIR(status.st_mode) && status.st_nlink > 1 &&
        !usage.linked.insert({status.st_dev, status.st_ino}).second) {
        return;
    }
    AddSaturating(usage.bytes, static_cast<std::uint64_t>(status.st_blocks) * 512);
    if (!S_ISDIR(status.st_mode)) {
        return;
    }
    const Folder child = folder.OpenChild(name);
    std::vector<FolderEntry> entries;
    if (!child.isOpen() || child.ListEntries(entries) != 0) {
        usage.complete = false;
        return;
    }
    for (const auto& entry : entries) {
        const auto entryStatus = child.Examine(entry.name);
        if (!entryStatus) {
            usage.complete = false;
        } else if (entryStatus->st_dev == status.st_dev) {
            AddUsage(child, entry.name, *entryStatus, usage);
        }
    }
}

// The whole content of a file of the folder; "" when there is none.
std::optional<std::string> ReadWhole(const Folder& folder, const char* name) {
    const int descriptor = openat(folder.descriptor(), name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
    }
    std::string text;
    std::vector<char> buffer(std::size_t{64} * 1024);
    ssize_t length = 0;
    while ((length = read(descriptor, buffer.data(), buffer.size())) != 0) {
        if (length < 0 && errno != EINTR) {
            close(descriptor);
            return std::nullopt;
        }
        if (length > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(length));
        }
    }
    close(descriptor);
    return text;
}

bool WriteWhole(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The lines of directorysizes but the one of `encodedName`, and a new one for it.
std::string WithSize(const std::string& old, const std::string& encodedName,
                     const std::string& line) {
    std::string text;
    for (std::size_t start = 0; start < old.size();) {
        const std::size_t end = std::min(old.find('\n', start), old.size());
        const std::string_view existing(old.data() + start, end - start);
        const std::size_t second = existing.find(' ', existing.find(' ') + 1);
        const bool same = second != std::string_view::npos &&
                          existing.substr(second + 1) == std::string_view(encodedName);
        if (!existing.empty() && !same) {
            text.append(existing);
            text += '\n';
        }
        start = end + 1;
    }
    return text + line;
}

// Adds the trashed folder's size to the trash's directorysizes: a cache for readers, who size
// a folder themselves where it has no line, so that any failure here leaves it as it was.
void RecordDirectorySize(const OpenTrash& trash, const std::string& trashedName) {
    Usage usage;
    const auto moved = trash.files.Examine(trashedName);
    const auto info = trash.info.Examine(trashedName + std::string(kInfoSuffix));
    if (!moved || !info) {
        return;
    }
    AddUsage(trash.files, trashedName, *moved, usage);
    if (!usage.complete) {
        return;
    }
    const std::string encodedName = PercentEncoded(trashedName);
    const std::string line = std::to_string(usage.bytes) + " " +
                             std::to_string(static_cast<long long>(info->st_mtime)) + " " +
                             encodedName + "\n";
    // A descriptor of its own, so that the lock also keeps out this process's other threads.
    const Folder lock = trash.root.OpenChild(".");
    int locked = -1;
    while (lock.isOpen() && (locked = flock(lock.descriptor(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    const auto old = ReadWhole(trash.root, kDirectorySizes);
    if (locked != 0 || !old) {
        return;
    }
    const std::string temporary = std::string(kDirectorySizes) + "." + std::to_string(getpid());
    const int descriptor = openat(trash.root.descriptor(), temporary.c_str(),
                                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return;
    }
    const bool written = WriteWhole(descriptor, WithSize(*old, encodedName, line));
    if (close(descriptor) != 0 || !written ||
        renameat(trash.root.descriptor(), temporary.c_str(), trash.root.descriptor(),
                 kDirectorySizes) != 0) {
        unlinkat(trash.root.descriptor(), temporary.c_str(), 0);
    }
}

// ---- The entry

struct Entry {
    std::string path;  // clean, absolute
    struct stat parent {};
    struct stat status {};
    MountIdentity mount;  // the parent's
};

// The path with every link resolved, or nothing.
std::optional<std::string> Resolved(const std::string& path) {
    char* const resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    std::string text(resolved);
    std::free(resolved);
    return text;
}

// The path a .trashinfo records for the listed path: the path itself, clean, where it holds no
// "..", else its folder as the system resolves it, since ".." after a link leads elsewhere than
// the text says. Nothing for a path that is not absolute or ends in no name.
std::optional<std::string> RecordablePath(const std::string& listedPath) {
    if (auto clean = CleanAbsolute(listedPath)) {
        return clean;
    }
    const std::size_t slash = listedPath.rfind('/');
    if (listedPath.empty() || listedPath.front() != '/' || slash == std::string::npos) {
        return std::nullopt;
    }
    const std::string name = listedPath.substr(slash + 1);
    const auto folder = Resolved(slash == 0 ? std::string("/") : listedPath.substr(0, slash));
    if (!IsOneComponent(name) || !folder) {
        return std::nullopt;
    }
    return Below(*folder, name);
}

// Whether the path leads to the folder now (same device and inode); a path too long for one
// lookup is opened one component at a time.
bool StillLeadsTo(const std::string& path, const struct stat& folder) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        return S_ISDIR(status.st_mode) && IsSameFile(status, folder.st_dev, folder.st_ino);
    }
    if (errno != ENAMETOOLONG) {
        return false;
    }
    const auto opened = Folder::OpenNamed(path).Status();
    return opened && IsSameFile(*opened, folder.st_dev, folder.st_ino);
}

// The entry, checked: one name, listed at an absolute path ending in it whose folder is still
// the opened one.
std::optional<Entry> Examined(const Folder& parent, const std::string& name,
                              const std::string& listedPath, TrashResult& refusal) {
    const auto recorded = RecordablePath(listedPath);
    if (!IsOneComponent(name) || !recorded || *recorded == "/" ||
        LastComponent(*recorded) != name) {
        refusal = Refused(EINVAL, "not listed at an absolute path ending in its name");
        return std::nullopt;
    }
    Entry entry;
    entry.path = *recorded;
    const auto parentStatus = parent.Status();
    const auto status = parent.Examine(name);
    const MountRead mount = MountOf(parent);
    for (const int error : {parentStatus.error, status.error, mount.error}) {
        if (error != 0) {
            refusal = Refused(error, std::strerror(error));
            return std::nullopt;
        }
    }
    if (!StillLeadsTo(ParentOf(entry.path), *parentStatus)) {
        refusal = Refused(ESTALE, "its folder is no longer at the path it was listed at");
        return std::nullopt;
    }
    entry.parent = *parentStatus;
    entry.status = *status;
    entry.mount = mount.identity;
    return entry;
}

// Whether this process may take the entry out of its folder: the folder writable and, when
// sticky, the entry or the folder the user's; a folder also writable itself, as its ".." entry
// changes.
int RemovalError(const Folder& parent, const std::string& name, const Entry& entry, uid_t user) {
    if (const int error = parent.ChangeError(); error != 0) {
        return error;
    }
    const bool privileged = geteuid() == 0;
    if ((entry.parent.st_mode & S_ISVTX) != 0 && !privileged && entry.status.st_uid != user &&
        entry.parent.st_uid != user) {
        return EPERM;
    }
    if (S_ISDIR(entry.status.st_mode) &&
        faccessat(parent.descriptor(), name.c_str(), W_OK, AT_EACCESS) != 0) {
        return errno;
    }
    return 0;
}

// The trash for the entry: the home trash when the entry is on its mount, else its mount's
// own. `cached` gives a trash opened before and keeps one newly made.
template <class Cache>
FoundTrash LocateTrash(const Entry& entry, const TrashSettings& settings, Making making,
                       Cache&& cached) {
    if (settings.dataHome.empty()) {
        return TrashFailure(ENOENT, "no home folder to keep the trash in");
    }
    const MountRead home = MountOfNearest(settings.dataHome);
    if (home && SameMount(home.identity, entry.mount)) {
        // The home trash records the absolute path as it was listed.
        const std::string path = Below(settings.dataHome, "Trash");
        FoundTrash found = cached(std::make_tuple(false, std::uint64_t{0}, ino_t{0}), [&] {
            const Step data = DataHome(settings.dataHome, making);
            return Complete(OwnFolder(data, "Trash", path, making, settings.user), path,
                            entry.mount, making, settings.user);
        });
        found.recordedPath = entry.path;
        return found;
    }
    // A $topdir trash records the path below $topdir, which is walked up to from the folder's
    // path with its links resolved: a folder listed through a link onto another file system
    // has its top on that one.
    const auto folder = Resolved(ParentOf(entry.path));
    const std::string topdir = folder ? TopOfMount(*folder, entry.mount) : std::string();
    const Folder top = Folder::OpenNamed(topdir);
    if (!folder || !StillLeadsTo(*folder, entry.parent) || !top.isOpen() ||
        !IsRootOfMount(top, entry.mount)) {
        return TrashFailure(ENOENT, "cannot find the top folder of its file system");
    }
    const std::uint64_t mount = entry.mount.hasMountId ? entry.mount.mountId : entry.mount.device;
    const auto topStatus = top.Status();
    if (!topStatus) {
        return TrashFailure(topStatus.error, FolderProblem(topdir, topStatus.error));
    }
    FoundTrash found =
        cached(std::make_tuple(entry.mount.hasMountId, mount, topStatus->st_ino),
               [&] { return TopdirTrash(top, topdir, entry.mount, making, settings.user); });
    const std::string below = Below(*folder, LastComponent(entry.path));
    found.recordedPath = topdir == "/" ? below.substr(1) : below.substr(topdir.size() + 1);
    return found;
}

}  // namespace

TrashSettings TrashSettings::FromEnvironment() {
    TrashSettings settings;
    settings.user = geteuid();
    const char* const dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        settings.dataHome = dataHome;
        return settings;
    }
    std::string home;
    if (const char* const variable = std::getenv("HOME");
        variable != nullptr && variable[0] == '/') {
        home = variable;
    } else {
        std::vector<char> buffer(std::size_t{16} * 1024);
        struct passwd entry {};
        struct passwd* found = nullptr;
        int error = 0;
        while ((error = getpwuid_r(settings.user, &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE) {
            buffer.resize(buffer.size() * 2);
        }
        if (error == 0 && found != nullptr && found->pw_dir[0] == '/') {
            home = found->pw_dir;
        }
    }
    if (!home.empty()) {
        settings.dataHome = (home == "/" ? "" : home) + "/.local/share";
    }
    return settings;
}

FreedesktopTrash::FreedesktopTrash(TrashSettings settings) : settings_(std::move(settings)) {
    if (const auto clean = CleanAbsolute(settings_.dataHome)) {
        settings_.dataHome = *clean;
    } else {
        settings_.dataHome.clear();
    }
}

FreedesktopTrash::~FreedesktopTrash() = default;

TrashResult FreedesktopTrash::Check(const Folder& parent, const std::string& name,
                                    const std::string& listedPath) const {
    TrashResult result;
    const auto entry = Examined(parent, name, listedPath, result);
    if (!entry) {
        return result;
    }
    if (const int error = RemovalError(parent, name, *entry, settings_.user); error != 0) {
        return Refused(error, std::strerror(error));
    }
    const FoundTrash found = LocateTrash(*entry, settings_, Making::Probe,
                                         [](const TrashKey&, auto open) { return open(); });
    if (found.error != 0) {
        return Refused(found.error, "no usable trash: " + found.reason);
    }
    result.trashFolder = found.path;
    return result;
}

TrashResult FreedesktopTrash::Move(const Folder& parent, const std::string& name,
                                   const std::string& listedPath) {
    TrashResult result;
    const auto entry = Examined(parent, name, listedPath, result);
    if (!entry) {
        return result;
    }
    const FoundTrash found =
        LocateTrash(*entry, settings_, Making::Make, [this](const TrashKey& key, auto open) {
            const std::lock_guard<std::mutex> guard(mutex_);
            const auto known = trashes_.find(key);
            FoundTrash made;
            if (known != trashes_.end()) {
                made.trash = known->second;
                made.path = known->second->path;
            } else {
                made = open();
                if (made.trash) {
                    trashes_.emplace(key, made.trash);
                }
            }
            return made;
        });
    if (found.error != 0) {
        return Refused(found.error, "no usable trash: " + found.reason);
    }
    const OpenTrash& trash = *found.trash;
    const std::string info = TrashInfoText(found.recordedPath, std::time(nullptr));
    // A file-size limit must fail the write of the .trashinfo, not kill the run part way.
    velmora::IgnoreFileSizeSignal();
    for (unsigned attempt = 1;; ++attempt) {
        const std::string trashed = TrashedName(name, attempt);
        const std::string infoName = trashed + std::string(kInfoSuffix);
        const int descriptor = openat(trash.info.descriptor(), infoName.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno == EEXIST) {
            continue;
        }
        if (descriptor < 0) {
            return Refused(errno, FolderProblem(trash.path + "/info", errno));
        }
        const bool written = WriteWhole(descriptor, info);
        const int writeError = written || errno == 0 ? EIO : errno;
        if (close(descriptor) != 0 || !written) {
            const int error = written ? errno : writeError;
            unlinkat(trash.info.descriptor(), infoName.c_str(), 0);
            return Refused(error, trash.path + "/info/" + infoName + ": " + std::strerror(error));
        }
        if (beforeRename_ && attempt == 1) {
            beforeRename_();
        }
        int moved = renameat2(parent.descriptor(), name.c_str(), trash.files.descriptor(),
                              trashed.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            // A file system that takes no flags (NFS, CIFS): the name is free when nothing has
            // it, and only this user makes names in its trash.
            struct stat taken {};
            if (fstatat(trash.files.descriptor(), trashed.c_str(), &taken, AT_SYMLINK_NOFOLLOW) ==
                0) {
                errno = EEXIST;
            } else {
                moved = renameat(parent.descriptor(), name.c_str(), trash.files.descriptor(),
                                 trashed.c_str());
            }
        }
        if (moved != 0) {
            const int error = errno;
            unlinkat(trash.info.descriptor(), infoName.c_str(), 0);
            if (error == EEXIST) {
                continue;  // a file in files/ without its .trashinfo: left as it is
            }
            return Refused(error, std::strerror(error));
        }
        const auto movedStatus = trash.files.Examine(trashed);
        if (movedStatus && S_ISDIR(movedStatus->st_mode)) {
            RecordDirectorySize(trash, trashed);
        }
        result.trashFolder = trash.path;
        result.trashedName = trashed;
        return result;
    }
}

bool FreedesktopTrash::MoveToTrash(const TrashEntry& entry, std::string& reason) {
    TrashResult result = Move(entry.folder, entry.name, entry.path);
    reason = std::move(result.reason);
    return static_cast<bool>(result);
}

bool FreedesktopTrash::CanTrash(const TrashEntry& entry, std::string& reason) {
    TrashResult result = Check(entry.folder, entry.name, entry.path);
    reason = std::move(result.reason);
    return static_cast<bool>(result);
}

}  // namespace tidrak
