/*
 * Gives a test its own folder under /tmp, with helpers to write, read and inspect files in it. The
 * constructor creates the folder, Path and Names work relative to it, and the destructor removes
 * it with its content. Setup problems throw, so a test stops there and does not go on with wrong
 * files.
 */
#include "temporary_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace murkel::testing {

TemporaryFolder::TemporaryFolder() {
    // mkdtemp overwrites the six X with a unique suffix, so it needs a writable buffer, and
    // pattern holds the real path afterwards.
    std::string pattern = "/tmp/murkel-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    root_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // A destructor must not throw, so the cleanup collects its errors here and carries on.
    std::error_code ignored;
    // Folders a test made read-only must be writable again before their files can go.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // is_directory follows links, and so would the permissions call, which could change a
        // folder elsewhere; links are therefore left out.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> TemporaryFolder::Names(const std::string& subfolder) const {
    std::vector<std::string> names;
    const auto folder = subfolder.empty() ? root_ : Path(subfolder);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) {
    struct stat status {};
    // lstat examines the link itself, so a dangling link counts as existing.
    return ::lstat(path.c_str(), &status) == 0;
}

unsigned ModeOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        throw std::runtime_error("cannot stat " + path);
    }
    // Drops the file type bits: 0100640 becomes 0640.
    return status.st_mode & 07777;
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

std::string Xored(std::string content, unsigned char keyByte) {
    // Changes the by-value copy, not the caller's string. 0x41 with key byte 0x5A becomes 0x1B,
    // and a second pass restores it.
    for (auto& character : content) {
        character = static_cast<char>(static_cast<unsigned char>(character) ^ keyByte);
    }
    return content;
}

}  // namespace murkel::testing
