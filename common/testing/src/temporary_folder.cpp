/*
 * Gives a test a directory of its own, made by the constructor and removed with its contents by
 * the destructor. The methods that create something turn a relative name into a path under that
 * root, make the parent folders and return the full path, ready to pass to the code under test.
 * Set-up errors throw, so a test does not go on with half its files; the clean-up ignores errors,
 * since a destructor must not throw. The free functions take full paths, and the methods build on
 * them.
 */
#include "velmora/testing/temporary_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmora::testing {

namespace fs = std::filesystem;

namespace {

void MakeParentFolders(const std::string& path) {
    // Folders that already exist are no error; a failure to create one throws.
    fs::create_directories(fs::path(path).parent_path());
}

void AddOwnerPermissions(const fs::path& path) {
    std::error_code ignored;
    // Adding keeps the bits already set. This call would follow a link, so the destructor tests
    // for one first.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string and afterwards
    // holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    // Tests compare paths the code under test resolved; a linked temporary directory would
    // make them differ.
    root_ = fs::canonical(pattern).string();
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // Each entry is opened up before the walk enters it, so a folder a test locked is walked and
    // emptied too; links are left alone, or their targets outside would change.
    AddOwnerPermissions(root_);
    // An error in increment turns the iterator into the end one, which ends the walk; the removal
    // below still runs.
    for (auto it = fs::recursive_directory_iterator(root_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (!it->is_symlink(ignored)) {
            AddOwnerPermissions(it->path());
        }
    }
    fs::remove_all(root_, ignored);
}

std::string TemporaryFolder::Write(const std::string& relative, std::string_view bytes) const {
    auto path = Path(relative);
    MakeParentFolders(path);
    WriteFile(path, bytes);
    return path;
}

std::string TemporaryFolder::Write(const std::string& relative,
                                   std::span<const std::uint8_t> bytes) const {
    return Write(relative,
                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TemporaryFolder::MakeFolder(const std::string& relative) const {
    auto path = Path(relative);
    fs::create_directories(path);
    return path;
}

std::string TemporaryFolder::MakeSymlink(const std::string& relative,
                                         const std::string& target) const {
    auto path = Path(relative);
    MakeParentFolders(path);
    // The target is stored as given and need not exist; a relative one is resolved from the link's
    // own folder.
    fs::create_symlink(target, path);
    return path;
}

std::string TemporaryFolder::MakeFifo(const std::string& relative) const {
    auto path = Path(relative);
    MakeParentFolders(path);
    if (::mkfifo(path.c_str(), 0644) != 0) {
        throw std::runtime_error("cannot create the FIFO " + path);
    }
    return path;
}

void TemporaryFolder::SetMode(const std::string& relative, unsigned mode) const {
    auto path = Path(relative);
    if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0) {
        throw std::runtime_error("cannot change the mode of " + path);
    }
}

bool TemporaryFolder::Exists(const std::string& relative) const {
    // The qualification is needed: inside the class the plain name finds this member, which would
    // call itself without end.
    return testing::Exists(Path(relative));
}

std::vector<std::string> TemporaryFolder::Names(const std::string& subfolder) const {
    std::vector<std::string> names;
    const auto folder = subfolder.empty() ? root_ : Path(subfolder);
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting lets a test compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails that late still shows in the check below.
    file.close();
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
    // lstat does not follow links, so a link whose target is gone still exists here.
    return ::lstat(path.c_str(), &status) == 0;
}

unsigned ModeOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        throw std::runtime_error("cannot stat " + path);
    }
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes 0644.
    return status.st_mode & 07777;
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

}  // namespace velmora::testing
