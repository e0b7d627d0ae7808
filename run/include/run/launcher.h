// The launcher's logic: which file a request names, the directory it is started in, and the one
// sentence that tells the user how opening it went. Opening itself belongs to an Opener, so the
// logic never touches the file system or starts anything on its own.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace run {

// How an open request ended. The numbers are the launcher's result codes: every value above 32
// means something was started, 32 or less names the reason nothing was.
enum class OpenResult : std::uint32_t {
    OutOfResources = 0,     // the system could not create a process (limits, descriptors)
    FileNotFound = 2,       // no file has this name
    PathNotFound = 3,       // the folder the name lies in does not exist
    AccessDenied = 5,       // the user may not open the file or enter its folder
    OutOfMemory = 8,        // memory ran out while starting
    BadFormat = 11,         // a program this system cannot run (an image for another machine)
    SharingViolation = 26,  // the program is being written to and cannot be run now
    NoAssociation = 31,     // no application is associated with the file's type
    LibraryNotFound =
        32,  // a file the program needs to run (its interpreter, its loader) is missing
    Launched = 33,
};

// The sentence for a result code, without a line end. Codes the table does not list, and every
// code above 32, are reported as a successful launch.
std::string_view MessageFor(std::uint32_t code);
inline std::string_view MessageFor(OpenResult result) {
    return MessageFor(static_cast<std::uint32_t>(result));
}

// Opens one file. Both paths are absolute: the file as it is to be opened (a program is started
// by it, a document application receives it), and the directory to start in.
class Opener {
  public:
    virtual ~Opener() = default;
    virtual OpenResult Open(const std::string& path, const std::string& workingDirectory) = 0;
};

// The working directory for a name: its directory part (everything before the last '/'), the
// root for a name whose only '/' is its first character, and currentDirectory for a name that
// holds no '/'. A relative directory part stays relative.
std::string WorkingDirectoryFor(std::string_view name, std::string_view currentDirectory);

// The name taken against currentDirectory; an absolute name is returned unchanged. Nothing is
// simplified: "." and ".." stay for the file system to resolve.
std::string AbsolutePath(std::string_view name, std::string_view currentDirectory);

// Resolves the name and hands it to the opener. A name that cannot name any file (empty, or
// holding a NUL byte that the system would cut it at) is not found without asking the opener;
// a relative name is not found either when the current directory is unknown.
OpenResult Launch(const std::string& name, Opener& opener,
                  const std::optional<std::string>& currentDirectory);

// Reads one line: everything up to the line feed, which is not kept. False when the input ends
// before a single character could be read.
bool ReadName(std::istream& in, std::string& name);

// The whole command line, without the program name: the help for one argument that begins with
// '?', the named file for one other argument or for "--" and one argument, otherwise (and for
// "--" alone) the prompt and a name read from `in`. (-h, --help, -V and --version come first:
// velmora::cli::AnswerStandardOption.) Writes the help, or the prompt and the result sentence, to
// `out`. When the input ends before anything was typed, nothing is opened and only the prompt's
// line is ended.
void RunCommandLine(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out,
                    Opener& opener, const std::optional<std::string>& currentDirectory);

// The texts, for the tests to compare with.
extern const std::string_view kPrompt;
extern const std::string_view kHelp;

}  // namespace run
