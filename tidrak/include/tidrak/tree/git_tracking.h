// Git's tracked state of the folders (and files) a walk finds: for a folder, the work tree it
// lies in (the nearest folder at or above it, within or above the walk's root, that holds a
// `.git` folder or a `.git` file, as a worktree or a submodule has) and whether that
// repository's index holds any path in the folder, the folder itself included (a submodule, a
// link); for a file, whether the index holds that file. So that an output git tracks is never
// taken for a disposable one. Paths longer than PATH_MAX are looked at one component at a time.
//
// The index is read with libgit2, loaded when a first `.git` is met (a run that meets none does
// not load it), never by running the `git` program. Each repository is opened and its index read
// once per GitTracking, its paths kept sorted; a question about a folder is a binary search.
// Every folder asked about, and each above it, is remembered with where it really lies and
// which repository holds it, so a new folder below a known one costs one lstat of itself and
// one of its `.git`. A submodule's or a nested repository's files are answered by its own
// index, not by the enclosing one's; a folder reached through a link by the repository where
// the link leads.
//
// Where it cannot tell, it says so (CannotTell, with the reason) and the caller takes the safe
// side: libgit2 missing, a `.git` that is no repository, a corrupt index or one of a version
// libgit2 does not read, a work tree configured elsewhere than beside its `.git`, a folder
// whose path cannot be resolved. A repository owned by another user is read all the same:
// only its index and configuration are read, and nothing of it is run.
//
// What it does not do: read ignore rules (an ignored folder and one git has never heard of both
// answer Untracked), look at commits (a file removed from the index but still in the last
// commit is not tracked), look for repositories nested below the folder that the enclosing
// index does not name, notice changes made to an index after it was read, or read other
// version-control systems. Safe to use from several threads at once.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tidrak {

enum class GitState {
    NotInWorkTree,  // no `.git` at or above the folder
    Untracked,      // in a work tree whose index holds nothing in the folder
    Tracked,        // the index holds the folder or something in it
    CannotTell,     // see `reason`
};

struct GitAnswer {
    GitState state = GitState::CannotTell;
    std::string workTree;  // the folder that holds the `.git`; empty when NotInWorkTree
    std::string reason;    // why it cannot tell
};

class GitTracking {
  public:
    // `library` names the libgit2 to load; empty: the one the build was made with.
    explicit GitTracking(std::string library = {});
    ~GitTracking();
    GitTracking(const GitTracking&) = delete;
    GitTracking& operator=(const GitTracking&) = delete;

    // The answer for a folder or a file, named by its path (absolute, or relative to the current
    // folder; links in it are resolved, as git resolves its working folder).
    GitAnswer TracksAnythingIn(const std::string& folder);

    struct Repository;  // one work tree and its index's paths
    struct Library;     // libgit2's functions

  private:
    struct Place {
        std::string resolved;  // the folder's path with every link resolved
        int repository = -1;   // its index in repositories_; -1: in no work tree
    };

    const Place* PlaceOf(const std::string& path);
    int RepositoryAt(const std::string& resolved, int above);
    int Open(const std::string& workTree);
    int Unknown(const std::string& workTree, std::string problem);

    std::string libraryName_;
    const Library* library_ = nullptr;  // loaded with the first `.git` met
    std::string libraryProblem_;
    bool libraryTried_ = false;
    std::mutex mutex_;                               // guards everything below
    std::unordered_map<std::string, Place> places_;  // by the folder's path as asked
    std::vector<std::unique_ptr<Repository>> repositories_;
};

}  // namespace tidrak
