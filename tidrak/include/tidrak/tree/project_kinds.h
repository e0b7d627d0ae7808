// The kinds of project that `tidrak --projects` finds in a tree, one row each in one table: its
// name, the marker that makes a folder a project of the kind, the outputs its builds leave and
// the proof that a folder is one. A proof that needs code is a named predicate the row points
// to (kind_proofs.h). The finder (project_finder.h) applies the rows to what it lists and knows
// no kind by name: adding a kind is adding its row, and its tests.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tidrak/fs/folder.h"
#include "tidrak/project/clean_rules.h"

namespace tidrak {

// A test of a folder, held open, that its name alone does not settle, with the one word the
// row gives it: the entry it must hold, the dependency a manifest must name.
using FolderTest = bool (*)(const Folder& folder, std::string_view word);

struct FolderProof {
    FolderTest test = nullptr;  // none: nothing to prove
    std::string_view word;

    bool Holds(const Folder& folder) const { return test == nullptr || test(folder, word); }
    bool empty() const { return test == nullptr; }
};

// Whether a build folder, held open, names the folder of that status as the source it was
// configured from (CMake's cache, Meson's introspection).
using SourceTest = bool (*)(const Folder& buildFolder, const struct stat& projectFolder);

// The names of a listed folder's regular files, to look up by name (views into the listing).
using FileNames = std::set<std::string_view>;
FileNames FileNamesOf(std::span<const FolderEntry> listing);

// Whether an entry of the project folder is an output, judged by the folder's other files
// (LaTeX's files are outputs beside a source of the same stem).
using EntryTest = bool (*)(const FolderEntry& entry, const FileNames& files);

// An output a kind's builds leave, and where.
struct OutputRule {
    enum class Where {
        Named,         // `name` below the project folder: "target", or a path "project/target"
        AnyDepth,      // every folder whose name matches `name` below the project, at any depth
        BuildFolder,   // every folder below the project, at any depth, holding the entry `name`
                       // and naming the project folder as its source (`source`)
        AnySubfolder,  // every subfolder of the project folder that passes the proof
        Beside,        // the entries of the project folder that `entry` picks: files or folders
        Itself,        // the project folder itself, when the proof holds (a tagged cache)
    };
    Where where = Where::Named;
    // A name, or a pattern: "*.egg-info" matches by its end, "scala-*" by its start. An entry a
    // folder must hold ends in '/' when it is a folder: "meson-private/".
    std::string_view name;
    FolderProof proof;         // of the output folder
    FolderProof projectProof;  // of the project folder ("package.json names next")
    // An output claimed only when the output of that name was, in the same project folder
    // (.NET's bin/ only beside a restored obj/).
    std::string_view beside;
    SourceTest source = nullptr;  // BuildFolder
    EntryTest entry = nullptr;    // Beside

    constexpr OutputRule If(FolderTest test, std::string_view word = {}) const {
        OutputRule rule = *this;
        rule.proof = {test, word};
        return rule;
    }
    constexpr OutputRule When(FolderTest test, std::string_view word = {}) const {
        OutputRule rule = *this;
        rule.projectProof = {test, word};
        return rule;
    }
    constexpr OutputRule Beside(std::string_view claimed) const {
        OutputRule rule = *this;
        rule.beside = claimed;
        return rule;
    }
};

struct ProjectKindRule {
    std::string_view name;  // as --kind takes it and the list prints it
    // A folder is a project of the kind when it holds one of these as a regular file (a name,
    // or a path below it such as "ProjectSettings/ProjectVersion.txt"), or a regular file with
    // one of these extensions (compared ignoring ASCII case)...
    std::span<const std::string_view> markerNames;
    std::span<const std::string_view> markerExtensions;
    // ...and, where given, the folder passes this proof (the content of a tag, a lock file
    // beside the manifest).
    FolderProof markerProof;
    std::span<const OutputRule> outputs;
    // The files that the one-project run's rule of this type selects, each an output: in the
    // rule's subdirectories (Visual C++'s debug and release, which the walk then leaves alone)
    // or in the project folder itself (Builder's).
    std::optional<ProjectType> ruleFiles;
    // A folder holding a regular file of this name is not walked at all, for any kind (a
    // Python virtual environment holds pyvenv.cfg).
    std::string_view notWalkedWhenHolding;
    // Said after the name where --help lists the kinds.
    std::string_view note;
};

// A kind, as the table's row; compare by address.
using ProjectKind = const ProjectKindRule*;

// Every kind, in the order of the table that --help and the README show.
std::span<const ProjectKindRule> ProjectKinds();
// The kind's place in the table: the order of two projects of one folder.
std::size_t KindOrder(ProjectKind kind);
std::optional<ProjectKind> KindNamed(std::string_view name);
// "vc, builder, cargo, ...": for the usage error that names the known kinds.
std::string KindNameList();
// "vc, builder, ... and cache (a folder tagged with CACHEDIR.TAG)": for --help.
std::string KindsDescribed();

// The kinds whose markers are among a folder's entries, in table order: a marker name among its
// regular files, a marker path whose first folder it holds (the file below still to be
// examined, see HoldsMarker), a regular file with a marker extension. Their marker proofs are
// still to be asked.
std::vector<ProjectKind> KindsMarkedBy(std::span<const FolderEntry> entries);
// The kind's markers that a folder's entries show, as paths below the folder in name order: its
// regular files of a marker name or extension ("pom.xml", "App.csproj") and the marker paths
// whose first folder it holds ("ProjectSettings/ProjectVersion.txt", still to be examined).
std::vector<std::string> MarkersListed(ProjectKind kind, std::span<const FolderEntry> entries);
// Whether the folder holds the kind's marker as a regular file, and passes its marker proof.
bool HoldsMarker(ProjectKind kind, const Folder& folder, std::span<const FolderEntry> entries);
// Whether the kind may be its own output (a tagged cache): then it is dated by what its outputs
// hold, the sources being the outputs themselves.
bool DatedByItsOutputs(ProjectKind kind);

// Whether a name matches a rule's name or pattern ("*.egg-info", "scala-*").
bool NameMatches(std::string_view pattern, std::string_view name);

// Version-control folders, never walked for projects.
bool IsVersionControlFolder(std::string_view name);
// Folders that installed software lives in (node_modules, site-packages, dist-packages): nothing
// in them is ever a project, whatever it holds.
bool IsInstalledSoftwareFolder(std::string_view name);

}  // namespace tidrak
