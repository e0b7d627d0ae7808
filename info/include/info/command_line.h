// info's command line: prints a file's version information.
//
//   info FILE
//   info --all FILE
//   info --json FILE...
//
// With one argument, which is always a file name (--all and --json included), output goes to
// standard output only and the exit status is always 0, whatever happened: one sentence when
// the file has no version information, nothing when the block cannot be read, otherwise the
// values found under the translation 040904E4 (English, Windows Latin 1) and a closing banner.
// Any other count of arguments prints the syntax line, again with 0.
//
// --all and --json print everything the block holds, as text or as one JSON object; --json
// takes any number of files and prints one object a line, in the order given. They exit 0
// when every file has version information, 1 when one has none or cannot be read (the reason
// on standard error, the other files still printed), and 2 with the usage on standard error
// when --all is not followed by exactly one file or --json by at least one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "info/declaration.h"
#include "info/version_info.h"
#include "velmora/command_line.h"
#include "velmora/tool_program.h"

namespace info {

// Where the command line gets a file's version-information block from; the PE reader by
// default, a stand-in in tests.
class VersionInfoFiles {
  public:
    virtual ~VersionInfoFiles() = default;
    // The two steps the one-argument form takes, as the system's service offers them.
    virtual std::uint32_t SizeOf(const std::string& path, std::uint32_t& handle) const = 0;
    virtual bool Read(const std::string& path, std::uint32_t handle,
                      std::span<std::byte> block) const = 0;
    // The block in one step, with the reason when there is none (--all, --json).
    virtual FileVersionBlock Load(const std::string& path) const = 0;
};

class PeVersionInfoFiles final : public VersionInfoFiles {
  public:
    std::uint32_t SizeOf(const std::string& path, std::uint32_t& handle) const override;
    bool Read(const std::string& path, std::uint32_t handle,
              std::span<std::byte> block) const override;
    FileVersionBlock Load(const std::string& path) const override;
};

inline constexpr int kExitFound = 0;  // also every outcome of the one-argument form
inline constexpr int kExitNoInformation = 1;
inline constexpr int kExitUsage = 2;

// Runs the command line; arguments without the program name. Returns the exit status.
int RunCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   const VersionInfoFiles& files = PeVersionInfoFiles());
// The same on the console's streams.
int RunCommandLine(const std::vector<std::string>& arguments,
                   const velmora::ConsoleStreams& streams);

// The program info: the declaration, the command line on the console's streams, and that
// standard output is a report (the one-file form's status is 0 whatever happens; the reports
// of --all and --json check their own output).
velmora::Tool ProgramTool();

}  // namespace info
