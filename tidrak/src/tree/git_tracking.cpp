#include "tidrak/tree/git_tracking.h"

#include <dlfcn.h>
#include <git2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "tidrak/fs/folder.h"

namespace tidrak {

// libgit2 is loaded when a first `.git` is met, not linked: it brings a dozen libraries (TLS,
// SSH, Kerberos) that every start of the program would otherwise pay for, and most runs meet
// no repository.
struct GitTracking::Library {
    decltype(&git_libgit2_init) init;
    decltype(&git_libgit2_shutdown) shutdown;
    decltype(&git_libgit2_opts) options;
    decltype(&git_repository_open_ext) openRepository;
    decltype(&git_repository_workdir) workdir;
    decltype(&git_repository_index) index;
    decltype(&git_repository_free) freeRepository;
    decltype(&git_index_entrycount) entryCount;
    decltype(&git_index_get_byindex) entry;
    decltype(&git_index_free) freeIndex;
    decltype(&git_error_last) lastError;
};

struct GitTracking::Repository {
    std::string workTree;
    std::vector<std::string> paths;  // the index's, sorted bytewise
    std::string problem;             // why it cannot tell; empty when `paths` is the index
};

namespace {

template <class Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// The library's functions, or nothing with the reason; loaded once for the process for each
// name (the library stays loaded, as libgit2 keeps threads' data of its own).
const GitTracking::Library* LoadedLibrary(const std::string& name, std::string& reason) {
    static std::mutex mutex;
    static std::map<std::string, std::optional<GitTracking::Library>> loaded;
    static std::map<std::string, std::string> failures;
    const std::lock_guard<std::mutex> guard(mutex);
    if (const auto known = loaded.find(name); known != loaded.end()) {
        reason = failures[name];
        return known->second ? &*known->second : nullptr;
    }
    void* const library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    GitTracking::Library functions{};
    const bool resolved = library != nullptr &&
                          Resolve(library, "git_libgit2_init", functions.init) &&
                          Resolve(library, "git_libgit2_shutdown", functions.shutdown) &&
                          Resolve(library, "git_libgit2_opts", functions.options) &&
                          Resolve(library, "git_repository_open_ext", functions.openRepository) &&
                          Resolve(library, "git_repository_workdir", functions.workdir) &&
                          Resolve(library, "git_repository_index", functions.index) &&
                          Resolve(library, "git_repository_free", functions.freeRepository) &&
                          Resolve(library, "git_index_entrycount", functions.entryCount) &&
                          Resolve(library, "git_index_get_byindex", functions.entry) &&
                          Resolve(library, "git_index_free", functions.freeIndex) &&
                          Resolve(library, "git_error_last", functions.lastError);
    if (!resolved) {
        const char* const error = dlerror();
        failures[name] = "git's index cannot be read: " +
                         std::string(error != nullptr ? error : "libgit2 is incomplete");
        loaded[name] = std::nullopt;
        reason = failures[name];
        return nullptr;
    }
    loaded[name] = functions;
    return &*loaded[name];
}

// lstat, also of a path longer than PATH_MAX: its folder is then opened one component at a
// time (following links on the way, as the system's lookup does) and the entry examined there.
int LinkStatus(const std::string& path, struct stat& status) {
    if (lstat(path.c_str(), &status) == 0) {
        return 0;
    }
    if (errno != ENAMETOOLONG) {
        return -1;
    }
    const std::size_t slash = path.rfind('/');
    const Folder folder = Folder::OpenNamed(path.substr(0, slash));
    if (!folder.isOpen()) {
        errno = folder.error();
        return -1;
    }
    const auto examined = folder.Examine(path.substr(slash + 1));
    if (!examined) {
        errno = examined.error;
        return -1;
    }
    status = *examined;
    return 0;
}

// The path with every link resolved, or nothing with errno set.
std::optional<std::string> Resolved(const std::string& path) {
    char* const resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    std::string text(resolved);
    std::free(resolved);
    return text;
}

// The path made absolute against the current folder, with repeated slashes and "." taken
// out; one holding ".." is resolved whole, since ".." after a link leads elsewhere than the
// text says. Nothing, with errno set, when it cannot be.
std::optional<std::string> CleanAbsolute(const std::string& path) {
    std::string absolute = path;
    if (path.empty() || path.front() != '/') {
        char* const current = getcwd(nullptr, 0);
        if (current == nullptr) {
            return std::nullopt;
        }
        absolute = std::string(current) + "/" + path;
        std::free(current);
    }
    std::string clean;
    for (std::size_t start = 0; start < absolute.size();) {
        const std::size_t end = std::min(absolute.find('/', start), absolute.size());
        const std::string_view component(absolute.data() + start, end - start);
        if (component == "..") {
            return Resolved(absolute);
        }
        if (!component.empty() && component != ".") {
            clean += '/';
            clean += component;
        }
        start = end + 1;
    }
    return clean.empty() ? std::string("/") : clean;
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Below(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// The folder's path below the work tree ("" for the work tree itself).
std::string RelativeTo(const std::string& workTree, const std::string& folder) {
    if (folder == workTree) {
        return {};
    }
    return folder.substr(workTree == "/" ? 1 : workTree.size() + 1);
}

// Whether the sorted paths hold `relative` itself or anything below it.
bool HoldsAnythingIn(const std::vector<std::string>& paths, const std::string& relative) {
    if (relative.empty()) {
        return !paths.empty();
    }
    if (std::binary_search(paths.begin(), paths.end(), relative)) {
        return true;
    }
    const std::string prefix = relative + "/";
    const auto first = std::lower_bound(paths.begin(), paths.end(), prefix);
    return first != paths.end() && first->compare(0, prefix.size(), prefix) == 0;
}

std::string LibraryError(const GitTracking::Library& library, const std::string& workTree) {
    const git_error* const error = library.lastError();
    return Below(workTree, ".git") + ": " +
           (error != nullptr && error->message != nullptr ? error->message : "unknown failure");
}

// The repository, its work tree beside the `.git`, opened and freed by the guard's end.
class OpenedRepository {
  public:
    OpenedRepository(const GitTracking::Library& library, const std::string& workTree)
        : library_(library) {
        if (library.openRepository(&repository_, workTree.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH,
                                   nullptr) != 0) {
            repository_ = nullptr;
        }
    }
    ~OpenedRepository() {
        if (index_ != nullptr) {
            library_.freeIndex(index_);
        }
        if (repository_ != nullptr) {
            library_.freeRepository(repository_);
        }
    }
    OpenedRepository(const OpenedRepository&) = delete;
    OpenedRepository& operator=(const OpenedRepository&) = delete;

    git_repository* get() const { return repository_; }
    git_index* Index() {
        if (index_ == nullptr && library_.index(&index_, repository_) != 0) {
            index_ = nullptr;
        }
        return index_;
    }

  private:
    const GitTracking::Library& library_;
    git_repository* repository_ = nullptr;
    git_index* index_ = nullptr;
};

// The index's paths of the repository whose `.git` is in `workTree`, sorted; "" when they are
// read, else why not.
std::string ReadIndex(const GitTracking::Library& library, const std::string& workTree,
                      std::vector<std::string>& paths) {
    OpenedRepository repository(library, workTree);
    if (repository.get() == nullptr) {
        return LibraryError(library, workTree);
    }
    const char* const workdir = library.workdir(repository.get());
    if (workdir == nullptr) {
        return Below(workTree, ".git") + ": a repository without a work tree";
    }
    if (Resolved(workdir).value_or("") != workTree) {
        return Below(workTree, ".git") + ": its work tree is elsewhere (" + workdir + ")";
    }
    git_index* const index = repository.Index();
    if (index == nullptr) {
        return LibraryError(library, workTree);
    }
    const std::size_t count = library.entryCount(index);
    paths.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        paths.emplace_back(library.entry(index, i)->path);
    }
    std::sort(paths.begin(), paths.end());
    return {};
}

}  // namespace

GitTracking::GitTracking(std::string library)
    : libraryName_(library.empty() ? VELMORA_LIBGIT2_SONAME : std::move(library)) {}

GitTracking::~GitTracking() {
    if (library_ != nullptr) {
        library_->shutdown();
    }
}

GitAnswer GitTracking::TracksAnythingIn(const std::string& folder) {
    const auto path = CleanAbsolute(folder);
    const std::lock_guard<std::mutex> guard(mutex_);
    const Place* const place = path ? PlaceOf(*path) : nullptr;
    if (place == nullptr) {
        return {GitState::CannotTell, {}, folder + ": " + std::strerror(errno)};
    }
    if (place->repository < 0) {
        return {GitState::NotInWorkTree, {}, {}};
    }
    const Repository& repository = *repositories_[static_cast<std::size_t>(place->repository)];
    if (!repository.problem.empty()) {
        return {GitState::CannotTell, repository.workTree, repository.problem};
    }
    const bool tracked =
        HoldsAnythingIn(repository.paths, RelativeTo(repository.workTree, place->resolved));
    return {tracked ? GitState::Tracked : GitState::Untracked, repository.workTree, {}};
}

// Where the folder (a clean absolute path) really is and which repository holds it, from its
// parent's answer: a folder that is no link costs one lstat of itself and one of its `.git`.
// Nothing, with errno set, when it cannot be resolved.
const GitTracking::Place* GitTracking::PlaceOf(const std::string& path) {
    if (const auto known = places_.find(path); known != places_.end()) {
        return &known->second;
    }
    Place place;
    struct stat status {};
    if (path == "/") {
        place.resolved = path;
        place.repository = RepositoryAt(path, -1);
    } else if (LinkStatus(path, status) != 0) {
        return nullptr;
    } else if (S_ISLNK(status.st_mode)) {
        const auto target = Resolved(path);
        const Place* const real = target ? PlaceOf(*target) : nullptr;
        if (real == nullptr) {
            return nullptr;
        }
        place = *real;
    } else {
        const Place* const parent = PlaceOf(ParentOf(path));
        if (parent == nullptr) {
            return nullptr;
        }
        place.resolved = Below(parent->resolved, path.substr(path.rfind('/') + 1));
        // A file holds no repository of its own: its folder's answers for it.
        place.repository = S_ISDIR(status.st_mode)
                               ? RepositoryAt(place.resolved, parent->repository)
                               : parent->repository;
    }
    return &places_.emplace(path, std::move(place)).first->second;
}

// The repository of the folder at `resolved`: its own where it holds a `.git`, else `above`,
// the one of the folder above it.
int GitTracking::RepositoryAt(const std::string& resolved, int above) {
    struct stat status {};
    if (LinkStatus(Below(resolved, ".git"), status) == 0) {
        return Open(resolved);
    }
    if (errno != ENOENT) {
        // What cannot be looked at may hold a repository: the safe side is not to know.
        return Unknown(resolved, Below(resolved, ".git") + ": " + std::strerror(errno));
    }
    return above;
}

int GitTracking::Unknown(const std::string& workTree, std::string problem) {
    auto repository = std::make_unique<Repository>();
    repository->workTree = workTree;
    repository->problem = std::move(problem);
    repositories_.push_back(std::move(repository));
    return static_cast<int>(repositories_.size() - 1);
}

// Opens the repository whose `.git` is in `workTree` and keeps its index's paths, or why not.
int GitTracking::Open(const std::string& workTree) {
    if (!libraryTried_) {
        libraryTried_ = true;
        library_ = LoadedLibrary(libraryName_, libraryProblem_);
        if (library_ != nullptr) {
            library_->init();
            // Only the index and the configuration are read: nothing in the repository runs,
            // so a repository of another user is as safe to read as one's own.
            library_->options(GIT_OPT_SET_OWNER_VALIDATION, 0);
        }
    }
    auto repository = std::make_unique<Repository>();
    repository->workTree = workTree;
    repository->problem =
        library_ == nullptr ? libraryProblem_ : ReadIndex(*library_, workTree, repository->paths);
    repositories_.push_back(std::move(repository));
    return static_cast<int>(repositories_.size() - 1);
}

}  // namespace tidrak
