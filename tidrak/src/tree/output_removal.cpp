#include "tidrak/tree/output_removal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <utility>

#include "tidrak/fs/disposal.h"
#include "tidrak/fs/work_pool.h"

namespace tidrak {

namespace {

constexpr const char* kChanged = "changed since it was found, kept";
constexpr const char* kOtherFileSystem = "on another file system, kept";

// "a/b" as the folder "a" and the name "b"; "b" as "" and "b".
std::pair<std::string, std::string> Split(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {"", path};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

struct Counters {
    std::atomic<std::uint64_t> files{0};
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> failed{0};
};

// A folder being emptied; removed itself when its last subfolder is done.
struct Node {
    SharedFolder parent;  // the folder it was listed in
    std::string name;
    std::string path;  // below the root
    std::shared_ptr<Node> up;
    Counters* counters = nullptr;
    bool keep = false;  // the root itself: emptied, not removed
    std::atomic<int> pending{1};
    std::atomic<bool> failedBelow{false};
};
using NodePointer = std::shared_ptr<Node>;

class Remover {
  public:
    Remover(const SharedFolder& root, unsigned threads, std::vector<RemovalFailure>& failures)
        : root_(root), pool_(threads), failures_(failures) {
        if (const auto status = root->Status()) {
            device_ = status->st_dev;
        }
    }

    void Add(const OutputToRemove& request, Counters& counters) {
        pool_.Add([this, &request, &counters] { Start(request, counters); });
    }

    void Run() {
        pool_.Run();
        std::sort(failures_.begin(), failures_.end(),
                  [](const RemovalFailure& a, const RemovalFailure& b) { return a.path < b.path; });
    }

  private:
    void Fail(Counters& counters, std::string path, int error, std::string reason = {}) {
        counters.failed++;
        const std::lock_guard lock(mutex_);
        failures_.push_back({std::move(path), error, std::move(reason)});
    }

    void Start(const OutputToRemove& request, Counters& counters) {
        const std::string location = OutputLocation(request);
        const auto [folderPath, name] = Split(location);
        if (request.output.folder && location == request.projectPath && location.empty()) {
            StartRoot(request, counters);
            return;
        }
        auto folder = std::make_shared<const Folder>(root_->OpenBelow(folderPath));
        if (!folder->isOpen()) {
            if (folder->error() != ENOENT) {
                Fail(counters, location, folder->error());
            }
            return;
        }
        if (!request.output.folder) {
            RemoveOutputFile(*folder, location, name, request.output, counters);
            return;
        }
        auto node = std::make_shared<Node>();
        node->parent = folder;
        node->name = name;
        node->path = location;
        node->counters = &counters;
        auto child = OpenSharedChild(*folder, name);
        if (!child.folder) {
            if (child.error != ENOENT) {
                Fail(counters, location, child.error);
            }
            return;
        }
        if (!IsSameFile(child.status, request.output.device, request.output.inode)) {
            Fail(counters, location, 0, kChanged);
            return;
        }
        Empty(node, child.folder);
    }

    // A tagged cache that is the walk's root: its content goes, the folder the user named
    // stays.
    void StartRoot(const OutputToRemove& request, Counters& counters) {
        const auto status = root_->Status();
        if (!status || status->st_ino != request.output.inode) {
            Fail(counters, "", 0, kChanged);
            return;
        }
        auto node = std::make_shared<Node>();
        node->counters = &counters;
        node->keep = true;
        Empty(node, root_);
    }

    void RemoveOutputFile(const Folder& folder, const std::string& location,
                          const std::string& name, const ProjectOutput& output,
                          Counters& counters) {
        const auto status = folder.Examine(name);
        if (!status) {
            if (status.error != ENOENT) {
                Fail(counters, location, status.error);
            }
            return;
        }
        if (!S_ISREG(status->st_mode) || !IsSameFile(*status, output.device, output.inode)) {
            Fail(counters, location, 0, kChanged);
            return;
        }
        // Tidrak keeps a read-only file, as its rule always has.
        if (output.readOnly || !HasWriteBit(*status)) {
            Fail(counters, location, EACCES);
            return;
        }
        UnlinkFile(folder, name, location, *status, counters);
    }

    bool UnlinkFile(const Folder& folder, const std::string& name, const std::string& path,
                    const struct stat& status, Counters& counters) {
        if (const int error = folder.Unlink(name); error != 0) {
            if (error != ENOENT) {
                Fail(counters, path, error);
                return false;
            }
            return true;
        }
        counters.files++;
        if (FreesSpace(status)) {
            counters.bytes += static_cast<std::uint64_t>(status.st_size);
        }
        return true;
    }

    // A hard-linked file frees its bytes once, whichever of its names goes first.
    bool FreesSpace(const struct stat& status) {
        if (status.st_nlink <= 1 && !anyLinked_.load(std::memory_order_relaxed)) {
            return true;
        }
        const std::lock_guard lock(mutex_);
        if (status.st_nlink > 1) {
            anyLinked_ = true;
            return linked_.insert({status.st_dev, status.st_ino}).second;
        }
        return linked_.count({status.st_dev, status.st_ino}) == 0;
    }

    void Empty(const NodePointer& node, const SharedFolder& folder) {
        std::vector<FolderEntry> entries;
        if (const int error = folder->ListEntries(entries); error != 0) {
            Fail(*node->counters, node->path, error);
            node->failedBelow = true;
            Done(node);
            return;
        }
        for (const auto& entry : entries) {
            const std::string path = PathBelow(node->path, entry.name);
            if (entry.type == EntryType::Folder) {
                auto child = std::make_shared<Node>();
                child->parent = folder;
                child->name = entry.name;
                child->path = path;
                child->up = node;
                child->counters = node->counters;
                node->pending++;
                pool_.Add([this, child] { OpenAndEmpty(child); });
                continue;
            }
            const auto status = folder->Examine(entry.name);
            if (!status) {
                continue;  // gone already
            }
            if (!UnlinkFile(*folder, entry.name, path, *status, *node->counters)) {
                node->failedBelow = true;
            }
        }
        Done(node);
    }

    void OpenAndEmpty(const NodePointer& node) {
        auto child = OpenSharedChild(*node->parent, node->name);
        if (!child.folder) {
            if (child.error != ENOENT) {
                Fail(*node->counters, node->path, child.error);
                node->failedBelow = true;
            }
            Finish(node, false);
            return;
        }
        if (child.status.st_dev != device_) {
            Fail(*node->counters, node->path, 0, kOtherFileSystem);
            node->failedBelow = true;
            Finish(node, false);
            return;
        }
        Empty(node, child.folder);
    }

    // One part of the folder is done; the last removes it and tells its parent.
    void Done(const NodePointer& node) {
        if (--node->pending == 0) {
            Finish(node, !node->keep);
        }
    }

    void Finish(const NodePointer& node, bool removeFolder) {
        const int error = removeFolder ? node->parent->RemoveSubdirectory(node->name) : 0;
        if (error != 0 && error != ENOENT) {
            // A folder that keeps a file already reported needs no message of its own.
            if (!(node->failedBelow && (error == ENOTEMPTY || error == EEXIST))) {
                Fail(*node->counters, node->path, error);
            }
            node->failedBelow = true;
        }
        if (node->up) {
            if (node->failedBelow) {
                node->up->failedBelow = true;
            }
            Done(node->up);
        }
    }

    SharedFolder root_;
    WorkPool pool_;
    dev_t device_ = 0;
    std::vector<RemovalFailure>& failures_;
    std::mutex mutex_;  // guards failures_ and linked_
    std::set<std::pair<dev_t, ino_t>> linked_;
    std::atomic<bool> anyLinked_{false};
};

}  // namespace

std::string OutputLocation(const OutputToRemove& request) {
    std::string path = request.output.path;
    if (path == "./") {
        return request.projectPath;
    }
    if (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    return PathBelow(request.projectPath, path);
}

bool StillTheOutput(const SharedFolder& root, const OutputToRemove& request, std::string& reason) {
    const std::string location = OutputLocation(request);
    const auto [folderPath, name] = Split(location);
    StatusRead status;
    if (location.empty()) {
        status = root->Status();
    } else if (const Folder folder = root->OpenBelow(folderPath); folder.isOpen()) {
        status = folder.Examine(name);
    } else {
        status.error = folder.error();
    }
    if (!status) {
        reason = std::strerror(status.error);
        return false;
    }
    if (!IsSameFile(*status, request.output.device, request.output.inode) ||
        S_ISDIR(status->st_mode) != request.output.folder) {
        reason = kChanged;
        return false;
    }
    return true;
}

std::vector<RemovalTally> RemoveOutputs(const SharedFolder& root,
                                        std::span<const OutputToRemove> requests, unsigned threads,
                                        std::vector<RemovalFailure>& failures) {
    std::deque<Counters> counters(requests.size());
    Remover remover(root, threads, failures);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        remover.Add(requests[i], counters[i]);
    }
    remover.Run();
    std::vector<RemovalTally> tallies;
    for (const auto& counter : counters) {
        tallies.push_back({counter.files, counter.bytes, counter.failed});
    }
    return tallies;
}

}  // namespace tidrak
