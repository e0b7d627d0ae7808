/*
 * Builds a throwaway directory under the system's temporary directory and fills it with files,
 * directories, links and FIFOs on request. The constructor creates a unique root, the other
 * methods put it in front of the relative path they are given, and the destructor deletes it with
 * its contents.
 */
#include "temporary_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace tidrak::testing {

namespace fs = std::filesystem;

TemporaryTree::TemporaryTree() {
    std::string pattern = (fs::temp_directory_path() / "tidrak-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = buffer.data();
}

TemporaryTree::~TemporaryTree() {
    std::error_code ignored;
    // Give write permission back so a read-only fixture does not outlive the test.
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Changing permissions follows links, so a link would alter its target, perhaps outside
        // the tree.
        if (!it->is_symlink()) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(root_, ignored);
}

void TemporaryTree::Add(const std::string& relative) const {
    const fs::path path = Path(relative);
    if (relative.back() == '/') {
        fs::create_directories(path);
        return;
    }
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

void TemporaryTree::AddSymlink(const std::string& relative, const std::string& target) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    // The target is stored as given, so a relative one is resolved from the link's own directory.
    fs::create_symlink(target, Path(relative));
}

void TemporaryTree::AddFifo(const std::string& relative) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    if (mkfifo(Path(relative).c_str(), 0644) != 0) {
        throw std::runtime_error("mkfifo failed");
    }
}

void TemporaryTree::SetMode(const std::string& relative, unsigned mode) const {
    chmod(Path(relative).c_str(), mode);
}

bool TemporaryTree::Exists(const std::string& relative) const {
    struct stat status {};
    return lstat(Path(relative).c_str(), &status) == 0;
}

}  // namespace tidrak::testing
