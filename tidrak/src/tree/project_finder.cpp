#include "tidrak/tree/project_finder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <set>

#include "tidrak/fs/disposal.h"
#include "tidrak/fs/mount_point.h"
#include "tidrak/fs/work_pool.h"
#include "tidrak/tree/kind_proofs.h"
#include "velmora/file_extension.h"

namespace tidrak {

namespace {

using Where = OutputRule::Where;

struct OutputState {
    ProjectOutput found;
    SharedByteTotal bytes;
    SharedByteTotal disk;
    std::atomic<std::uint64_t> files{0};
    std::atomic<bool> holdsMount{false};
};

struct ProjectState {
    std::string path;
    ProjectKind kind = nullptr;
    // The project folder, which a build folder names; its owner owns the marker, and each
    // output must be theirs too.
    struct stat folderStatus {};
    std::mutex mutex;                 // guards outputs' growth and foreignOutput
    std::string foreignOutput;        // the first by path below the project that is not theirs
    std::deque<OutputState> outputs;  // stable addresses for the sizing tasks
    HardLinks links;                  // a hard-linked file counts once in the project
    SharedByteTotal bytes;
    SharedByteTotal disk;
    std::atomic<std::uint64_t> files{0};
    std::atomic<std::int64_t> newest{std::numeric_limits<std::int64_t>::min()};

    uid_t owner() const { return folderStatus.st_uid; }

    OutputState& AddOutput(std::string outputPath, bool folder, const struct stat& status) {
        const std::lock_guard lock(mutex);
        auto& output = outputs.emplace_back();
        output.found.path = std::move(outputPath);
        output.found.folder = folder;
        output.found.device = status.st_dev;
        output.found.inode = status.st_ino;
        return output;
    }

    // An output found deeper down that is someone else's: the project is passed over.
    void NoteForeignOutput(const std::string& below) {
        const std::lock_guard lock(mutex);
        if (foreignOutput.empty() || below < foreignOutput) {
            foreignOutput = below;
        }
    }

    bool CountsOnce(const struct stat& status) {
        return links.CountsOnce({status.st_dev, status.st_ino}, status.st_nlink > 1);
    }

    // A folder of an output: its own blocks on disk.
    void CountFolder(OutputState& output, const struct stat& status) {
        output.disk.Add(DiskSpaceOf(status));
        disk.Add(DiskSpaceOf(status));
    }

    // A file of an output (anything but a folder): one more, its size and its disk space once.
    void CountFile(OutputState& output, const struct stat& status) {
        output.files++;
        files++;
        if (CountsOnce(status)) {
            const auto size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
            output.bytes.Add(size);
            bytes.Add(size);
            output.disk.Add(DiskSpaceOf(status));
            disk.Add(DiskSpaceOf(status));
        }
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

// The kinds' rules of one place, each with its kind: the outputs at any depth, the build
// folders.
struct KindRule {
    ProjectKind kind;
    const OutputRule* rule;
};
std::vector<KindRule> RulesWhere(Where where) {
    std::vector<KindRule> found;
    for (const auto& kind : ProjectKinds()) {
        for (const auto& rule : kind.outputs) {
            if (rule.where == where) {
                found.push_back({&kind, &rule});
            }
        }
    }
    return found;
}

const std::vector<KindRule>& DeepOutputs() {
    static const std::vector<KindRule> deep = RulesWhere(Where::AnyDepth);
    return deep;
}

const std::vector<KindRule>& BuildFolders() {
    static const std::vector<KindRule> builds = RulesWhere(Where::BuildFolder);
    return builds;
}

// The rule by which a folder of the kind is its own output, when its proof holds there.
const OutputRule* ItselfRule(ProjectKind kind) {
    for (const auto& rule : kind->outputs) {
        if (rule.where == Where::Itself) {
            return &rule;
        }
    }
    return nullptr;
}

// The files a one-project rule selects (never the executables: a tree's cleaning does not
// delete them).
bool SelectedByRule(const CleanRule& rule, std::string_view name) {
    return IsCleanable(rule, velmora::GetFileExtension(name), DeleteExe::No);
}

class Finder {
  public:
    Finder(const SharedFolder& root, const WalkSettings& settings)
        : guard_(settings.rootPath),
          pool_(settings.threads),
          sized_(settings.sizing == Sizing::Sized),
          hidden_(settings.hidden) {
        if (const MountRead mount = MountOf(*root)) {
            mount_ = mount.identity;
        }
        pool_.Add([this, root] { Visit(root, "", nullptr); });
    }

    ProjectSearch Run() {
        pool_.Run();
        ProjectSearch search;
        for (auto& state : projects_) {
            if (!state.foreignOutput.empty()) {
                guard_.PassOver(state.path, state.kind, BelongsToAnotherUser(state.foreignOutput));
            } else if (!state.outputs.empty()) {
                search.projects.push_back(Result(state));
            }
        }
        search.passedOver = guard_.PassedOverByPath();
        std::sort(search.projects.begin(), search.projects.end(),
                  [](const FoundProject& a, const FoundProject& b) {
                      if (a.diskBytes != b.diskBytes)
                          return b.diskBytes < a.diskBytes;
                      if (a.path != b.path)
                          return a.path < b.path;
                      return KindOrder(a.kind) < KindOrder(b.kind);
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
        project.bytes = state.bytes.Load();
        project.diskBytes = state.disk.Load();
        project.files = state.files;
        project.newestModification =
            state.newest == std::numeric_limits<std::int64_t>::min() ? 0 : state.newest.load();
        for (auto& output : state.outputs) {
            auto found = output.found;
            found.bytes = output.bytes.Load();
            found.diskBytes = output.disk.Load();
            found.files = output.files;
            found.holdsMount = output.holdsMount;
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

    ProjectState& NewProject(const std::string& path, ProjectKind kind, const struct stat& folder) {
        const std::lock_guard lock(mutex_);
        auto& project = projects_.emplace_back();
        project.path = path;
        project.kind = kind;
        project.folderStatus = folder;
        return project;
    }

    // A folder claimed (or passed over) below another folder than its parent ("project/target"):
    // the walk, reaching it, leaves it to its sizing, or alone.
    void ClaimDeeper(const struct stat& status) {
        const std::lock_guard lock(mutex_);
        deeperClaims_.insert({status.st_dev, status.st_ino});
        anyDeeperClaim_ = true;
    }

    bool ClaimedDeeper(const struct stat& status) {
        if (!anyDeeperClaim_) {
            return false;
        }
        const std::lock_guard lock(mutex_);
        return deeperClaims_.count({status.st_dev, status.st_ino}) != 0;
    }

    // Opens a subfolder on the walk's mount; nothing (and no message) for a link, a mount point
    // (told by its mount ID: a bind mount of the same file system too) or a folder that went
    // away. `mountPoint`, when given, says whether it was a mount point.
    SharedFolder OpenOnTheMount(const Folder& parent, const std::string& name,
                                const std::string& path, struct stat& status,
                                bool* mountPoint = nullptr) {
        auto child = OpenSharedChild(parent, name);
        if (!child.folder) {
            if (child.error != ELOOP && child.error != ENOTDIR && child.error != ENOENT) {
                Problem(path, child.error);
            }
            return nullptr;
        }
        const MountRead mount = MountOf(*child.folder);
        if (!mount) {
            Problem(path, mount.error);
            return nullptr;
        }
        if (!SameMount(mount.identity, mount_)) {
            if (mountPoint != nullptr) {
                *mountPoint = true;
            }
            return nullptr;
        }
        status = child.status;
        return child.folder;
    }

    bool List(const Folder& folder, const std::string& path, std::vector<FolderEntry>& entries) {
        if (const int error = folder.ListEntries(entries); error != 0) {
            Problem(path, error);
            return false;
        }
        return true;
    }

    void VisitBelow(const SharedFolder& parent, const std::string& name, const std::string& path,
                    Chain chain) {
        struct stat status {};
        if (auto folder = OpenOnTheMount(*parent, name, path, status);
            folder && !ClaimedDeeper(status)) {
            Visit(folder, path, std::move(chain));
        }
    }

    // One folder of the walk: what it is (not walked at all, an output in itself, the folder of
    // projects), then its files and its subfolders.
    void Visit(const SharedFolder& folder, const std::string& path, Chain chain) {
        std::vector<FolderEntry> entries;
        if (!List(*folder, path, entries)) {
            return;
        }
        VisitListed(folder, path, std::move(chain), entries);
    }

    static bool NotWalked(const std::vector<FolderEntry>& entries) {
        const auto kinds = ProjectKinds();
        return std::any_of(kinds.begin(), kinds.end(), [&](const ProjectKindRule& kind) {
            return !kind.notWalkedWhenHolding.empty() &&
                   HasFile(entries, kind.notWalkedWhenHolding);
        });
    }

    // Whether the walk enters a folder of that name that is no output: not one of installed
    // software, nor (unless asked) a hidden one.
    bool Walked(const std::string& name) const {
        return !IsInstalledSoftwareFolder(name) && (hidden_ || !name.starts_with('.'));
    }

    // The kinds whose markers the folder holds and whose marker proofs (if any) hold.
    static std::vector<ProjectKind> KindsOf(const Folder& folder,
                                            const std::vector<FolderEntry>& entries) {
        auto kinds = KindsMarkedBy(entries);
        std::erase_if(kinds, [&](ProjectKind kind) { return !HoldsMarker(kind, folder, entries); });
        return kinds;
    }

    // The kinds whose marker in the folder is its owner's; the others are passed over.
    std::vector<ProjectKind> OwnersKinds(std::vector<ProjectKind> kinds, const Folder& folder,
                                         const struct stat& status, const std::string& path,
                                         const std::vector<FolderEntry>& entries) {
        std::erase_if(kinds, [&](ProjectKind kind) {
            std::string foreign;
            if (MarkedByTheOwner(kind, folder, status, entries, foreign)) {
                return false;
            }
            if (!foreign.empty()) {
                guard_.PassOver(path, kind, BelongsToAnotherUser(foreign));
            }
            return true;
        });
        return kinds;
    }

    void VisitListed(const SharedFolder& folder, const std::string& path, Chain chain,
                     const std::vector<FolderEntry>& entries) {
        if (NotWalked(entries) || (chain && ClaimedAsBuildFolder(folder, path, chain, entries))) {
            return;
        }
        auto kinds = KindsOf(*folder, entries);
        const auto status = kinds.empty() ? StatusRead{} : folder->Status();
        if (!status) {
            Problem(path, status.error);
            kinds.clear();
        }
        kinds = OwnersKinds(std::move(kinds), *folder, *status, path, entries);
        // A folder that is an output in itself holds no other project: it is sized, not walked.
        // One that git passes over is walked as any other.
        for (auto kind = kinds.begin(); kind != kinds.end();) {
            const OutputRule* itself = ItselfRule(*kind);
            if (itself == nullptr || !itself->proof.Holds(*folder)) {
                ++kind;
            } else if (FoundWhole(*kind, folder, path, *status, entries)) {
                return;
            } else {
                kind = kinds.erase(kind);
            }
        }
        FolderPlan plan;
        for (const auto kind : kinds) {
            Claims claims = ClaimsOf(kind, folder, path, entries);
            plan.skipped.insert(claims.ruleFolders.begin(), claims.ruleFolders.end());
            if (const auto foreign = ForeignOutput(claims, status->st_uid)) {
                guard_.PassOver(path, kind, BelongsToAnotherUser(*foreign));
                for (const auto& claim : claims.outputs) {
                    LeaveAlone(claim, plan);
                }
                continue;
            }
            // A project with no output here still dates its files, and a kind may have its
            // outputs deeper down; one without any is left out of the result.
            auto& project = NewProject(path, kind, *status);
            Take(project, claims, path, plan);
            chain = std::make_shared<const Enclosing>(Enclosing{&project, chain});
        }
        SizeDeeperClaims(path, plan);
        for (const auto& entry : entries) {
            if (entry.type == EntryType::Folder) {
                VisitSubfolder(folder, path, chain, entry.name, plan);
            } else if (chain && plan.outputFiles.count(entry.name) == 0) {
                NoteModification(*folder, entry.name, chain);
            }
        }
    }

    // What a folder's projects claim of its entries: folders (a subfolder's name, or a path
    // below it), the files of a rule or beside a marker.
    struct ClaimedFolder {
        std::string name;
        std::vector<Credit> credits;
        SharedFolder descriptor;
        struct stat status {};
    };
    struct FolderPlan {
        std::vector<ClaimedFolder> outputFolders;
        std::set<std::string> outputFiles;  // files of a rule in the folder itself
        // The folders of a rule's files, and outputs passed over: neither walked nor sized.
        std::set<std::string> skipped;

        void AddFolder(const std::string& name, SharedFolder descriptor, const struct stat& status,
                       Credit credit) {
            for (auto& claimed : outputFolders) {
                if (claimed.name == name) {
                    claimed.credits.push_back(credit);
                    return;
                }
            }
            outputFolders.push_back({name, {credit}, std::move(descriptor), status});
        }
    };

    // The folders claimed below a subfolder are sized now, and the walk leaves them alone when
    // it reaches them.
    void SizeDeeperClaims(const std::string& path, const FolderPlan& plan) {
        for (const auto& claimed : plan.outputFolders) {
            if (claimed.name.find('/') == std::string::npos) {
                continue;
            }
            ClaimDeeper(claimed.status);
            if (sized_) {
                auto credits = std::make_shared<const std::vector<Credit>>(claimed.credits);
                pool_.Add([this, descriptor = claimed.descriptor,
                           below = PathBelow(path, claimed.name),
                           credits] { Size(descriptor, below, credits); });
            }
        }
    }

    // A folder below a project that holds what a kind's build folder holds, and names that
    // project (the nearest that it names) as its source: an output of it, sized and not walked.
    // One of another user's, or one git tracks, passes over its project or itself, and is not
    // walked either.
    bool ClaimedAsBuildFolder(const SharedFolder& folder, const std::string& path,
                              const Chain& chain, const std::vector<FolderEntry>& entries) {
        for (auto link = chain.get(); link != nullptr; link = link->next.get()) {
            ProjectState& project = *link->project;
            for (const auto& build : BuildFolders()) {
                if (project.kind != build.kind || !Lists(entries, build.rule->name) ||
                    !build.rule->source(*folder, project.folderStatus)) {
                    continue;
                }
                const auto status = folder->Status();
                if (!status) {
                    return false;
                }
                TakeDeepOutput(project, folder, path, *status, entries);
                return true;
            }
        }
        return false;
    }

    void VisitSubfolder(const SharedFolder& folder, const std::string& path, const Chain& chain,
                        const std::string& name, const FolderPlan& plan) {
        const std::string below = PathBelow(path, name);
        for (const auto& claimed : plan.outputFolders) {
            if (claimed.name == name) {
                if (sized_) {
                    auto credits = std::make_shared<const std::vector<Credit>>(claimed.credits);
                    pool_.Add([this, descriptor = claimed.descriptor, below, credits] {
                        Size(descriptor, below, credits);
                    });
                }
                return;
            }
        }
        if (IsVersionControlFolder(name) || plan.skipped.count(name) != 0) {
            return;
        }
        // An output a kind names at any depth is found even where its name begins with ".".
        for (const auto& deep : DeepOutputs()) {
            if (!NameMatches(deep.rule->name, name)) {
                continue;
            }
            if (ProjectState* project = Nearest(chain, deep.kind)) {
                const OutputRule* rule = deep.rule;
                pool_.Add([this, folder, name, below, chain, project, rule] {
                    VisitDeepOutput(folder, name, below, chain, *project, *rule);
                });
                return;
            }
        }
        if (!Walked(name)) {
            return;
        }
        pool_.Add([this, folder, name, below, chain] { VisitBelow(folder, name, below, chain); });
    }

    static ProjectState* Nearest(const Chain& chain, ProjectKind kind) {
        for (auto link = chain.get(); link != nullptr; link = link->next.get()) {
            if (link->project->kind == kind) {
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

    // A folder that may be an output at any depth below its project: an output when its proof
    // holds, else a folder like any other.
    void VisitDeepOutput(const SharedFolder& parent, const std::string& name,
                         const std::string& path, const Chain& chain, ProjectState& project,
                         const OutputRule& rule) {
        struct stat status {};
        auto folder = OpenOnTheMount(*parent, name, path, status);
        std::vector<FolderEntry> entries;
        if (!folder || !List(*folder, path, entries)) {
            return;
        }
        if (!rule.proof.Holds(*folder)) {
            if (Walked(name)) {
                VisitListed(folder, path, chain, entries);
            }
            return;
        }
        TakeDeepOutput(project, folder, path, status, entries);
    }

    // An output found below the project by the walk (at any depth, a build folder): the
    // project's when it is its owner's and git leaves it, then sized.
    void TakeDeepOutput(ProjectState& project, const SharedFolder& folder, const std::string& path,
                        const struct stat& status, const std::vector<FolderEntry>& entries) {
        const std::string below = RelativeTo(project, path);
        if (status.st_uid != project.owner()) {
            project.NoteForeignOutput(below);
            return;
        }
        if (!guard_.LeftByGit(project.kind, path)) {
            return;
        }
        auto& output = project.AddOutput(below + "/", true, status);
        project.CountFolder(output, status);
        if (sized_) {
            SizeListed(folder, path, {Credit{&project, &output}}, entries);
        }
    }

    // A folder that is its kind's output (a tagged cache), sized whole; false when git passes
    // it over. The walk's root itself is emptied and kept: its own blocks stay.
    bool FoundWhole(ProjectKind kind, const SharedFolder& folder, const std::string& path,
                    const struct stat& status, const std::vector<FolderEntry>& entries) {
        if (!guard_.LeftByGit(kind, path)) {
            return false;
        }
        auto& project = NewProject(path, kind, status);
        auto& output = project.AddOutput("./", true, status);
        if (!path.empty()) {
            project.CountFolder(output, status);
        }
        if (sized_) {
            SizeListed(folder, path, {Credit{&project, &output}}, entries);
        }
        return true;
    }

    // What a kind claims in a project folder before it is taken: the output folders and files
    // that pass its proofs, and the folders of a rule's files, which the walk leaves alone.
    struct Claims {
        struct Output {
            std::string path;     // below the project: "target/", "debug/a.obj", "a.obj"
            std::string name;     // the entry of the project folder it is or lies in, or the
                                  // path of a folder claimed deeper ("project/target")
            SharedFolder folder;  // an output folder, open; nothing for a file
            struct stat status {};
        };
        std::vector<Output> outputs;
        std::set<std::string> ruleFolders;
    };

    Claims ClaimsOf(ProjectKind kind, const SharedFolder& folder, const std::string& path,
                    const std::vector<FolderEntry>& entries) {
        Claims claims;
        std::set<std::string_view> claimed;
        for (const auto& rule : kind->outputs) {
            if (!rule.beside.empty() && claimed.count(rule.beside) == 0) {
                continue;
            }
            switch (rule.where) {
                case Where::Named:
                    if (ClaimFolder(*folder, path, std::string(rule.name), rule, claims)) {
                        claimed.insert(rule.name);
                    }
                    break;
                case Where::AnySubfolder:
                    for (const auto& entry : entries) {
                        if (entry.type == EntryType::Folder) {
                            ClaimFolder(*folder, path, entry.name, rule, claims);
                        }
                    }
                    break;
                case Where::Beside:
                    ClaimBeside(*folder, path, entries, rule, claims);
                    break;
                case Where::AnyDepth:  // met by the walk
                case Where::BuildFolder:
                case Where::Itself:
                    break;
            }
        }
        if (kind->ruleFiles) {
            ClaimRuleFiles(*kind->ruleFiles, folder, path, entries, claims);
        }
        return claims;
    }

    // The first claimed output, by path below the project, that is not the owner's.
    static std::optional<std::string> ForeignOutput(const Claims& claims, uid_t owner) {
        std::optional<std::string> foreign;
        for (const auto& output : claims.outputs) {
            std::string below = output.path;
            if (below.ends_with('/')) {
                below.pop_back();
            }
            if (output.status.st_uid != owner && (!foreign || below < *foreign)) {
                foreign = std::move(below);
            }
        }
        return foreign;
    }

    // An output folder claimed and then passed over: the walk neither enters nor sizes it.
    void LeaveAlone(const Claims::Output& claim, FolderPlan& plan) {
        if (!claim.folder) {
            return;
        }
        if (claim.name.find('/') != std::string::npos) {
            ClaimDeeper(claim.status);
        } else {
            plan.skipped.insert(claim.name);
        }
    }

    // The claimed outputs that git leaves to the cleaning become the project's: a folder to be
    // sized, a file counted now.
    void Take(ProjectState& project, Claims& claims, const std::string& path, FolderPlan& plan) {
        for (auto& claim : claims.outputs) {
            const bool isFolder = claim.folder != nullptr;
            std::string below = claim.path;
            if (isFolder) {
                below.pop_back();
            }
            if (!guard_.LeftByGit(project.kind, PathBelow(path, below))) {
                LeaveAlone(claim, plan);
                continue;
            }
            auto& output = project.AddOutput(claim.path, isFolder, claim.status);
            if (isFolder) {
                project.CountFolder(output, claim.status);
                plan.AddFolder(claim.name, std::move(claim.folder), claim.status,
                               Credit{&project, &output});
                continue;
            }
            output.found.readOnly = !HasWriteBit(claim.status);
            project.CountFile(output, claim.status);
            if (claim.name == claim.path) {
                plan.outputFiles.insert(claim.name);
            }
        }
    }

    // The entries of the project folder that the rule picks: each file an output of its own,
    // each folder an output like any other.
    void ClaimBeside(const Folder& folder, const std::string& path,
                     const std::vector<FolderEntry>& entries, const OutputRule& rule,
                     Claims& claims) {
        const FileNames files = FileNamesOf(entries);
        for (const auto& entry : entries) {
            if (!rule.entry(entry, files)) {
                continue;
            }
            if (entry.type == EntryType::Folder) {
                ClaimFolder(folder, path, entry.name, rule, claims);
            } else {
                ClaimFile(folder, entry.name, entry.name, entry.name, claims);
            }
        }
    }

    // Claims the folder `name` below the project folder (a subfolder, or a path through
    // subfolders) when it is a folder on the walk's mount reached without a link, and the rule's
    // proofs hold: of the project folder, and of the output.
    bool ClaimFolder(const Folder& folder, const std::string& path, const std::string& name,
                     const OutputRule& rule, Claims& claims) {
        struct stat status {};
        SharedFolder output;
        const Folder* parent = &folder;
        std::string below = path;
        for (std::string_view rest = name; !rest.empty();) {
            const auto slash = rest.find('/');
            const std::string part(rest.substr(0, slash));
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            below = PathBelow(below, part);
            output = OpenOnTheMount(*parent, part, below, status);
            if (!output) {
                return false;
            }
            parent = output.get();
        }
        if (!output || !rule.projectProof.Holds(folder) || !rule.proof.Holds(*output)) {
            return false;
        }
        claims.outputs.push_back({name + "/", name, std::move(output), status});
        return true;
    }

    // The files that the one-project rules of `type` select, each an output: those in the
    // project folder itself, and those in each subfolder a rule names (matched ignoring case),
    // which the walk then leaves alone.
    void ClaimRuleFiles(ProjectType type, const SharedFolder& folder, const std::string& path,
                        const std::vector<FolderEntry>& entries, Claims& claims) {
        for (const auto& rule : CleanRulesFor(type)) {
            if (rule.subdirectory.empty()) {
                for (const auto& entry : entries) {
                    if (entry.type == EntryType::File && SelectedByRule(rule, entry.name)) {
                        ClaimFile(*folder, entry.name, entry.name, entry.name, claims);
                    }
                }
                continue;
            }
            for (const auto& entry : entries) {
                if (entry.type == EntryType::Folder &&
                    velmora::EqualsIgnoringAsciiCase(rule.subdirectory, entry.name) &&
                    ClaimFilesBelow(rule, folder, path, entry.name, claims)) {
                    claims.ruleFolders.insert(entry.name);
                }
            }
        }
    }

    bool ClaimFilesBelow(const CleanRule& rule, const SharedFolder& folder, const std::string& path,
                         const std::string& name, Claims& claims) {
        struct stat status {};
        auto ruleFolder = OpenOnTheMount(*folder, name, PathBelow(path, name), status);
        std::vector<FolderEntry> entries;
        if (!ruleFolder || !List(*ruleFolder, PathBelow(path, name), entries)) {
            return false;
        }
        bool any = false;
        for (const auto& entry : entries) {
            if (entry.type == EntryType::File && SelectedByRule(rule, entry.name)) {
                any = ClaimFile(*ruleFolder, entry.name, name + "/" + entry.name, name, claims) ||
                      any;
            }
        }
        return any;
    }

    // A regular file an output of its own.
    static bool ClaimFile(const Folder& folder, const std::string& name, std::string outputPath,
                          std::string inFolder, Claims& claims) {
        const auto status = folder.Examine(name);
        if (!status || !S_ISREG(status->st_mode)) {
            return false;
        }
        claims.outputs.push_back({std::move(outputPath), std::move(inFolder), nullptr, *status});
        return true;
    }

    // An output folder read as a stream: its files counted to its credits, its subfolders
    // sized by tasks of their own, no listing held.
    void Size(const SharedFolder& folder, const std::string& path, const Credits& credits) {
        const int error = folder->VisitEntries([&](std::string_view name, EntryType type) {
            SizeEntry(folder, path, credits, std::string(name), type);
        });
        if (error != 0) {
            Problem(path, error);
        }
    }

    // The same for a folder listed already (to tell what it is).
    void SizeListed(const SharedFolder& folder, const std::string& path,
                    const std::vector<Credit>& credits, const std::vector<FolderEntry>& entries) {
        const auto shared = std::make_shared<const std::vector<Credit>>(credits);
        for (const auto& entry : entries) {
            SizeEntry(folder, path, shared, entry.name, entry.type);
        }
    }

    // One entry of an output: a subfolder on the walk's mount is sized on another thread, a mount
    // point noted in the output, anything else counted.
    void SizeEntry(const SharedFolder& folder, const std::string& path, const Credits& credits,
                   const std::string& name, EntryType type) {
        if (type == EntryType::Folder) {
            const std::string below = PathBelow(path, name);
            pool_.Add([this, folder, name, below, credits] {
                struct stat status {};
                bool mountPoint = false;
                if (auto sub = OpenOnTheMount(*folder, name, below, status, &mountPoint)) {
                    for (const auto& credit : *credits) {
                        credit.project->CountFolder(*credit.output, status);
                    }
                    Size(sub, below, credits);
                } else if (mountPoint) {
                    for (const auto& credit : *credits) {
                        credit.output->holdsMount = true;
                    }
                }
            });
            return;
        }
        const auto status = folder->Examine(name);
        if (!status) {
            return;
        }
        for (const auto& credit : *credits) {
            Count(credit, *status);
        }
    }

    static void Count(const Credit& credit, const struct stat& status) {
        credit.project->CountFile(*credit.output, status);
        if (DatedByItsOutputs(credit.project->kind)) {
            credit.project->NoteModification(status.st_mtim.tv_sec);
        }
    }

    // Before the pool: the pool's threads end first, and then libgit2, whose state of each of
    // its threads is freed as that thread ends only while libgit2 is still set up.
    OutputGuard guard_;
    WorkPool pool_;
    bool sized_;           // outputs are read to their end
    bool hidden_;          // folders whose names begin with "." are walked too
    MountIdentity mount_;  // the root's: the walk stays on it
    std::mutex mutex_;     // guards projects_, problems_ and deeperClaims_
    std::deque<ProjectState> projects_;
    std::vector<WalkProblem> problems_;
    std::set<FileId> deeperClaims_;
    std::atomic<bool> anyDeeperClaim_{false};
};

}  // namespace

ProjectSearch FindProjects(const SharedFolder& root, const WalkSettings& settings) {
    Finder finder(root, settings);
    return finder.Run();
}

}  // namespace tidrak
