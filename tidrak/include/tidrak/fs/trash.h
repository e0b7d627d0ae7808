// The desktop's trash (the freedesktop.org trash, through GIO): where --trash puts the files a
// run selects instead of deleting them, so that the file manager can put them back.
#pragma once

#include <string>

namespace tidrak {

class Trash {
  public:
    virtual ~Trash() = default;
    // Moves the file into the trash. False when it cannot, with the reason; the file is then
    // where it was.
    virtual bool MoveToTrash(const std::string& path, std::string& reason) = 0;
    // Whether MoveToTrash would take the file; changes nothing.
    virtual bool CanTrash(const std::string& path, std::string& reason) = 0;
};

// GIO's trash: a file on the file system of the home directory goes to $XDG_DATA_HOME/Trash
// (files/ and info/), one on another file system to that file system's own trash
// ($topdir/.Trash/$uid or $topdir/.Trash-$uid). A file system that has or takes no trash, the
// system's internal mounts among them, refuses.
class DesktopTrash : public Trash {
  public:
    bool MoveToTrash(const std::string& path, std::string& reason) override;
    bool CanTrash(const std::string& path, std::string& reason) override;
};

}  // namespace tidrak
