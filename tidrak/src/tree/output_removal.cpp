#include "tidrak/tree/output_removal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#include "tidrak/fs/disposal.h"
#include "tidrak/fs/mount_point.h"
#include "tidrak/fs/work_pool.h"

namespace tidrak {

namespace {

constexpr const char* kMountPoint = "a mount point, kept";
constexpr const char* kHoldsMountPoint = "it holds a mount point";

// "a/b" as the folder "a" and the name "b"; "b" as "" and "b".
std::pair<std::string, std::string> Split(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {"", path};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

FileId IdOf(const struct stat& status) {
    return {status.st_dev, status.st_ino};
}

// What became of one request.
struct RequestState {
    const OutputToRemove* request = nullptr;
    Tally tally;
    std::atomic<bool> whole{false};  // it went (or would go) with all it holds
};

// A folder being emptied; removed itself when its last part is done. It holds no descriptor:
// its subfolders are opened from the folder while a task reads it, and the way back up is
// taken through "..", checked against `parent`.
struct Node {
    std::string name;  // in its parent
    std::string path;  // below the root
    struct stat status {};
    FileId parent;
    std::shared_ptr<Node> up;          // none for an output itself
    std::weak_ptr<const Folder> open;  // the folder while a task holds it
    RequestState* request = nullptr;
    bool keep = false;  // the root itself: emptied, not removed
    std::atomic<int> pending{1};
    std::atomic<bool> failedBelow{false};
};
using NodePointer = std::shared_ptr<Node>;

class Remover {
  public:
    Remover(const SharedFolder& root, const OutputRemoval& removal, unsigned threads)
        : root_(root), removal_(removal), pool_(threads) {
        if (const MountRead mount = MountOf(*root)) {
            mount_ = mount.identity;
        }
    }

    OutputsRemoved Run(std::span<const OutputToRemove> requests) {
        std::deque<RequestState> states(requests.size());
        for (std::size_t i = 0; i < requests.size(); ++i) {
            states[i].request = &requests[i];
            pool_.Queue([this, state = &states[i]] { Start(*state); });  // in order
        }
        pool_.Run();
        OutputsRemoved removed;
        for (auto& state : states) {
            removed.tallies.push_back(state.tally.Figures());
        }
        std::sort(failures_.begin(), failures_.end(),
                  [](const RemovalFailure& a, const RemovalFailure& b) { return a.path < b.path; });
        if (removal_.dryRun && removal_.wouldGo) {
            for (const auto& state : states) {
                ListWhatWouldGo(state);
            }
        }
        removed.failures = std::move(failures_);
        return removed;
    }

  private:
    bool Trashing() const { return removal_.disposal == Disposal::Trash; }

    void Fail(RequestState& state, const std::string& path, const FileOutcome& outcome) {
        state.tally.Count(outcome, links_);
        const std::lock_guard lock(mutex_);
        failures_.push_back({path, outcome.error, outcome.reason, outcome.byTrash});
        failed_.insert(path);
    }

    void Fail(RequestState& state, const std::string& path, int error, std::string reason = {}) {
        FileOutcome outcome(Removal::Refused);
        outcome.error = error;
        outcome.reason = std::move(reason);
        outcome.byTrash = Trashing();
        Fail(state, path, outcome);
    }

    // The disposer of the entries of `folder`, whose path below the root is `path`.
    FileDisposer DisposerOf(const Folder& folder, const std::string& path) const {
        const std::string systemPath = path.empty() ? removal_.rootPath
                                       : removal_.rootPath.ends_with('/')
                                           ? removal_.rootPath + path
                                           : removal_.rootPath + "/" + path;
        static NoTrash none;
        return FileDisposer(removal_.disposal, removal_.dryRun,
                            removal_.trash != nullptr ? *removal_.trash : none, folder, systemPath);
    }

    void Start(RequestState& state) {
        const OutputToRemove& request = *state.request;
        const std::string location = OutputLocation(request);
        if (request.output.folder && location.empty()) {
            StartRoot(state);
            return;
        }
        const auto [folderPath, name] = Split(location);
        auto parent = std::make_shared<const Folder>(root_->OpenBelow(folderPath));
        if (!parent->isOpen()) {
            if (parent->error() != ENOENT) {
                Fail(state, location, parent->error());
            }
            return;
        }
        if (Trashing() || !request.output.folder) {
            DisposeWhole(state, *parent, folderPath, name);
            return;
        }
        auto child = OpenSharedChild(*parent, name);
        const auto parentStatus = parent->Status();
        if (!child.folder || !parentStatus) {
            const int error = child.folder ? parentStatus.error : child.error;
            if (error != ENOENT) {
                Fail(state, location, error);
            }
            return;
        }
        if (!IsSameFile(child.status, request.output.device, request.output.inode)) {
            Fail(state, location, 0, kChangedReason);
            return;
        }
        auto node = std::make_shared<Node>();
        node->name = name;
        node->path = location;
        node->status = child.status;
        node->parent = IdOf(*parentStatus);
        node->request = &state;
        parent.reset();
        Empty(node, child.folder);
    }

    // An output file, or into the trash any output as one entry; one that holds a mount point
    // stays, as the rename would take the mount along.
    void DisposeWhole(RequestState& state, const Folder& parent, const std::string& folderPath,
                      const std::string& name) {
        const ProjectOutput& output = state.request->output;
        if (output.holdsMount) {
            FileOutcome kept(Removal::Refused);
            kept.reason = kHoldsMountPoint;
            kept.byTrash = true;
            Fail(state, PathBelow(folderPath, name), kept);
            state.tally.CountFailures(output.files > 1 ? output.files - 1 : 0);
            return;
        }
        EntryRule rule;
        rule.selectedFile = !output.folder;  // a file of the Visual C++ or Builder rule
        rule.found = FileId{output.device, output.inode};
        rule.folder = output.folder;
        const FileOutcome outcome = DisposerOf(parent, folderPath).Dispose(name, rule);
        const std::string location = PathBelow(folderPath, name);
        switch (outcome.removal) {
            case Removal::Removed:
                if (output.folder) {
                    state.tally.CountWhole(output.files, output.bytes, output.diskBytes);
                } else {
                    state.tally.Count(outcome, links_);
                }
                state.whole = true;
                break;
            case Removal::Vanished:
                break;
            case Removal::Refused:
                Fail(state, location, outcome);
                // A folder kept whole keeps every file it holds.
                if (output.folder && output.files > 1) {
                    state.tally.CountFailures(output.files - 1);
                }
                break;
        }
    }

    // A tagged cache that is the walk's root: its content goes, the folder the user named
    // stays.
    void StartRoot(RequestState& state) {
        const auto status = root_->Status();
        if (!status ||
            !IsSameFile(*status, state.request->output.device, state.request->output.inode)) {
            Fail(state, "", 0, kChangedReason);
            return;
        }
        if (Trashing()) {
            TrashRootContent(state);
            return;
        }
        auto node = std::make_shared<Node>();
        node->status = *status;
        node->request = &state;
        node->keep = true;
        Empty(node, root_);
    }

    // Into the trash, the root's entries go each as one entry. The walk's figures count when
    // all of them went; a refused entry counts as one file that stayed.
    void TrashRootContent(RequestState& state) {
        const FileDisposer disposer = DisposerOf(*root_, "");
        bool all = true;
        const int error = root_->VisitEntries([&](std::string_view name, EntryType type) {
            const std::string entry(name);
            EntryRule rule;
            rule.selectedFile = false;
            rule.folder = type == EntryType::Folder;
            const FileOutcome outcome = disposer.Dispose(entry, rule);
            if (outcome.removal == Removal::Refused) {
                Fail(state, entry, outcome);
                all = false;
            }
        });
        if (error != 0) {
            Fail(state, "", error);
        } else if (all) {
            const auto& output = state.request->output;
            state.tally.CountWhole(output.files, output.bytes, output.diskBytes);
            state.whole = true;
        }
    }

    // Reads the folder as a stream: each file goes as it is read, each subfolder becomes a task
    // of its own, which opens it from this folder.
    void Empty(const NodePointer& node, const SharedFolder& folder) {
        node->open = folder;
        const FileDisposer disposer = DisposerOf(*folder, node->path);
        EntryRule anyEntry;
        anyEntry.selectedFile = false;  // an output's content goes whatever it is
        const int error = folder->VisitEntries([&](std::string_view name, EntryType type) {
            const std::string entry(name);
            if (type == EntryType::Folder) {
                auto child = std::make_shared<Node>();
                child->name = entry;
                child->path = PathBelow(node->path, entry);
                child->parent = IdOf(node->status);
                child->up = node;
                child->request = node->request;
                node->pending++;
                pool_.Add([this, child, folder] { OpenAndEmpty(child, folder); });
                return;
            }
            const FileOutcome outcome = disposer.Dispose(entry, anyEntry);
            if (outcome.removal == Removal::Refused) {
                Fail(*node->request, PathBelow(node->path, entry), outcome);
                node->failedBelow = true;
            } else {
                node->request->tally.Count(outcome, links_);
            }
        });
        if (error != 0) {
            Fail(*node->request, node->path, error);
            node->failedBelow = true;
        }
        Done(node, folder);
    }

    void OpenAndEmpty(const NodePointer& node, SharedFolder parent) {
        auto child = OpenSharedChild(*parent, node->name);
        if (!child.folder) {
            if (child.error != ENOENT) {
                Fail(*node->request, node->path, child.error);
                node->failedBelow = true;
            }
            Finish(node, nullptr, parent);
            return;
        }
        const MountRead mount = MountOf(*child.folder);
        if (!mount || !SameMount(mount.identity, mount_)) {
            Fail(*node->request, node->path, mount.error, mount ? kMountPoint : "");
            node->failedBelow = true;
            Finish(node, nullptr, parent);
            return;
        }
        node->status = child.status;
        parent.reset();  // the folder is reached from its own descriptor from now on
        Empty(node, child.folder);
    }

    // One part of the folder is done; the last finishes it, with the folder's descriptor.
    void Done(const NodePointer& node, const SharedFolder& folder) {
        if (--node->pending == 0) {
            Finish(node, folder, nullptr);
        }
    }

    // The folder above `node`, as a task still holds it or else through "..", checked to be the
    // very folder the node was found in; nothing when the way up is lost (the folder was moved).
    SharedFolder Parent(const Node& node, const SharedFolder& folder) {
        if (node.up) {
            if (auto open = node.up->open.lock()) {
                return open;
            }
        }
        if (!folder) {
            return nullptr;
        }
        auto parent = std::make_shared<const Folder>(folder->OpenParent());
        const auto status = parent->Status();
        if (!status || IdOf(*status) != node.parent) {
            return nullptr;
        }
        return parent;
    }

    // The folder's parts are all done: it is removed from its parent (unless it keeps an entry
    // already reported, or is the root), and its parent hears that one part more is done; the
    // last part of the parent finishes it in turn, climbing as far as the folders are done.
    // `folder` is the node's own descriptor, `parent` the parent's when the caller has it.
    void Finish(NodePointer node, SharedFolder folder, SharedFolder parent) {
        for (;;) {
            if (!node->keep && !parent) {
                parent = Parent(*node, folder);
            }
            if (!node->keep && !node->failedBelow && folder) {
                if (!parent) {
                    Fail(*node->request, node->path, 0, kChangedReason);
                    node->failedBelow = true;
                } else if (const int error = DisposerOf(*parent, Split(node->path).first)
                                                 .RemoveEmptied(node->name, node->status);
                           error == 0) {
                    node->request->tally.CountFolder(DiskSpaceOf(node->status));
                } else if (error != ENOENT) {
                    Fail(*node->request, node->path, error);
                    node->failedBelow = true;
                }
            }
            if (node->failedBelow && removal_.dryRun) {
                const std::lock_guard lock(mutex_);
                partial_.insert(node->path);
            }
            if (!node->up) {
                if (!node->failedBelow) {
                    node->request->whole = true;
                }
                return;
            }
            if (node->failedBelow) {
                node->up->failedBelow = true;
            }
            if (--node->up->pending != 0) {
                return;
            }
            node = node->up;
            folder = std::move(parent);
            parent = nullptr;
        }
    }

    // The dry run's list for one request: the output alone when it would go whole, else what
    // of it would go.
    void ListWhatWouldGo(const RequestState& state) {
        const std::string location = OutputLocation(*state.request);
        if (state.whole) {
            removal_.wouldGo(location, state.request->output.folder);
        } else if (state.request->output.folder && partial_.count(location) != 0) {
            ListPartly(location);
        }
    }

    // The entries of a folder that would not go whole, in name order: each that would go, and
    // of each subfolder that would not go whole, what of it would.
    void ListPartly(const std::string& location) {
        std::vector<FolderEntry> entries;
        if (root_->OpenBelow(location).ListEntries(entries) != 0) {
            return;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
        for (const auto& entry : entries) {
            const std::string path = PathBelow(location, entry.name);
            if (failed_.count(path) != 0) {
                continue;
            }
            if (entry.type == EntryType::Folder && partial_.count(path) != 0) {
                ListPartly(path);
            } else {
                removal_.wouldGo(path, entry.type == EntryType::Folder);
            }
        }
    }

    // A trash for a run that has none: refuses.
    class NoTrash : public Trash {
      public:
        bool MoveToTrash(const TrashEntry&, std::string& reason) override { return Refuse(reason); }
        bool CanTrash(const TrashEntry&, std::string& reason) override { return Refuse(reason); }

      private:
        static bool Refuse(std::string& reason) {
            reason = "no trash";
            return false;
        }
    };

    SharedFolder root_;
    const OutputRemoval& removal_;
    WorkPool pool_;
    MountIdentity mount_;  // the root's: what lies on another mount stays
    HardLinks links_;
    std::mutex mutex_;  // guards failures_, failed_ and partial_
    std::vector<RemovalFailure> failures_;
    std::set<std::string> failed_;   // the failures' paths
    std::set<std::string> partial_;  // a dry run's folders that would not go whole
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

OutputsRemoved RemoveOutputs(const SharedFolder& root, std::span<const OutputToRemove> requests,
                             const OutputRemoval& removal, unsigned threads) {
    // Into the trash each output is one rename: one at a time, in the order of the requests, so
    // that the names the trash makes unique follow that order.
    Remover remover(root, removal, removal.disposal == Disposal::Trash ? 1 : threads);
    return remover.Run(requests);
}

std::vector<TallyFigures> RemoveOutputs(const SharedFolder& root,
                                        std::span<const OutputToRemove> requests, unsigned threads,
                                        std::vector<RemovalFailure>& failures) {
    auto removed = RemoveOutputs(root, requests, OutputRemoval{}, threads);
    failures = std::move(removed.failures);
    return removed.tallies;
}

}  // namespace tidrak
