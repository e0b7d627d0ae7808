// Folders reached by descriptor, for the project walk and the removal of outputs: every folder
// is opened relative to the descriptor of the folder it was listed in, never through a link,
// so a folder renamed or replaced by a link after it was listed leads nowhere else.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tidrak {

// Owns one open descriptor; closes it when the last holder lets go.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};
using SharedDescriptor = std::shared_ptr<const Descriptor>;

enum class EntryType { File, Folder, Other };  // Other: a link, a FIFO, a device, a socket

struct FolderEntry {
    std::string name;
    EntryType type;
};

// The folder `name` in the folder `parent`, opened without following a link; errno set and
// nothing when it cannot be opened (ELOOP or ENOTDIR when it is a link or no folder).
SharedDescriptor OpenFolderAt(int parent, const std::string& name);

// Opens a path below `root` ("a/b/target", "" for root itself) one name at a time, without
// following a link anywhere on the way.
SharedDescriptor OpenFolderBelow(const SharedDescriptor& root, std::string_view relative);

// The entries of an open folder, "." and ".." left out, in the order the file system gives
// them. False with errno set when it cannot be read.
bool ListFolder(int folder, std::vector<FolderEntry>& entries);

// "folder/name", or "name" below the root ("").
std::string PathBelow(const std::string& folder, const std::string& name);

// Tasks that may add further tasks, run on several threads until none is left.
class WorkPool {
  public:
    explicit WorkPool(unsigned threads);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    void Add(std::function<void()> task);
    // Runs every task added, and every task those add, on the caller's thread and the pool's
    // others; returns when all are done.
    void Run();

  private:
    struct State;
    std::unique_ptr<State> state_;
    unsigned threads_;
};

// The threads a walk uses: the machine's cores, at most eight (past that the file system's own
// locks, not the cores, set the pace).
unsigned WalkThreads();

// Raises the soft limit of open descriptors to the hard one: a wide tree keeps one open per
// folder in progress.
void RaiseDescriptorLimit();

}  // namespace tidrak
