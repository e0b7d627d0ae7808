// The desktop's trash: where --trash puts what a run selects instead of deleting it, so that the
// file manager can put it back. Both modes reach the trash only through this interface.
#pragma once

#include <string>

namespace tidrak {

class Folder;

// One entry to move: the folder it was found in, held open, its name there, and the path of the
// entry as the messages name it (the folder's path, "/", the name).
struct TrashEntry {
    const Folder& folder;
    const std::string& name;
    const std::string& path;
};

class Trash {
  public:
    virtual ~Trash() = default;
    // Moves the entry (a file, or a folder with all it holds) into the trash. False when it
    // cannot, with the reason; the entry is then where it was.
    virtual bool MoveToTrash(const TrashEntry& entry, std::string& reason) = 0;
    // Whether MoveToTrash would take the entry; changes nothing.
    virtual bool CanTrash(const TrashEntry& entry, std::string& reason) = 0;
    // Whether the trash moves the entry by its path. A run then checks, just before each move,
    // that the path still leads to the folder the entry was found in; a trash that moves by the
    // folder's descriptor needs no such check.
    virtual bool MovesByPath() const { return true; }
};

// GIO's trash, by path: a file on the file system of the home directory goes to
// $XDG_DATA_HOME/Trash (files/ and info/), one on another file system to that file system's
// own trash ($topdir/.Trash/$uid or $topdir/.Trash-$uid). A file system that has or takes no
// trash, the system's internal mounts among them, refuses.
class DesktopTrash : public Trash {
  public:
    bool MoveToTrash(const TrashEntry& entry, std::string& reason) override;
    bool CanTrash(const TrashEntry& entry, std::string& reason) override;
};

}  // namespace tidrak
