// Runs a built program of the suite as a child process, for tests that need what only a real
// process shows: a signal part way, a file-size limit, another user, two runs at once.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velmora::testing {

struct ProgramOptions {
    std::vector<std::string> arguments;  // without the program
    std::string argumentZero;            // empty: the program's path, as a shell passes it
    std::string input = "/dev/null";     // standard input
    std::string output = "/dev/null";    // standard output and error, each a path
    std::string error = "/dev/null";
    long long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes; -1 leaves it; SIGXFSZ at its default
    bool asNobody = false;         // uid and gid 65534, no supplementary groups
    // RLIMIT_NPROC, set after the user was changed; -1 leaves it. At 1 an ordinary user's
    // program can start no thread: its own process already counts.
    long long processLimit = -1;
    std::vector<std::string> environment;  // NAME=value added to the inherited environment
    // /proc hidden under an empty tmpfs in a mount namespace of the child's own (needs root;
    // see CanHideProc): a writer then cannot link an unnamed file into place and falls back
    // to a hidden named one, which no file system here would otherwise make it take.
    bool withoutProc = false;
    // A descriptor of the folder the child works in (one whose path may be longer than
    // PATH_MAX); -1 leaves the test's own.
    int workingFolder = -1;
    // The result shim (ResultShimPath) preloaded, with its settings as NAME=value.
    std::vector<std::string> shim;
};

// The library a test preloads into a tool to inject what no file system here does on its own:
// VELMORA_SHIM_FOLDER_SYNC_ERROR=N makes the sync of a folder fail with errno N;
// VELMORA_SHIM_SIGNAL_IN_COPY=N sends the process signal N as its first positioned write
// begins, which only the copy of a waiting result into its destination makes.
std::string ResultShimPath();

// Whether a child can become uid and gid 65534 here (root, in a user namespace that maps it).
bool CanRunAsNobody();

// Whether a child can be started with `withoutProc` here: root in a system that allows mount
// namespaces, and not a sanitizer build, whose programs need /proc.
bool CanHideProc();

// The program `tool` of the build (VELMORA_BINARY_DIR/tool/tool).
std::string BuiltProgram(const std::string& tool);

class ChildProgram {
  public:
    ChildProgram(const std::string& program, const ProgramOptions& options);
    ~ChildProgram();  // kills a child still running
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    void Signal(int signal) const;
    // The exit status, or 128 + the signal that ended the child.
    int Wait();

  private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// Runs the program to its end: the exit status, or 128 + the signal that ended it.
int RunProgram(const std::string& program, const ProgramOptions& options);

// A small tmpfs mounted on `folder` in a mount namespace of this process's own, so that a
// test can fill a file system. Needs the privilege to make one; mounted() says whether it did.
class SmallFileSystem {
  public:
    SmallFileSystem(const std::string& folder, std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    // Remounts it read-only, keeping what was written; false when the system refuses.
    bool MakeReadOnly() const;

  private:
    std::string folder_;
    bool mounted_ = false;
};

// The folder `source` bound on the folder `target` in a mount namespace of this process's own:
// a second mount of the same file system, with the device number of the folder it is in. Needs
// the privilege to make one; mounted() says whether it did.
class BindMount {
  public:
    BindMount(const std::string& source, const std::string& target);
    ~BindMount();
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::string target_;
    bool mounted_ = false;
};

// Fills the file system that holds `folder` with a file of that name until no byte more fits.
void FillFileSystem(const std::string& path);

}  // namespace velmora::testing
