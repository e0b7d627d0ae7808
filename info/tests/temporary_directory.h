// A directory under the system's temporary folder, removed with everything in it at the end
// of the test.
#pragma once

#include <string>

#include "pe_image_writer.h"

namespace info::testing {

class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }
    // Writes a file under the directory and returns its path.
    std::string Write(const std::string& name, const fixtures::Bytes& bytes) const;
    std::string Write(const std::string& name, const std::string& text) const;

  private:
    std::string path_;
};

}  // namespace info::testing
