// The local (POSIX) file system as the directory picker sees it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tidrak {

class LocalFileSystem {
  public:
    // Subdirectories for the directory picker, where a link to a directory counts (as the
    // link's name); nothing when the directory cannot be read: the picker must tell an empty
    // directory from one it cannot enter. (A cleaning run walks by descriptors instead, see
    // tidrak/fs/folder.h.)
    std::optional<std::vector<std::string>> ReadSubdirectories(const std::string& directory) const;
};

}  // namespace tidrak
