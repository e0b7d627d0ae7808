// The desktop's trash: where --trash puts what a run selects instead of deleting it, so that the
// file manager can put it back. Both modes reach the trash only through this interface; the one
// that runs use is FreedesktopTrash (fs/freedesktop_trash.h), which moves the entry out of the
// folder held open, never by its path.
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
    // Moves the entry `name` of the held folder (a file, or a folder with all it holds) into the
    // trash: the entry that folder holds, whatever its path leads to by now. False when it
    // cannot, with the reason; the entry is then where it was.
    virtual bool MoveToTrash(const TrashEntry& entry, std::string& reason) = 0;
    // Whether MoveToTrash would take the entry; changes nothing.
    virtual bool CanTrash(const TrashEntry& entry, std::string& reason) = 0;
};

}  // namespace tidrak
