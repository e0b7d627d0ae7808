/*
 * Holds back outputs whose markers are not the folder owner's, and outputs that git tracks or may
 * track. MarkedByTheOwner keeps no state and hands the foreign marker back to its caller.
 * LeftByGit asks git about one output and records a refusal through PassOver, in a list that a
 * mutex guards; PassedOverByPath gives out a sorted copy of it.
 */
#include "tidrak/tree/output_guard.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace tidrak {

std::string BelongsToAnotherUser(std::string_view name) {
    return std::string(name) + " belongs to another user";
}

namespace {

enum class MarkerOwner { Missing, Theirs, Another };

// Whose the marker at `path` below the folder is: missing (or no regular file), `owner`'s (it and
// every folder on the way to it), or another user's. Nothing on the way is a link.
MarkerOwner OwnerOfMarker(const Folder& folder, std::string_view path, uid_t owner) {
    bool another = false;
    Folder below;
    const Folder* holder = &folder;
    for (auto slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/')) {
        Folder next = holder->OpenChild(std::string(path.substr(0, slash)));
        const auto status = next.Status();
        if (!status) {
            return MarkerOwner::Missing;
        }
        // Remembered instead of returned at once, because a marker that turns out to be missing
        // further down must still be reported as missing.
        another = another || status->st_uid != owner;
        // The next folder was opened through the old holder, so only now may it replace the one
        // the holder points to.
        below = std::move(next);
        holder = &below;
        path.remove_prefix(slash + 1);
    }
    const auto marker = holder->Examine(std::string(path));
    if (!marker || !S_ISREG(marker->st_mode)) {
        return MarkerOwner::Missing;  // gone meanwhile: marks nothing
    }
    return another || marker->st_uid != owner ? MarkerOwner::Another : MarkerOwner::Theirs;
}

}  // namespace

bool MarkedByTheOwner(ProjectKind kind, const Folder& folder, const struct stat& folderStatus,
                      const std::vector<FolderEntry>& entries, std::string& foreign) {
    foreign.clear();
    for (const auto& marker : MarkersListed(kind, entries)) {
        switch (OwnerOfMarker(folder, marker, folderStatus.st_uid)) {
            case MarkerOwner::Theirs:
                // One marker of the owner's is enough, even after a foreign one. The foreign name
                // may then be set already, so it explains only a false result.
                return true;
            case MarkerOwner::Another:
                if (foreign.empty()) {
                    foreign = marker;  // the first by name
                }
                break;
            case MarkerOwner::Missing:
                break;
        }
    }
    return false;
}

OutputGuard::OutputGuard(std::string rootPath) : rootPath_(std::move(rootPath)) {
    // "/srv/app//" becomes "/srv/app", while "/" stays as it is; LeftByGit therefore checks for a
    // trailing slash before it joins a location.
    while (rootPath_.size() > 1 && rootPath_.ends_with('/')) {
        rootPath_.pop_back();
    }
}

bool OutputGuard::LeftByGit(ProjectKind kind, const std::string& location) {
    const std::string path = location.empty()           ? rootPath_
                             : rootPath_.ends_with('/') ? rootPath_ + location
                                                        : rootPath_ + "/" + location;
    const GitAnswer answer = git_.TracksAnythingIn(path);
    switch (answer.state) {
        case GitState::NotInWorkTree:
        case GitState::Untracked:
            return true;
        case GitState::Tracked:
            PassOver(location, kind, kTrackedByGit);
            return false;
        // Doubt counts against removal: when git gives no clear answer, the output is passed over
        // with git's reason.
        case GitState::CannotTell:
            break;
    }
    PassOver(location, kind, "cannot tell whether git tracks it: " + answer.reason);
    return false;
}

void OutputGuard::PassOver(std::string path, ProjectKind kind, std::string reason) {
    const std::lock_guard lock(mutex_);
    passedOver_.push_back({std::move(path), kind, std::move(reason)});
}

std::vector<PassedOver> OutputGuard::PassedOverByPath() const {
    std::vector<PassedOver> sorted;
    {
        // The lock covers only the copy, so threads that record an output do not wait for the
        // sort.
        const std::lock_guard lock(mutex_);
        sorted = passedOver_;
    }
    std::sort(sorted.begin(), sorted.end(), [](const PassedOver& a, const PassedOver& b) {
        // Path, then kind, then reason: the order does not depend on which thread recorded its
        // output first.
        return std::tuple(a.path, KindOrder(a.kind), a.reason) <
               std::tuple(b.path, KindOrder(b.kind), b.reason);
    });
    return sorted;
}

}  // namespace tidrak
