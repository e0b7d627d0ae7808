/*
 * Serves ReadSubdirectories by opening the named directory as a Folder for that one call.
 */
#include "tidrak/picker/local_file_system.h"

#include "tidrak/fs/folder.h"

namespace tidrak {

std::optional<std::vector<std::string>> LocalFileSystem::ReadSubdirectories(
    const std::string& directory) const {
    return Folder::OpenNamed(directory).ListSubdirectories(Folder::Links::ToDirectoriesCounted);
}

}  // namespace tidrak
