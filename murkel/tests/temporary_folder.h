// A folder under /tmp for one test, removed with everything in it afterwards, and the small
// file helpers the transform tests need.
#pragma once

#include <string>
#include <vector>

namespace murkel::testing {

class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& root() const { return root_; }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }

    // Names in the folder (not ".", ".."), sorted: shows any temporary file left behind.
    std::vector<std::string> Names(const std::string& subfolder = "") const;

  private:
    std::string root_;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);  // without following a link
unsigned ModeOf(const std::string& path);
bool RunningAsRoot();

// The content with every byte combined with the key byte.
std::string Xored(std::string content, unsigned char keyByte);

}  // namespace murkel::testing
