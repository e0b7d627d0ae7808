// A chain of folders below a temporary tree's root whose path is longer than PATH_MAX, for the
// tests of folders no path can be opened at once.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tidrak/fs/folder.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak::testing {

// Made and removed relative to descriptors; the folders and (empty) files given are made at
// the bottom of the chain, in the order given.
class DeepTree {
  public:
    static constexpr int kLevels = 20;

    DeepTree(std::initializer_list<const char*> folders, std::initializer_list<const char*> files) {
        const std::string component(250, 'd');
        int current = open(tree_.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < kLevels; ++level) {
            mkdirat(current, component.c_str(), 0755);
            const int next = openat(current, component.c_str(), O_RDONLY | O_DIRECTORY);
            close(current);
            current = next;
            relative_ += (level == 0 ? "" : "/") + component;
        }
        for (const auto* folder : folders) {
            mkdirat(current, folder, 0755);
        }
        for (const auto* file : files) {
            close(openat(current, file, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
        deepest_ = current;
    }
    ~DeepTree() {
        close(deepest_);
        RemoveAt(Folder::OpenNamed(tree_.root()), std::string(250, 'd'));
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    // From the tree's root to the project, and the folder that holds the project.
    std::string ProjectRelative() const { return relative_ + "/proj"; }
    std::string ProjectPath() const { return tree_.root() + "/" + ProjectRelative(); }
    std::string HolderPath() const { return tree_.root() + "/" + relative_; }
    const velmora::testing::TemporaryFolder& tree() const { return tree_; }
    bool Exists(const std::string& relative) const {
        struct stat status {};
        return fstatat(deepest_, relative.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    }

  private:
    static void RemoveAt(const Folder& parent, const std::string& name) {
        const Folder folder = parent.OpenChild(name);
        for (const auto& entry : folder.ListSubdirectories().value_or(std::vector<std::string>{})) {
            RemoveAt(folder, entry);
        }
        for (const auto& file : folder.ListFiles()) {
            folder.Unlink(file);
        }
        unlinkat(parent.descriptor(), name.c_str(), AT_REMOVEDIR);
    }

    velmora::testing::TemporaryFolder tree_;
    std::string relative_;
    int deepest_ = -1;
};

}  // namespace tidrak::testing
