/*
 * Lists a directory as entries that pair a bracketed label with the directory it leads to: the
 * parent, the subdirectories in order, then the roots. List does the reading; ListFirstReadable
 * and Enter both go through it, so a path is resolved before it is shown or becomes the current
 * one. CurrentBrowseRoots gathers the roots from "/", the home directory and the mount table,
 * where volumes are told by the place they are mounted at.
 */
#include "tidrak/picker/directory_browser.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "velmora/file_extension.h"

namespace tidrak {

namespace {

// The mount table writes blanks, tabs, newlines and backslashes in a path as \ooo.
std::string UnescapeMountPath(std::string_view field) {
    std::string path;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        // The length test comes first so that isOctal never reads past the field; a backslash
        // without three octal digits after it is copied as it stands.
        const bool octal = field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) &&
                           isOctal(i + 2) && isOctal(i + 3);
        if (octal) {
            // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
            path.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                             (field[i + 3] - '0')));
            i += 3;
        } else {
            path.push_back(field[i]);
        }
    }
    return path;
}

void AppendRoots(const std::vector<BrowseRoot>& roots, std::vector<BrowseEntry>& entries) {
    for (const auto& root : roots) {
        entries.push_back({"[-" + root.label + "-]", root.directory});
    }
}

std::string ParentOf(const std::string& path) {
    // "/media/disk" gives "/media"; "/media" has its only slash at 0 and gives "/", not an empty
    // string.
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is returned.
    return path.substr(path.rfind('/') + 1);
}

std::string Child(const std::string& directory, const std::string& name) {
    return directory == "/" ? "/" + name : directory + "/" + name;
}

// The path with every link, "." and ".." resolved, as the kernel sees it; empty when it does
// not exist.
std::string ResolvedPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, so it has to go back through
    // free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// The strings of the returned entry point into storage, which the caller must keep alive and
// unchanged while reading them.
std::optional<passwd> PasswordEntry(std::string& storage) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    storage.resize(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null, so
    // both are tested.
    if (getpwuid_r(geteuid(), &entry, storage.data(), storage.size(), &found) != 0 || !found) {
        return std::nullopt;
    }
    return entry;
}

std::string UserName() {
    std::string storage;
    const auto entry = PasswordEntry(storage);
    return entry && entry->pw_name ? std::string(entry->pw_name) : std::string();
}

}  // namespace

// Takes mount points directly below one of the parents, each once and sorted. With user "ann",
// "/media/disk" and "/run/media/ann/disk" qualify, while "/media/ann/disk/sub" lies too deep.
std::vector<std::string> RemovableVolumes(std::string_view mountTable, const std::string& user) {
    std::vector<std::string> parents = {"/media"};
    if (!user.empty()) {
        parents.push_back("/media/" + user);
        parents.push_back("/run/media/" + user);
    }
    std::vector<std::string> volumes;
    std::istringstream lines{std::string(mountTable)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        if (!(fields >> device >> mountPoint)) {
            continue;
        }
        // Unescaped only after the line is split, as a decoded blank would end the field early.
        const auto path = UnescapeMountPath(mountPoint);
        const bool inParent =
            std::find(parents.begin(), parents.end(), ParentOf(path)) != parents.end();
        // "/media/ann" is itself a child of "/media", but as a parent of volumes it is not listed
        // as one.
        if (inParent && std::find(parents.begin(), parents.end(), path) == parents.end() &&
            std::find(volumes.begin(), volumes.end(), path) == volumes.end()) {
            volumes.push_back(path);
        }
    }
    std::sort(volumes.begin(), volumes.end());
    return volumes;
}

std::vector<BrowseRoot> BrowseRoots(const std::string& homeDirectory,
                                    const std::vector<std::string>& volumes) {
    std::vector<BrowseRoot> roots = {{"/", "/"}};
    if (!homeDirectory.empty()) {
        roots.push_back({"~", homeDirectory});
    }
    for (const auto& volume : volumes) {
        roots.push_back({LastComponent(volume), volume});
    }
    return roots;
}

std::vector<BrowseRoot> CurrentBrowseRoots() {
    std::ifstream file("/proc/self/mounts");
    // If the table cannot be opened the text is empty, and the roots simply have no volumes.
    const std::string table{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return BrowseRoots(HomeDirectory(), RemovableVolumes(table, UserName()));
}

std::string HomeDirectory() {
    // An unset, empty or relative HOME falls through to the password entry, held to the same rule;
    // the result is an absolute path or empty.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return home;
    }
    std::string storage;
    const auto entry = PasswordEntry(storage);
    return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? std::string(entry->pw_dir)
                                                             : std::string();
}

bool DirectoryBrowser::List(const std::string& directory) {
    const auto resolved = ResolvedPath(directory);
    if (resolved.empty()) {
        return false;
    }
    auto names = fileSystem_.ReadSubdirectories(resolved);
    if (!names) {
        return false;
    }
    // Hidden directories are left out, as dot directories are on the desktop.
    std::erase_if(*names, [](const std::string& name) { return name.front() == '.'; });
    std::sort(names->begin(), names->end(), [](const std::string& a, const std::string& b) {
        return velmora::LessIgnoringAsciiCase(a, b);
    });

    std::vector<BrowseEntry> entries;
    if (resolved != "/") {
        entries.push_back({"[..]", ParentOf(resolved)});
    }
    for (const auto& name : *names) {
        entries.push_back({"[" + name + "]", Child(resolved, name)});
    }
    AppendRoots(roots_, entries);
    // Replaced only now that nothing can return false any more: a failed List leaves the former
    // directory and its entries in place.
    directory_ = resolved;
    entries_ = std::move(entries);
    return true;
}

bool DirectoryBrowser::ListFirstReadable(const std::vector<std::string>& candidates) {
    for (const auto& candidate : candidates) {
        if (!candidate.empty() && List(candidate)) {
            return true;
        }
    }
    if (List("/")) {
        return true;
    }
    // Not even "/" could be read: the roots alone are offered, and directory_ keeps its former
    // value.
    entries_.clear();
    AppendRoots(roots_, entries_);
    return false;
}

bool DirectoryBrowser::Enter(std::size_t index) {
    if (index >= entries_.size()) {
        return false;
    }
    const auto target = entries_[index].directory;  // a copy: List replaces the entries
    return List(target);
}

}  // namespace tidrak
