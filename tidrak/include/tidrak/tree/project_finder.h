// Finds the projects of every kind in a tree, in one walk on several threads, and sizes their
// build outputs, by the rows of the kinds' table (project_kinds.h). The walk reaches every
// folder by descriptor (see fs/folder.h), never follows a link, never leaves the mount of the
// folder it starts in (a bind mount inside it included, fs/mount_point.h), does not walk the
// version-control folders (.git, .hg, .svn), the folders a kind says are not walked (virtual
// environments), the folders of installed software (node_modules, site-packages and
// dist-packages, unless an output) or, unless asked to, the folders below the root whose names
// begin with "." (the outputs a kind names beside its marker, such as .tox, are still found),
// and enters an output only to size it: projects inside a project are found, those inside an
// output are not. Every project and every output passes the owner proof and git's tracked
// state (output_guard.h) before it is listed. Sizes are given both as the files' sizes and as
// the disk space they hold, which is what a cleaning frees.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tidrak/fs/folder.h"
#include "tidrak/fs/tally.h"
#include "tidrak/tree/output_guard.h"
#include "tidrak/tree/project_kinds.h"

namespace tidrak {

struct ProjectOutput {
    // Below the project folder: "target/", "src/__pycache__/", "debug/a.obj" for a file of the
    // Visual C++ rule; "./" when the output is the project folder itself (a tagged cache).
    std::string path;
    bool folder = true;
    dev_t device = 0;  // the folder (or file) as it was proven, to check it again before removal
    ino_t inode = 0;
    ByteTotal bytes;  // the sum of the files' sizes, a hard-linked file counted once
    // The disk space it holds, as du counts it: the blocks allocated to its files (a
    // hard-linked file's once) and to its folders (the output folder's own too, but for the
    // walk's root, which a cleaning keeps).
    ByteTotal diskBytes;
    std::uint64_t files = 0;  // every entry that is not a folder
    // A file of the Visual C++ or Builder rule with no write bit: the cleaning keeps it, as the
    // one-project run does, and the dry run says so.
    bool readOnly = false;
    // A mount point lies inside the folder: neither sized nor entered; the cleaning leaves it
    // with what it holds, and the trash keeps the whole output, which would take it along.
    bool holdsMount = false;
};

struct FoundProject {
    std::string path;  // below the walk's root, "" for the root itself
    ProjectKind kind = nullptr;
    std::vector<ProjectOutput> outputs;  // in path order
    ByteTotal bytes;                     // of all outputs, a hard-linked file counted once
    ByteTotal diskBytes;                 // of all outputs, as du counts them together
    std::uint64_t files = 0;
    // Seconds since the epoch: the newest modification of a file of the project outside its
    // outputs and outside version-control folders (for a cache, of a file inside it).
    std::int64_t newestModification = 0;
};

// A folder the walk could not open or read, below the root, with the error number.
struct WalkProblem {
    std::string path;
    int error = 0;
};

struct ProjectSearch {
    // Largest on disk first, then by path, then in the kinds' order.
    std::vector<FoundProject> projects;
    std::vector<WalkProblem> problems;   // by path
    std::vector<PassedOver> passedOver;  // by path: found, not listed, and why
};

// How much a walk learns of the outputs it finds.
enum class Sizing {
    Sized,    // every output read to its end: its files, bytes and disk space
    Unsized,  // output folders found and proven, not read (their figures stay 0): a quick look
};

struct WalkSettings {
    unsigned threads = 1;
    // The root's path as the system resolves it, for git's index, which is read by path.
    std::string rootPath;
    bool hidden = false;  // walk the folders whose names begin with "." too
    Sizing sizing = Sizing::Sized;
};

// Walks the folder `root` (open, as the user named it).
ProjectSearch FindProjects(const SharedFolder& root, const WalkSettings& settings);

}  // namespace tidrak
