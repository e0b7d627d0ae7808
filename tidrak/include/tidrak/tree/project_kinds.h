// The kinds of project that `tidrak --projects` finds in a tree, one row each in one table: its
// name, the marker that makes a folder a project of the kind, the outputs its builds leave and
// the proof that a folder is one. A proof that needs code is a named predicate the row points
// to. The finder (project_finder.h) applies the rows to what it lists and knows no kind by name:
// adding a kind is adding its row, and its tests.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tidrak/fs/folder.h"
#include "tidrak/project/clean_rules.h"

namespace tidrak {

// A test of a folder, held open, that its name alone does not settle.
using FolderProof = bool (*)(const Folder& folder);

// An output a kind's builds leave, and where.
struct OutputRule {
    enum class Where {
        Named,         // the subfolder `name` of the project folder
        AnySubfolder,  // every subfolder of the project folder that passes the proof
        AnyDepth,      // every folder `name` below the project, at any depth
        Itself,        // the project folder itself (a tagged cache)
    };
    Where where = Where::Named;
    std::string_view name;
    FolderProof proof = nullptr;  // none: the name is proof enough
    // An output claimed only when the output of that name was, in the same project folder
    // (.NET's bin/ only beside a restored obj/).
    std::string_view beside;
};

struct ProjectKindRule {
    std::string_view name;  // as --kind takes it and the list prints it
    // A folder is a project of the kind when one of its regular files has one of these names,
    // or one of these extensions (compared ignoring ASCII case)...
    std::span<const std::string_view> markerNames;
    std::span<const std::string_view> markerExtensions;
    // ...and, where given, the folder passes this proof (the content of a tag).
    FolderProof markerProof = nullptr;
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

// The kinds whose marker names or extensions are among a folder's regular files, in table
// order (their marker proofs still to be asked).
std::vector<ProjectKind> KindsMarkedBy(std::span<const std::string> fileNames);
// Whether a regular file of that name marks a folder as a project of the kind.
bool IsMarkerOf(ProjectKind kind, std::string_view fileName);
// Whether the kind's one output is its project folder itself.
bool IsItsOwnOutput(ProjectKind kind);

// Version-control folders, never walked for projects.
bool IsVersionControlFolder(std::string_view name);
// Folders that installed software lives in (node_modules, site-packages, dist-packages): nothing
// in them is ever a project, whatever it holds.
bool IsInstalledSoftwareFolder(std::string_view name);

}  // namespace tidrak
