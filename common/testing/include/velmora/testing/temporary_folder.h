// What the tools' tests share: a folder under the temporary directory for one test, removed
// with everything in it afterwards, and the small file helpers the tests check results with.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testing {

class TemporaryFolder {
  public:
    // Under `under`, by default the temporary directory (TMPDIR, else /tmp).
    explicit TemporaryFolder(const std::string& under = "");
    // Gives write permission back to whatever a test locked, then removes everything.
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // The folder itself, with no link in its path.
    const std::string& root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    // Each creates what it names together with any missing parent folders and returns its path.
    // Write replaces a file with exactly the bytes given.
    std::string Write(const std::string& relative, std::string_view bytes = {}) const;
    std::string Write(const std::string& relative, std::span<const std::uint8_t> bytes) const;
    std::string MakeFolder(const std::string& relative) const;
    std::string MakeSymlink(const std::string& relative, const std::string& target) const;
    std::string MakeFifo(const std::string& relative) const;

    void SetMode(const std::string& relative, unsigned mode) const;
    bool Exists(const std::string& relative) const;  // without following a link
    // Names in the folder (not ".", ".."), sorted: shows any temporary file left behind.
    std::vector<std::string> Names(const std::string& subfolder = "") const;

  private:
    std::string root_;
};

// Binary, exact bytes; both throw when the file cannot be written or read.
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);  // without following a link
// The permission bits (07777) of the file a path leads to; throws when there is none.
unsigned ModeOf(const std::string& path);
// Root passes every permission check, so tests of a refusal by mode bits skip under it.
bool RunningAsRoot();

}  // namespace velmora::testing
