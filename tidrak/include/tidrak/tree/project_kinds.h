// The kinds of project that `tidrak --projects` finds in a tree: the marker that makes a folder
// a project of each kind, and the names of the folders its builds leave. Nothing here touches
// the file system; the finder applies these rules to what it lists and proves each output.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tidrak {

enum class ProjectKind {
    VisualCpp,
    Builder,
    Cargo,
    CMake,
    Node,
    Python,
    Gradle,
    Maven,
    DotNet,
    Zig,
    Stack,
    Swift,
    Cache,
};

// Every kind, in the order of the table that --help and the README show.
std::span<const ProjectKind> AllProjectKinds();

// "vc", "builder", "cargo", ... as --kind takes them and the list prints them.
std::string_view KindName(ProjectKind kind);
std::optional<ProjectKind> KindNamed(std::string_view name);
// "vc, builder, cargo, ...": for the usage error that names the known kinds.
std::string KindNameList();

// The kinds whose marker is among the names of a folder's entries (regular files only), in
// table order. The cache kind is not among them: its tag is proven by its content.
std::vector<ProjectKind> KindsMarkedBy(std::span<const std::string> fileNames);

// The subfolders a kind's builds leave directly in the project folder, by name. The CMake kind
// has none by name (any subfolder holding a CMakeCache.txt); Python's __pycache__ at any depth
// is decided apart (see IsPythonBytecodeFolderName).
std::span<const std::string_view> OutputFolderNames(ProjectKind kind);

inline constexpr std::string_view kPythonBytecodeFolder = "__pycache__";
inline constexpr std::string_view kCacheTagName = "CACHEDIR.TAG";
// The first bytes of a valid CACHEDIR.TAG, the signature that marks a cache folder.
inline constexpr std::string_view kCacheTagSignature =
    "Signature: 8a477f597d28d172789f06886806bc55";

// Version-control folders, never walked for projects.
bool IsVersionControlFolder(std::string_view name);

// Python's compiled files: "*.pyc".
bool IsPythonBytecode(std::string_view name);
// What .NET restore leaves in obj/: project.assets.json or a "*.nuget.*" file.
bool IsNuGetRestoreFile(std::string_view name);

}  // namespace tidrak
