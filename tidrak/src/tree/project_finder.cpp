#include "tidrak/tree/project_finder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <limits>
#include <mutex>
#include <set>
#include <unordered_set>

#include "tidrak/project/clean_rules.h"
#include "tidrak/fs/disposal.h"
#include "tidrak/fs/work_pool.h"
#include "velmora/file_extension.h"

namespace tidrak {

namespace {

struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};
struct FileIdHash {
    std::size_t operator()(const FileId& id) const {
        return std::hash<ino_t>()(id.inode) ^ (std::hash<dev_t>()(id.device) << 1);
    }
};

struct OutputState {
    ProjectOutput found;
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> files{0};
};

struct ProjectState {
    std::string path;
    ProjectKind kind;
    std::mutex mutex;                               // guards outputs' growth and linked
    std::deque<OutputState> outputs;                // stable addresses for the sizing tasks
    std::unordered_set<FileId, FileIdHash> linked;  // hard-linked files already counted
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> files{0};
    std::atomic<std::int64_t> newest{std::numeric_limits<std::int64_t>::min()};

    OutputState& AddOutput(std::string outputPath, bool folder, const struct stat& status) {
        const std::lock_guard lock(mutex);
        auto& output = outputs.emplace_back();
        output.found.path = std::move(outputPath);
        output.found.folder = folder;
        output.found.device = status.st_dev;
        output.found.inode = status.st_ino;
        return output;
    }

    // False when the file is a further name of one already counted.
    bool CountsOnce(const struct stat& status) {
        if (status.st_nlink <= 1) {
            return true;
        }
        const std::lock_guard lock(mutex);
        return linked.insert({status.st_dev, status.st_ino}).second;
    }

    void NoteModification(std::int64_t seconds) {
        auto current = newest.load(std::memory_order_relaxed);
        while (seconds > current && !newest.compare_exchange_weak(current, seconds)) {
        }
    }
};

// The projects a folder lies in, nearest first.
struct Enclosing {
    ProjectState* project;
    std::shared_ptr<const Enclosing> next;
};
using Chain = std::shared_ptr<const Enclosing>;

// An output being sized and the project it is credited to.
struct Credit {
    ProjectState* project;
    OutputState* output;
};
using Credits = std::shared_ptr<const std::vector<Credit>>;

// The part of `path` below the project folder.
std::string RelativeTo(const ProjectState& project, const std::string& path) {
    return project.path.empty() ? path : path.substr(project.path.size() + 1);
}

bool HasFile(const std::vector<FolderEntry>& entries, std::string_view name) {
    return std::any_of(entries.begin(), entries.end(), [&](const FolderEntry& entry) {
        return entry.type == EntryType::File && entry.name == name;
    });
}

bool ExistsAt(const Folder& folder, const std::string& name) {
    return static_cast<bool>(folder.Examine(name));
}

bool IsRegularFileAt(const Folder& folder, const std::string& name) {
    const auto status = folder.Examine(name);
    return status && S_ISREG(status->st_mode);
}

// A CACHEDIR.TAG that starts with the signature (a link or a folder by that name is no tag).
bool HoldsCacheTag(const Folder& folder) {
    const int fd = openat(folder.descriptor(), std::string(kCacheTagName).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    std::string start(kCacheTagSignature.size(), '\0');
    std::size_t got = 0;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        while (got < start.size()) {
            const ssize_t n = read(fd, start.data() + got, start.size() - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    return got == start.size() && start == kCacheTagSignature;
}

bool IsPythonBytecodeFolder(const std::vector<FolderEntry>& entries) {
    return std::all_of(entries.begin(), entries.end(), [](const FolderEntry& entry) {
        return entry.type == EntryType::File && IsPythonBytecode(entry.name);
    });
}

bool HoldsNuGetRestore(const Folder& folder) {
    std::vector<FolderEntry> entries;
    if (folder.ListEntries(entries) != 0) {
        return false;
    }
    return std::any_of(entries.begin(), entries.end(), [](const FolderEntry& entry) {
        return entry.type == EntryType::File && IsNuGetRestoreFile(entry.name);
    });
}

const CleanRule* RuleForFolder(ProjectType type, std::string_view folder) {
    for (const auto& rule : CleanRulesFor(type)) {
        if (velmora::EqualsIgnoringAsciiCase(rule.subdirectory, folder)) {
            return &rule;
        }
    }
    return nullptr;
}

bool SelectedByRule(const CleanRule& rule, std::string_view name) {
    return IsCleanable(rule, velmora::GetFileExtension(name), DeleteExe::No);
}

class Finder {
  public:
    Finder(const SharedFolder& root, unsigned threads) : pool_(threads) {
        if (const auto status = root->Status()) {
            device_ = status->st_dev;
        }
        pool_.Add([this, root] { Visit(root, "", nullptr); });
    }

    ProjectSearch Run() {
        pool_.Run();
        ProjectSearch search;
        for (auto& state : projects_) {
            if (!state.outputs.empty()) {
                search.projects.push_back(Result(state));
            }
        }
        std::sort(search.projects.begin(), search.projects.end(),
                  [](const FoundProject& a, const FoundProject& b) {
                      if (a.bytes != b.bytes)
                          return a.bytes > b.bytes;
                      if (a.path != b.path)
                          return a.path < b.path;
                      return a.kind < b.kind;
                  });
        search.problems = std::move(problems_);
        // A folder a proof could not open is tried again as a folder of the walk: one report.
        std::sort(search.problems.begin(), search.problems.end(),
                  [](const WalkProblem& a, const WalkProblem& b) {
                      return a.path != b.path ? a.path < b.path : a.error < b.error;
                  });
        search.problems.erase(std::unique(search.problems.begin(), search.problems.end(),
                                          [](const WalkProblem& a, const WalkProblem& b) {
                                              return a.path == b.path && a.error == b.error;
                                          }),
                              search.problems.end());
        return search;
    }

  private:
    static FoundProject Result(ProjectState& state) {
        FoundProject project;
        project.path = state.path;
        project.kind = state.kind;
        project.bytes = state.bytes;
        project.files = state.files;
        project.newestModification =
            state.newest == std::numeric_limits<std::int64_t>::min() ? 0 : state.newest.load();
        for (auto& output : state.outputs) {
            auto found = output.found;
            found.bytes = output.bytes;
            found.files = output.files;
            project.outputs.push_back(std::move(found));
        }
        std::sort(project.outputs.begin(), project.outputs.end(),
                  [](const ProjectOutput& a, const ProjectOutput& b) { return a.path < b.path; });
        return project;
    }

    void Problem(const std::string& path, int error) {
        const std::lock_guard lock(mutex_);
        problems_.push_back({path, error});
    }

    ProjectState& NewProject(const std::string& path, ProjectKind kind) {
        const std::lock_guard lock(mutex_);
        auto& project = projects_.emplace_back();
        project.path = path;
        project.kind = kind;
        return project;
    }

    // Opens a subfolder on the walk's file system; nothing (and no message) for a link, a
    // folder on another file system or one that went away.
    SharedFolder OpenOnDevice(const Folder& parent, const std::string& name,
                              const std::string& path, struct stat& status) {
        auto child = OpenSharedChild(parent, name);
        if (!child.folder) {
            if (child.error != ELOOP && child.error != ENOTDIR && child.error != ENOENT) {
                Problem(path, child.error);
            }
            return nullptr;
        }
        status = child.status;
        if (status.st_dev != device_) {
            return nullptr;
        }
        return child.folder;
    }

    bool List(const Folder& folder, const std::string& path, std::vector<FolderEntry>& entries) {
        if (const int error = folder.ListEntries(entries); error != 0) {
            Problem(path, error);
            return false;
        }
        return true;
    }

    void VisitBelow(const SharedFolder& parent, const std::string& name, std::string path,
                    Chain chain) {
        struct stat status {};
        if (auto folder = OpenOnDevice(*parent, name, path, status)) {
            Visit(folder, path, std::move(chain));
        }
    }

    // One folder of the walk: what it is (a virtual environment, a tagged cache, the folder of
    // projects), then its files and its subfolders.
    void Visit(const SharedFolder& folder, const std::string& path, Chain chain) {
        std::vector<FolderEntry> entries;
        if (!List(*folder, path, entries)) {
            return;
        }
        VisitListed(folder, path, std::move(chain), entries);
    }

    void VisitListed(const SharedFolder& folder, const std::string& path, Chain chain,
                     const std::vector<FolderEntry>& entries) {
        if (HasFile(entries, "pyvenv.cfg")) {
            return;
        }
        if (HasFile(entries, kCacheTagName) && HoldsCacheTag(*folder)) {
            FoundCache(folder, path, entries);
            return;
        }
        std::vector<std::string> fileNames;
        for (const auto& entry : entries) {
            if (entry.type == EntryType::File) {
                fileNames.push_back(entry.name);
            }
        }
        FolderPlan plan;
        for (const auto kind : KindsMarkedBy(fileNames)) {
            // A project with no output here still dates its files, and a Python project may
            // have its outputs deeper down; one without any is left out of the result.
            auto& project = NewProject(path, kind);
            ProveOutputs(project, folder, path, entries, plan);
            chain = std::make_shared<const Enclosing>(Enclosing{&project, chain});
        }
        for (const auto& entry : entries) {
            if (entry.type == EntryType::Folder) {
                VisitSubfolder(folder, path, chain, entry.name, plan);
            } else if (chain && plan.outputFiles.count(entry.name) == 0) {
                NoteModification(*folder, entry.name, chain);
            }
        }
    }

    // What a folder's projects claim of its entries.
    struct FolderPlan {
        std::vector<std::pair<std::string, std::vector<Credit>>> outputFolders;
        std::vector<SharedFolder> outputDescriptors;  // parallel to outputFolders
        std::set<std::string> outputFiles;            // the Builder rule's files
        std::set<std::string> skipped;                // debug and release of the VC rule

        void AddFolder(const std::string& name, SharedFolder descriptor, Credit credit) {
            for (auto& [claimed, credits] : outputFolders) {
                if (claimed == name) {
                    credits.push_back(credit);
                    return;
                }
            }
            outputFolders.push_back({name, {credit}});
            outputDescriptors.push_back(std::move(descriptor));
        }
    };

    void VisitSubfolder(const SharedFolder& folder, const std::string& path, const Chain& chain,
                        const std::string& name, const FolderPlan& plan) {
        const std::string below = PathBelow(path, name);
        for (std::size_t i = 0; i < plan.outputFolders.size(); ++i) {
            if (plan.outputFolders[i].first == name) {
                auto credits =
                    std::make_shared<const std::vector<Credit>>(plan.outputFolders[i].second);
                auto descriptor = plan.outputDescriptors[i];
                pool_.Add([this, descriptor, below, credits] { Size(descriptor, below, credits); });
                return;
            }
        }
        if (IsVersionControlFolder(name) || plan.skipped.count(name) != 0) {
            return;
        }
        if (name == kPythonBytecodeFolder) {
            if (ProjectState* python = NearestPython(chain)) {
                pool_.Add([this, folder, name, below, chain, python] {
                    VisitBytecodeFolder(folder, name, below, chain, *python);
                });
                return;
            }
        }
        pool_.Add([this, folder, name, below, chain] { VisitBelow(folder, name, below, chain); });
    }

    static ProjectState* NearestPython(const Chain& chain) {
        for (auto link = chain.get(); link != nullptr; link = link->next.get()) {
            if (link->project->kind == ProjectKind::Python) {
                return link->project;
            }
        }
        return nullptr;
    }

    void NoteModification(const Folder& folder, const std::string& name, const Chain& chain) {
        const auto status = folder.Examine(name);
        if (!status) {
            return;
        }
        for (auto link = chain.get(); link != nullptr; link = link->next.get()) {
            link->project->NoteModification(status->st_mtim.tv_sec);
        }
    }

    // A __pycache__ of a Python project: an output when it holds only compiled files, else a
    // folder like any other.
    void VisitBytecodeFolder(const SharedFolder& parent, const std::string& name,
                             const std::string& path, const Chain& chain, ProjectState& python) {
        struct stat status {};
        auto folder = OpenOnDevice(*parent, name, path, status);
        std::vector<FolderEntry> entries;
        if (!folder || !List(*folder, path, entries)) {
            return;
        }
        if (!IsPythonBytecodeFolder(entries)) {
            VisitListed(folder, path, chain, entries);
            return;
        }
        auto& output = python.AddOutput(RelativeTo(python, path) + "/", true, status);
        SizeListed(folder, path, {Credit{&python, &output}}, entries);
    }

    void FoundCache(const SharedFolder& folder, const std::string& path,
                    const std::vector<FolderEntry>& entries) {
        const auto status = folder->Status();
        if (!status) {
            return;
        }
        auto& project = NewProject(path, ProjectKind::Cache);
        auto& output = project.AddOutput("./", true, *status);
        SizeListed(folder, path, {Credit{&project, &output}}, entries);
    }

    // The outputs of the project's kind in its folder that pass the kind's proof.
    void ProveOutputs(ProjectState& project, const SharedFolder& folder, const std::string& path,
                      const std::vector<FolderEntry>& entries, FolderPlan& plan) {
        auto projectOf = [&]() -> ProjectState& { return project; };
        auto claim = [&](const std::string& name, SharedFolder descriptor,
                         const struct stat& status) {
            auto& output = project.AddOutput(name + "/", true, status);
            plan.AddFolder(name, std::move(descriptor), Credit{&project, &output});
        };
        const ProjectKind kind = project.kind;
        switch (kind) {
            case ProjectKind::VisualCpp:
                for (const auto& entry : entries) {
                    if (entry.type == EntryType::Folder) {
                        if (const auto* rule = RuleForFolder(ProjectType::VisualCpp, entry.name)) {
                            if (ClaimRuleFiles(*rule, folder, path, entry.name, projectOf)) {
                                plan.skipped.insert(entry.name);
                            }
                        }
                    }
                }
                break;
            case ProjectKind::Builder:
                for (const auto& entry : entries) {
                    const auto& rule = CleanRulesFor(ProjectType::BorlandBuilder).front();
                    if (entry.type == EntryType::File && SelectedByRule(rule, entry.name)) {
                        const auto status = folder->Examine(entry.name);
                        if (status && S_ISREG(status->st_mode)) {
                            ClaimFile(projectOf(), entry.name, *status);
                            plan.outputFiles.insert(entry.name);
                        }
                    }
                }
                break;
            case ProjectKind::CMake:
                for (const auto& entry : entries) {
                    if (entry.type == EntryType::Folder) {
                        ProveFolder(folder, path, entry.name, claim, [](const Folder& output) {
                            return IsRegularFileAt(output, "CMakeCache.txt");
                        });
                    }
                }
                break;
            case ProjectKind::Cargo:
                ProveFolder(folder, path, "target", claim, [](const Folder& output) {
                    return ExistsAt(output, "CACHEDIR.TAG") || ExistsAt(output, ".rustc_info.json");
                });
                break;
            case ProjectKind::DotNet:
                if (ProveFolder(folder, path, "obj", claim, HoldsNuGetRestore)) {
                    ProveFolder(folder, path, "bin", claim, [](const Folder&) { return true; });
                }
                break;
            default:
                for (const auto name : OutputFolderNames(kind)) {
                    ProveFolder(folder, path, std::string(name), claim,
                                [](const Folder&) { return true; });
                }
                break;
        }
    }

    // Claims the subfolder `name` when it is a folder on the walk's file system (not a link)
    // and `proof` holds for it.
    template <class Claim, class Proof>
    bool ProveFolder(const SharedFolder& folder, const std::string& path, const std::string& name,
                     Claim& claim, Proof proof) {
        struct stat status {};
        auto output = OpenOnDevice(*folder, name, PathBelow(path, name), status);
        if (!output || !proof(*output)) {
            return false;
        }
        claim(name, std::move(output), status);
        return true;
    }

    // The files of a debug or release folder that the Visual C++ rule selects, each an output.
    template <class ProjectOf>
    bool ClaimRuleFiles(const CleanRule& rule, const SharedFolder& folder, const std::string& path,
                        const std::string& name, ProjectOf& projectOf) {
        struct stat status {};
        auto ruleFolder = OpenOnDevice(*folder, name, PathBelow(path, name), status);
        std::vector<FolderEntry> entries;
        if (!ruleFolder || !List(*ruleFolder, PathBelow(path, name), entries)) {
            return false;
        }
        bool any = false;
        for (const auto& entry : entries) {
            if (entry.type != EntryType::File || !SelectedByRule(rule, entry.name)) {
                continue;
            }
            const auto file = ruleFolder->Examine(entry.name);
            if (file && S_ISREG(file->st_mode)) {
                ClaimFile(projectOf(), name + "/" + entry.name, *file);
                any = true;
            }
        }
        return any;
    }

    void ClaimFile(ProjectState& project, const std::string& outputPath,
                   const struct stat& status) {
        auto& output = project.AddOutput(outputPath, false, status);
        output.found.readOnly = !HasWriteBit(status);
        output.files = 1;
        project.files++;
        if (project.CountsOnce(status)) {
            output.bytes = static_cast<std::uint64_t>(status.st_size);
            project.bytes += static_cast<std::uint64_t>(status.st_size);
        }
    }

    void Size(const SharedFolder& folder, const std::string& path, const Credits& credits) {
        std::vector<FolderEntry> entries;
        if (List(*folder, path, entries)) {
            SizeListed(folder, path, *credits, entries);
        }
    }

    // Adds the files of an output folder to its credits and sizes its subfolders on other
    // threads; a subfolder on another file system is not counted.
    void SizeListed(const SharedFolder& folder, const std::string& path,
                    const std::vector<Credit>& credits, const std::vector<FolderEntry>& entries) {
        std::shared_ptr<const std::vector<Credit>> shared;
        for (const auto& entry : entries) {
            if (entry.type == EntryType::Folder) {
                if (!shared) {
                    shared = std::make_shared<const std::vector<Credit>>(credits);
                }
                const std::string below = PathBelow(path, entry.name);
                pool_.Add([this, folder, name = entry.name, below, shared] {
                    struct stat status {};
                    if (auto sub = OpenOnDevice(*folder, name, below, status)) {
                        Size(sub, below, shared);
                    }
                });
                continue;
            }
            const auto status = folder->Examine(entry.name);
            if (!status) {
                continue;
            }
            for (const auto& credit : credits) {
                Count(credit, *status);
            }
        }
    }

    static void Count(const Credit& credit, const struct stat& status) {
        credit.output->files++;
        credit.project->files++;
        if (credit.project->CountsOnce(status)) {
            credit.output->bytes += static_cast<std::uint64_t>(status.st_size);
            credit.project->bytes += static_cast<std::uint64_t>(status.st_size);
        }
        if (credit.project->kind == ProjectKind::Cache) {
            credit.project->NoteModification(status.st_mtim.tv_sec);
        }
    }

    WorkPool pool_;
    dev_t device_ = 0;
    std::mutex mutex_;  // guards projects_ and problems_
    std::deque<ProjectState> projects_;
    std::vector<WalkProblem> problems_;
};

}  // namespace

ProjectSearch FindProjects(const SharedFolder& root, unsigned threads) {
    Finder finder(root, threads);
    return finder.Run();
}

}  // namespace tidrak
