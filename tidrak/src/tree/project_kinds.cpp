#include "tidrak/tree/project_kinds.h"

#include <algorithm>
#include <array>

#include "velmora/file_extension.h"

namespace tidrak {

namespace {

using namespace std::string_view_literals;

struct KindRow {
    ProjectKind kind;
    std::string_view name;
    std::span<const std::string_view> markerNames;       // exact file names
    std::span<const std::string_view> markerExtensions;  // compared ignoring ASCII case
    std::span<const std::string_view> outputFolders;
};

constexpr std::array kVisualCppMarkers = {"dsp"sv, "dsw"sv, "vcproj"sv, "vcxproj"sv, "sln"sv};
constexpr std::array kBuilderMarkers = {"bpr"sv, "bpk"sv, "cbproj"sv};
constexpr std::array kDotNetMarkers = {"csproj"sv, "fsproj"sv, "vbproj"sv};
constexpr std::array kCargoMarkers = {"Cargo.toml"sv};
constexpr std::array kCMakeMarkers = {"CMakeLists.txt"sv};
constexpr std::array kNodeMarkers = {"package.json"sv};
constexpr std::array kPythonMarkers = {"pyproject.toml"sv, "setup.py"sv, "setup.cfg"sv,
                                       "requirements.txt"sv};
constexpr std::array kGradleMarkers = {"build.gradle"sv, "build.gradle.kts"sv};
constexpr std::array kMavenMarkers = {"pom.xml"sv};
constexpr std::array kZigMarkers = {"build.zig"sv};
constexpr std::array kStackMarkers = {"stack.yaml"sv};
constexpr std::array kSwiftMarkers = {"Package.swift"sv};

constexpr std::array kTargetFolder = {"target"sv};
constexpr std::array kNodeFolders = {"node_modules"sv};
constexpr std::array kPythonFolders = {".pytest_cache"sv, ".mypy_cache"sv, ".ruff_cache"sv,
                                       ".tox"sv,          ".nox"sv,        ".hypothesis"sv};
constexpr std::array kGradleFolders = {"build"sv, ".gradle"sv};
constexpr std::array kDotNetFolders = {"bin"sv, "obj"sv};
constexpr std::array kZigFolders = {"zig-cache"sv, ".zig-cache"sv, "zig-out"sv};
constexpr std::array kStackFolders = {".stack-work"sv};
constexpr std::array kSwiftFolders = {".build"sv};

const std::array kKinds = {
    KindRow{ProjectKind::VisualCpp, "vc", {}, kVisualCppMarkers, {}},
    KindRow{ProjectKind::Builder, "builder", {}, kBuilderMarkers, {}},
    KindRow{ProjectKind::Cargo, "cargo", kCargoMarkers, {}, kTargetFolder},
    KindRow{ProjectKind::CMake, "cmake", kCMakeMarkers, {}, {}},
    KindRow{ProjectKind::Node, "node", kNodeMarkers, {}, kNodeFolders},
    KindRow{ProjectKind::Python, "python", kPythonMarkers, {}, kPythonFolders},
    KindRow{ProjectKind::Gradle, "gradle", kGradleMarkers, {}, kGradleFolders},
    KindRow{ProjectKind::Maven, "maven", kMavenMarkers, {}, kTargetFolder},
    KindRow{ProjectKind::DotNet, "dotnet", {}, kDotNetMarkers, kDotNetFolders},
    KindRow{ProjectKind::Zig, "zig", kZigMarkers, {}, kZigFolders},
    KindRow{ProjectKind::Stack, "stack", kStackMarkers, {}, kStackFolders},
    KindRow{ProjectKind::Swift, "swift", kSwiftMarkers, {}, kSwiftFolders},
    KindRow{ProjectKind::Cache, "cache", {}, {}, {}},
};

constexpr std::array kAllKinds = {
    ProjectKind::VisualCpp, ProjectKind::Builder, ProjectKind::Cargo,  ProjectKind::CMake,
    ProjectKind::Node,      ProjectKind::Python,  ProjectKind::Gradle, ProjectKind::Maven,
    ProjectKind::DotNet,    ProjectKind::Zig,     ProjectKind::Stack,  ProjectKind::Swift,
    ProjectKind::Cache,
};

const KindRow& RowOf(ProjectKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

bool HasExtensionIn(std::string_view name, std::span<const std::string_view> extensions) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const auto extension = name.substr(dot + 1);
    return std::any_of(extensions.begin(), extensions.end(), [&](std::string_view candidate) {
        return velmora::EqualsIgnoringAsciiCase(extension, candidate);
    });
}

bool IsMarker(const KindRow& row, std::string_view name) {
    return std::find(row.markerNames.begin(), row.markerNames.end(), name) !=
               row.markerNames.end() ||
           HasExtensionIn(name, row.markerExtensions);
}

}  // namespace

std::span<const ProjectKind> AllProjectKinds() {
    return kAllKinds;
}

std::string_view KindName(ProjectKind kind) {
    return RowOf(kind).name;
}

std::optional<ProjectKind> KindNamed(std::string_view name) {
    for (const auto& row : kKinds) {
        if (row.name == name) {
            return row.kind;
        }
    }
    return std::nullopt;
}

std::string KindNameList() {
    std::string list;
    for (const auto& row : kKinds) {
        list += (list.empty() ? "" : ", ") + std::string(row.name);
    }
    return list;
}

std::vector<ProjectKind> KindsMarkedBy(std::span<const std::string> fileNames) {
    std::vector<ProjectKind> kinds;
    for (const auto& row : kKinds) {
        if (std::any_of(fileNames.begin(), fileNames.end(),
                        [&](const std::string& name) { return IsMarker(row, name); })) {
            kinds.push_back(row.kind);
        }
    }
    return kinds;
}

std::span<const std::string_view> OutputFolderNames(ProjectKind kind) {
    return RowOf(kind).outputFolders;
}

bool IsVersionControlFolder(std::string_view name) {
    return name == ".git" || name == ".hg" || name == ".svn";
}

bool IsPythonBytecode(std::string_view name) {
    return name.size() > 4 && name.substr(name.size() - 4) == ".pyc";
}

bool IsNuGetRestoreFile(std::string_view name) {
    return name == "project.assets.json" || name.find(".nuget.") != std::string_view::npos;
}

}  // namespace tidrak
