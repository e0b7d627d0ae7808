// info's command line: prints eight strings of a file's version information.
//
//   info FILE
//
// Output goes to standard output only and the exit status is always 0, whatever happened:
// the syntax line for a wrong number of arguments, one sentence when the file has no version
// information, nothing when the block cannot be read, otherwise the values found under the
// translation 040904E4 (English, Windows Latin 1) and a closing banner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace info {

// Where the command line gets a file's version-information block from; the PE reader by
// default, a stand-in in tests.
class VersionInfoFiles {
  public:
    virtual ~VersionInfoFiles() = default;
    virtual std::uint32_t SizeOf(const std::string& path, std::uint32_t& handle) const = 0;
    virtual bool Read(const std::string& path, std::uint32_t handle,
                      std::span<std::byte> block) const = 0;
};

class PeVersionInfoFiles final : public VersionInfoFiles {
  public:
    std::uint32_t SizeOf(const std::string& path, std::uint32_t& handle) const override;
    bool Read(const std::string& path, std::uint32_t handle,
              std::span<std::byte> block) const override;
};

// Runs the command line; arguments without the program name. Returns the exit status, 0.
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                   const VersionInfoFiles& files = PeVersionInfoFiles());

}  // namespace info
