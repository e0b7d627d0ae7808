// The cleaner's view of the local (POSIX) file system: listing and removal as the cleaning
// run expects them, shared by the command line and the dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tidrak/cleaner.h"

namespace tidrak {

// The project directory a run works on: an empty text stays empty (it names no directory), an
// absolute path stays as typed, a relative one is taken against the given current directory.
// Resolving once at the start means listing and deleting always agree on the base.
std::string ResolveProjectDirectory(const std::string& typed, const std::string& currentDirectory);

// The process's current directory, held whole whatever its length; empty if it cannot be read.
std::string CurrentDirectory();

class LocalFileSystem {
  public:
    // Regular files directly in the directory, hidden ones included; links, sockets, FIFOs and
    // devices never. Ascending by name ignoring ASCII case. Empty when it cannot be read.
    std::vector<std::string> ListFiles(const std::string& directory);

    // Subdirectories directly in the directory, hidden ones included, for the cleaning run: a
    // symbolic link is never one, so a run never leaves the project.
    std::vector<std::string> ListSubdirectories(const std::string& directory) const;

    // Subdirectories for the directory picker, where a link to a directory counts (as the
    // link's name); nothing when the directory cannot be read: the picker must tell an empty
    // directory from one it cannot enter.
    std::optional<std::vector<std::string>> ReadSubdirectories(const std::string& directory) const;

    // Whether RemoveFile would delete the file, by the checks the deletion itself meets: a
    // regular file that is not read-only, in a folder the user may change (write and search
    // permission; in a sticky folder, the user's own file or folder). A file is read-only when
    // its mode has no write bit or the user may not write it; the mode check holds for root too,
    // who may write anything. The dry run lists exactly the files this accepts. The folder's
    // rights are read once for the files of one folder, anew after each listing. `size`, when
    // given, receives the file's size as the check saw it.
    Removal CheckRemoval(const std::string& path, std::uint64_t* size = nullptr) const;

    // Unlinks the file unless CheckRemoval refuses it.
    Removal RemoveFile(const std::string& path, std::uint64_t* size = nullptr) const;

    // The last directory that ListFiles could read: where a later directory browse starts.
    const std::string& LastListedDirectory() const { return lastListedDirectory_; }

  private:
    // What a folder allows for unlinking its files.
    struct FolderRights {
        std::string folder;
        bool mayChange = false;  // write and search permission
        bool sticky = false;
        unsigned owner = 0;
        int errorNumber = 0;  // why it may not be changed
    };
    const FolderRights& RightsOf(const std::string& folder) const;

    std::string lastListedDirectory_;
    mutable std::optional<FolderRights> folderRights_;
};

}  // namespace tidrak
