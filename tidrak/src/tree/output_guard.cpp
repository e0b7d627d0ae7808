#include "tidrak/tree/output_guard.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace tidrak {

std::string BelongsToAnotherUser(std::string_view name) {
    return std::string(name) + " belongs to another user";
}

bool MarkedByTheOwner(ProjectKind kind, const Folder& folder, const struct stat& folderStatus,
                      const std::vector<FolderEntry>& entries, std::string& foreign) {
    foreign.clear();
    for (const auto& entry : entries) {
        if (entry.type != EntryType::File || !IsMarkerOf(kind, entry.name)) {
            continue;
        }
        const auto marker = folder.Examine(entry.name);
        if (!marker) {
            continue;  // gone meanwhile: marks nothing
        }
        if (marker->st_uid == folderStatus.st_uid) {
            return true;
        }
        if (foreign.empty() || entry.name < foreign) {
            foreign = entry.name;
        }
    }
    return false;
}

OutputGuard::OutputGuard(std::string rootPath) : rootPath_(std::move(rootPath)) {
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
        const std::lock_guard lock(mutex_);
        sorted = passedOver_;
    }
    std::sort(sorted.begin(), sorted.end(), [](const PassedOver& a, const PassedOver& b) {
        return std::tuple(a.path, KindOrder(a.kind), a.reason) <
               std::tuple(b.path, KindOrder(b.kind), b.reason);
    });
    return sorted;
}

}  // namespace tidrak
