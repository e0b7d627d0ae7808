/*
 * Joins a typed path to the current directory, finds that directory, and reads subdirectories
 * through Folder.
 */
#include "tidrak/local_file_system.h"

#include <unistd.h>

#include <cerrno>

#include "tidrak/folder.h"

namespace tidrak {

std::string ResolveProjectDirectory(const std::string& typed, const std::string& currentDirectory) {
    if (typed.empty() || typed.front() == '/') {
        return typed;
    }
    // A base of "/" gives "/a", not "//a".
    if (currentDirectory.empty() || currentDirectory.back() == '/') {
        return currentDirectory + typed;
    }
    return currentDirectory + "/" + typed;
}

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    // ERANGE means the buffer is too small, so it doubles from 256 to 512 and on; other errors
    // give an empty string.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::optional<std::vector<std::string>> LocalFileSystem::ReadSubdirectories(
    const std::string& directory) const {
    return Folder::OpenNamed(directory).ListSubdirectories(Folder::Links::ToDirectoriesCounted);
}

}  // namespace tidrak
