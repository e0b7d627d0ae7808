// A small directory tree under /tmp for one test, removed with everything in it afterwards.
#pragma once

#include <string>

namespace tidrak::testing {

class TemporaryTree {
  public:
    TemporaryTree();
    ~TemporaryTree();
    TemporaryTree(const TemporaryTree&) = delete;
    TemporaryTree& operator=(const TemporaryTree&) = delete;

    const std::string& root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    // Creates the file and any missing parent directories; "dir/" creates a directory.
    void Add(const std::string& relative) const;
    void AddSymlink(const std::string& relative, const std::string& target) const;
    void AddFifo(const std::string& relative) const;
    void SetMode(const std::string& relative, unsigned mode) const;
    bool Exists(const std::string& relative) const;  // without following a link

  private:
    std::string root_;
};

}  // namespace tidrak::testing
