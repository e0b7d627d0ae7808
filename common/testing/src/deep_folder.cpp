/*
 * Builds a chain of nested folders below a base and works at its far end through descriptors, so
 * that no call needs a path longer than the system takes. The constructor keeps one open
 * descriptor a level, with the base at the front. Reading, writing and listing are relative to the
 * innermost folder, and the destructor walks the same descriptors back to remove the chain.
 */
#include "velmora/testing/deep_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace velmora::testing {

DeepFolder::DeepFolder(const std::string& base, std::size_t levels) {
    folders_.push_back(open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t level = 0; level < levels; ++level) {
        // A refused level ends the chain early without an error, so a test has to ask deep()
        // whether the length was reached.
        if (mkdirat(folders_.back(), name_.c_str(), 0755) != 0) {
            break;
        }
        folders_.push_back(
            openat(folders_.back(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
}

DeepFolder::~DeepFolder() {
    // Files go first, since AT_REMOVEDIR takes only empty folders; then each level is removed
    // through its parent's descriptor, innermost first. The base at index 0 is closed but stays.
    for (const auto& name : Names()) {
        unlinkat(fd(), name.c_str(), 0);
    }
    for (std::size_t level = folders_.size() - 1; level > 0; --level) {
        close(folders_[level]);
        unlinkat(folders_[level - 1], name_.c_str(), AT_REMOVEDIR);
    }
    close(folders_.front());
}

std::size_t DeepFolder::LevelsBeyondPathMax() {
    // Counts 201 characters a level: with a PATH_MAX of 4096 this gives 20 + 1 = 21 levels, and 21
    // * 201 = 4221 is past the limit.
    return PATH_MAX / 201 + 1;
}

std::size_t DeepFolder::PathLength() const {
    return (folders_.size() - 1) * (name_.size() + 1);
}

bool DeepFolder::deep() const {
    return PathLength() > PATH_MAX;
}

void DeepFolder::Write(const char* name, const std::string& bytes) const {
    const int file = openat(fd(), name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << std::strerror(errno);
    ASSERT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(file);
}

std::string DeepFolder::Read(const char* name) const {
    const int file = openat(fd(), name, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return "(missing)";
    }
    std::string bytes;
    char buffer[4096];
    for (ssize_t count = 0; (count = read(file, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    close(file);
    return bytes;
}

std::vector<std::string> DeepFolder::Names() const {
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, hence the dup. The copy shares its read
    // position with the original, so without the rewind a second listing would start where the
    // first one ended.
    DIR* const listing = fdopendir(dup(fd()));
    if (listing == nullptr) {
        return names;
    }
    rewinddir(listing);
    while (const dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace velmora::testing
