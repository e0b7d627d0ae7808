// A chain of folders made one below the other through descriptors, deeper than PATH_MAX unless
// fewer levels are asked for, since no path reaches the deepest; removed the same way, with the
// files made at its bottom, which std::filesystem cannot.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::testing {

class DeepFolder {
  public:
    // `levels` folders of 200-character names below `base`; by default just enough for the
    // deepest one's path below `base` to be longer than PATH_MAX.
    explicit DeepFolder(const std::string& base, std::size_t levels = LevelsBeyondPathMax());
    ~DeepFolder();
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    static std::size_t LevelsBeyondPathMax();

    // The deepest folder, open.
    int fd() const { return folders_.back(); }
    // The length of its path below `base`.
    std::size_t PathLength() const;
    bool deep() const;

    // Files at the bottom: Write replaces `name` with exactly `bytes`; Read gives "(missing)"
    // for a file that is not there; Names lists the bottom folder's entries, sorted.
    void Write(const char* name, const std::string& bytes) const;
    std::string Read(const char* name) const;
    std::vector<std::string> Names() const;

  private:
    std::string name_ = std::string(200, 'd');
    std::vector<int> folders_;
};

}  // namespace velmora::testing
