// What keeps a project the walk found, or one of its outputs, from being listed and cleaned,
// whatever its kind's proofs say: the owner proof and git's tracked state. The finder asks it of
// every project and every output, of every kind, and collects what it passed over, with the
// reason, for the run to report (a line each on the console, a list in the window).
//
// The owner proof: a project counts only when its folder, the marker that makes it one (one
// marker of its kind there, when there are several) and each output it names belong to one
// user, so that a marker someone else planted in a shared folder, or an output of yours in a
// folder of someone else's, counts for nothing. For a tagged cache: the tag and the tagged
// folder.
//
// Git's tracked state: an output that holds a file git's index tracks (or is one) is not
// listed, nor one whose repository cannot be read (the safe side); one git does not know, or
// outside any work tree, is left to the cleaning. Other version-control systems are not read.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tidrak/fs/folder.h"
#include "tidrak/tree/git_tracking.h"
#include "tidrak/tree/project_kinds.h"

namespace tidrak {

// A project (or one output of it) that was found and is not listed, and why.
struct PassedOver {
    std::string path;  // below the root: the project's folder, or the output ("app/node_modules")
    ProjectKind kind = nullptr;
    std::string reason;  // "pom.xml belongs to another user", "tracked by git", ...
};

inline constexpr const char* kTrackedByGit = "tracked by git";

// "NAME belongs to another user", NAME below the project.
std::string BelongsToAnotherUser(std::string_view name);

// Whether a marker of `kind` that the folder's entries show belongs to the folder's owner (a
// marker path below it, "ProjectSettings/ProjectVersion.txt": the file and each folder on the
// way). When none does, `foreign` names the first by name of those that belong to someone else.
bool MarkedByTheOwner(ProjectKind kind, const Folder& folder, const struct stat& folderStatus,
                      const std::vector<FolderEntry>& entries, std::string& foreign);

class OutputGuard {
  public:
    // `rootPath`: the walk's root as the system resolves it (git's index is read by path).
    explicit OutputGuard(std::string rootPath);

    // Whether git leaves the output at `location` (below the root; a folder or a file) to the
    // cleaning: outside any work tree, or not in the index. Else it is passed over.
    bool LeftByGit(ProjectKind kind, const std::string& location);

    void PassOver(std::string path, ProjectKind kind, std::string reason);

    // What was passed over, by path (then in the kinds' order).
    std::vector<PassedOver> PassedOverByPath() const;

  private:
    std::string rootPath_;
    GitTracking git_;
    mutable std::mutex mutex_;  // guards passedOver_
    std::vector<PassedOver> passedOver_;
};

}  // namespace tidrak
