/*
 * Joins a typed path onto a base directory as plain text, resolving no link or dot, and asks the
 * system for the working directory.
 */
#include "tidrak/fs/paths.h"

#include <unistd.h>

#include <cerrno>

namespace tidrak {

std::string ResolveProjectDirectory(const std::string& typed, const std::string& currentDirectory) {
    if (typed.empty() || typed.front() == '/') {
        return typed;
    }
    if (currentDirectory.empty() || currentDirectory.back() == '/') {
        return currentDirectory + typed;
    }
    return currentDirectory + "/" + typed;
}

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            return {};
        }
        // ERANGE means the path outgrew the buffer: 256 bytes, then 512, then 1024.
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

}  // namespace tidrak
