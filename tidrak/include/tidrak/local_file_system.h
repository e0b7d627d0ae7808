// The local (POSIX) file system as the directory picker sees it, and how the dialog and the
// command line name a project directory.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tidrak {

// The project directory a run works on: an empty text stays empty (it names no directory), an
// absolute path stays as typed, a relative one is taken against the given current directory.
// Resolving once at the start means listing and deleting always agree on the base.
std::string ResolveProjectDirectory(const std::string& typed, const std::string& currentDirectory);

// The process's current directory, held whole whatever its length; empty if it cannot be read.
std::string CurrentDirectory();

class LocalFileSystem {
  public:
    // Subdirectories for the directory picker, where a link to a directory counts (as the
    // link's name); nothing when the directory cannot be read: the picker must tell an empty
    // directory from one it cannot enter. (The cleaning run walks by descriptors instead, see
    // tidrak/project_walk.h.)
    std::optional<std::vector<std::string>> ReadSubdirectories(const std::string& directory) const;
};

}  // namespace tidrak
