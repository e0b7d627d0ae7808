// The front command `velmora`: the one program of the collection on the PATH. `velmora TOOL
// [ARGUMENT...]` replaces itself with the tool's program, which lives in a folder of its own
// (libexec/velmora/ beside bin/ in an installed tree), so generic names such as `run` and `info`
// stay off the PATH.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "velmora/command_line.h"

namespace front {

// A tool the front command starts, by its command-line declaration.
struct Tool {
    const velmora::cli::Declaration* declaration;
    // Whether the program takes -h/--help and -V/--version (the shared command-line layer
    // reads its arguments); a program that reads them its own way takes neither.
    bool standardOptions = true;
};

// The options a tool takes, as its help, man page and completion list them.
std::vector<velmora::cli::Option> OptionsOf(const Tool& tool);

// The front command's own command line, for its help, man page and completion.
const velmora::cli::Declaration& CommandLineDeclaration();

// Exit statuses of the front command itself; once a tool runs, its status is the tool's.
enum ExitStatus : int {
    kListed = 0,          // the tool list or the version was printed
    kUsageError = 2,      // no such tool, or an option the front command does not take
    kCannotStart = 126,   // the tool's program is there but could not be started
    kNotInstalled = 127,  // the tool's program is missing
};

// Replaces the process with a program. Returns only when that failed, with the errno value.
class ProgramStarter {
  public:
    virtual ~ProgramStarter() = default;
    virtual int Start(const std::string& path, const std::vector<std::string>& arguments) = 0;
};

// The tool list, one line each: "  NAME  summary", names padded to one column.
void WriteToolList(const std::vector<Tool>& tools, std::ostream& out);

// Runs `velmora` with `arguments` (without its own name). `tools` are the declarations of the
// tools it knows, `programFolder` the folder that holds their programs. A tool is started as
// programFolder/NAME with "velmora NAME" as its argument zero (see cli::NoteArgumentZero) and
// the remaining arguments unchanged. A help or version that cannot be written fails with 1.
int RunFrontCommand(const std::vector<std::string>& arguments, const std::vector<Tool>& tools,
                    const std::string& programFolder, std::ostream& out, std::ostream& err,
                    ProgramStarter& starter);

// The programs' folder for a front command at `executable` (its own path, every link resolved):
// its folder joined with `relativeFolder` ("../libexec/velmora"), without simplifying "..".
// Where the system cannot tell the path (no /proc in a chroot or container), or tells no
// absolute one, the folder the programs were installed into (absolute), never one relative to
// the current folder.
std::string ProgramFolderFor(const std::optional<std::string>& executable,
                             const std::string& relativeFolder, const std::string& installedFolder);

}  // namespace front
