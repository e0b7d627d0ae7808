// The desktop's trash as the freedesktop.org Trash specification 1.0 lays it out, moved into by
// descriptor: an entry (a file or a whole folder) of an opened folder goes into the trash by one
// renameat from that folder's descriptor into the trash's files/ folder, so what moves is the
// entry that was listed, whatever its path leads to by then. The file manager restores it from
// the .trashinfo written beside it.
//
// Which trash: the home trash, $XDG_DATA_HOME/Trash (~/.local/share/Trash by default), for an
// entry on the same mount as that folder; otherwise the trash at the top of the entry's own
// mount ($topdir): $topdir/.Trash/$uid where $topdir/.Trash is a folder, not a link, with the
// sticky bit set; else $topdir/.Trash-$uid. $topdir is found by walking up the entry's listed
// path while the mount stays the same (its mount ID; the device where the kernel gives none),
// and checked, by descriptor, to be the root of the entry's mount. Every folder of a trash is
// opened relative to the one above it without following a link, must belong to the user, and
// is made with mode 0700 where it is missing. A mount where none of these can be used refuses,
// and the entry stays where it was.
//
// One move: the listed path is checked to still lead to the opened folder (one component at a
// time where it is longer than PATH_MAX); a .trashinfo is made in info/ with O_EXCL under a name
// that nothing in the trash has (the entry's own name, then "name.2", "name.3", ..., shortened
// to fit the system's name limit), holding the listed path percent-encoded (absolute in the
// home trash, relative to $topdir in a $topdir trash) and the local time; then the entry is
// renamed into files/ under that name, never over anything there. A rename that fails removes
// the .trashinfo. A folder's size (its blocks, as `du -B1` counts them) is then added to the
// trash's directorysizes file, which is rewritten whole through a temporary file and a rename,
// under a lock of the trash folder, so that a reader sees the old file or the new one.
//
// What it does not do: list, restore or empty a trash; copy an entry to a trash on another
// mount (the rename is the move); make the .trashinfo durable with fsync (a crash may leave a
// .trashinfo without its entry, which file managers list as broken and the specification allows
// them to remove). Safe to use from several threads at once; the trashes it opened are kept open
// while it lives.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "tidrak/fs/folder.h"
#include "tidrak/fs/trash.h"

namespace tidrak {

struct TrashResult {
    int error = 0;            // 0: moved (for a check: would be); else the errno of what failed
    std::string reason;       // why not, in words for the user, without the entry's own path
    std::string trashFolder;  // the trash used: ".../Trash", "$topdir/.Trash-1000", ...
    std::string trashedName;  // the entry's name in files/ (in info/ with ".trashinfo")

    explicit operator bool() const { return error == 0; }
};

struct TrashSettings {
    std::string dataHome;  // $XDG_DATA_HOME when set and absolute, else $HOME/.local/share
    uid_t user = 0;        // whose trash: .Trash/$uid, .Trash-$uid, the owner every folder needs

    // The settings of this process: its environment (or its password entry, without $HOME)
    // and its effective user.
    static TrashSettings FromEnvironment();
};

// The trash both runs use: MoveToTrash and CanTrash are Move and Check, the reason in words.
class FreedesktopTrash : public Trash {
  public:
    explicit FreedesktopTrash(TrashSettings settings = TrashSettings::FromEnvironment());
    ~FreedesktopTrash() override;
    FreedesktopTrash(const FreedesktopTrash&) = delete;
    FreedesktopTrash& operator=(const FreedesktopTrash&) = delete;

    // Moves the entry `name` (one component) of `parent` into the trash. `listedPath` is the
    // absolute path it was listed at, ending in `name`; the .trashinfo names it (with its
    // folder resolved by the system where it holds ".."). A file-size limit fails the write of
    // the .trashinfo instead of killing the process (SIGXFSZ is ignored).
    TrashResult Move(const Folder& parent, const std::string& name, const std::string& listedPath);

    // Whether Move would take the entry now, as far as permissions and the trash's folders
    // tell; makes and changes nothing.
    TrashResult Check(const Folder& parent, const std::string& name,
                      const std::string& listedPath) const;

    bool MoveToTrash(const TrashEntry& entry, std::string& reason) override;
    bool CanTrash(const TrashEntry& entry, std::string& reason) override;

    // Called by Move after the .trashinfo is written, just before the rename: lets a test
    // change the tree at the last moment.
    void SetBeforeRenameForTesting(std::function<void()> hook) { beforeRename_ = std::move(hook); }

    struct OpenTrash;  // a trash's folders, open

  private:
    // A mount (its ID or device) and the inode of its top folder.
    using TrashKey = std::tuple<bool, std::uint64_t, ino_t>;

    TrashSettings settings_;
    std::function<void()> beforeRename_;
    std::mutex mutex_;  // guards trashes_
    std::map<TrashKey, std::shared_ptr<OpenTrash>> trashes_;
};

}  // namespace tidrak
