// What the directory picker lists and where choosing an entry takes it: the parent as [..], each
// visible subdirectory as [name], and the roots that stand in for drives, written [-/-] (the
// file-system root), [-~-] (the home directory) and [-label-] (a mounted removable volume).
// Nothing here knows of widgets; the picker dialog shows entries() and calls Enter().
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tidrak/picker/local_file_system.h"

namespace tidrak {

// A place the picker offers wherever it is, the way drives were offered.
struct BrowseRoot {
    std::string label;      // "/", "~" or the volume's name; shown as [-label-]
    std::string directory;  // absolute
};

// The mount points of removable volumes in a mount table (the text of /proc/self/mounts):
// those directly in /media, /media/<user> or /run/media/<user>, where desktop automounters put
// them. Sorted by path.
std::vector<std::string> RemovableVolumes(std::string_view mountTable, const std::string& user);

// The root, the home directory (when known) and the removable volumes, in that order.
std::vector<BrowseRoot> BrowseRoots(const std::string& homeDirectory,
                                    const std::vector<std::string>& volumes);

// The roots of this machine now: the user's home and what is mounted under /media and
// /run/media for the user.
std::vector<BrowseRoot> CurrentBrowseRoots();

// The user's home directory: $HOME when it is absolute, else the password database's entry;
// empty when neither is known.
std::string HomeDirectory();

struct BrowseEntry {
    std::string text;       // what the list shows
    std::string directory;  // where choosing it goes
};

class DirectoryBrowser {
  public:
    DirectoryBrowser(std::vector<BrowseRoot> roots, const LocalFileSystem& fileSystem)
        : roots_(std::move(roots)), fileSystem_(fileSystem) {}

    // Lists the directory: the parent (absent at /), the subdirectories not starting with a
    // dot in ascending order ignoring ASCII case, then the roots. directory() becomes its full
    // path with links resolved. When it cannot be read, nothing changes and false is returned.
    bool List(const std::string& directory);

    // Lists the first of the candidates that can be read, else "/". When none can be, the list
    // holds the roots alone, directory() stays as it was and false is returned.
    bool ListFirstReadable(const std::vector<std::string>& candidates);

    // Moves to the directory of entries()[index]; false, changing nothing, when it cannot be
    // entered or the index is out of range.
    bool Enter(std::size_t index);

    // The full path of the directory listed; empty before the first successful listing.
    const std::string& directory() const { return directory_; }
    const std::vector<BrowseEntry>& entries() const { return entries_; }

  private:
    std::vector<BrowseRoot> roots_;
    const LocalFileSystem& fileSystem_;
    std::string directory_;
    std::vector<BrowseEntry> entries_;
};

}  // namespace tidrak
