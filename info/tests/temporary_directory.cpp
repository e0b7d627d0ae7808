/*
 * Ties a uniquely named folder to an object's lifetime: the constructor creates it, Write fills
 * it, and the destructor removes the tree.
 */
#include "temporary_directory.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include <stdlib.h>

namespace info::testing {

TemporaryDirectory::TemporaryDirectory() {
    const auto pattern = (std::filesystem::temp_directory_path() / "info-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable, zero-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = name.data();
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::Write(const std::string& name, const fixtures::Bytes& bytes) const {
    const auto path = path_ + "/" + name;
    if (!fixtures::WriteFile(path, bytes)) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::string TemporaryDirectory::Write(const std::string& name, const std::string& text) const {
    return Write(name, fixtures::Bytes(text.begin(), text.end()));
}

}  // namespace info::testing
