#include "tidrak/tree/project_kinds.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "velmora/file_extension.h"

namespace tidrak {

namespace {

using namespace std::string_view_literals;
using Where = OutputRule::Where;

// The proofs that need code, each named for what it checks.

bool Exists(const Folder& folder, const std::string& name) {
    return static_cast<bool>(folder.Examine(name));
}

bool AnyFileIs(const Folder& folder, bool (*wanted)(std::string_view name)) {
    std::vector<FolderEntry> entries;
    return folder.ListEntries(entries) == 0 &&
           std::any_of(entries.begin(), entries.end(), [&](const FolderEntry& entry) {
               return entry.type == EntryType::File && wanted(entry.name);
           });
}

// Cargo's target/: its tag, or the compiler's notes.
bool HoldsCargoOutput(const Folder& folder) {
    return Exists(folder, "CACHEDIR.TAG") || Exists(folder, ".rustc_info.json");
}

bool HoldsCMakeCache(const Folder& folder) {
    const auto status = folder.Examine("CMakeCache.txt");
    return status && S_ISREG(status->st_mode);
}

// What .NET's restore leaves in obj/: project.assets.json or a "*.nuget.*" file.
bool HoldsNuGetRestore(const Folder& folder) {
    return AnyFileIs(folder, [](std::string_view name) {
        return name == "project.assets.json" || name.find(".nuget.") != std::string_view::npos;
    });
}

// A __pycache__ that holds only Python's compiled files, "*.pyc".
bool HoldsOnlyBytecode(const Folder& folder) {
    std::vector<FolderEntry> entries;
    return folder.ListEntries(entries) == 0 &&
           std::all_of(entries.begin(), entries.end(), [](const FolderEntry& entry) {
               return entry.type == EntryType::File && entry.name.size() > 4 &&
                      entry.name.ends_with(".pyc");
           });
}

// A CACHEDIR.TAG that starts with the Cache Directory Tagging signature (a link or a folder by
// that name is no tag).
bool HoldsCacheTag(const Folder& folder) {
    constexpr std::string_view kSignature = "Signature: 8a477f597d28d172789f06886806bc55";
    const int fd =
        openat(folder.descriptor(), "CACHEDIR.TAG", O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    std::string start(kSignature.size(), '\0');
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
    return got == start.size() && start == kSignature;
}

// The table.

constexpr std::array kVisualCppMarkers = {"dsp"sv, "dsw"sv, "vcproj"sv, "vcxproj"sv, "sln"sv};
constexpr std::array kBuilderMarkers = {"bpr"sv, "bpk"sv, "cbproj"sv};
constexpr std::array kCargoMarkers = {"Cargo.toml"sv};
constexpr std::array kCMakeMarkers = {"CMakeLists.txt"sv};
constexpr std::array kNodeMarkers = {"package.json"sv};
constexpr std::array kPythonMarkers = {"pyproject.toml"sv, "setup.py"sv, "setup.cfg"sv,
                                       "requirements.txt"sv};
constexpr std::array kGradleMarkers = {"build.gradle"sv, "build.gradle.kts"sv};
constexpr std::array kMavenMarkers = {"pom.xml"sv};
constexpr std::array kDotNetMarkers = {"csproj"sv, "fsproj"sv, "vbproj"sv};
constexpr std::array kZigMarkers = {"build.zig"sv};
constexpr std::array kStackMarkers = {"stack.yaml"sv};
constexpr std::array kSwiftMarkers = {"Package.swift"sv};
constexpr std::array kCacheMarkers = {"CACHEDIR.TAG"sv};

// An output by name, at any depth, any subfolder, or the project folder itself.
constexpr OutputRule Named(std::string_view name, FolderProof proof = nullptr,
                           std::string_view beside = {}) {
    return {Where::Named, name, proof, beside};
}
constexpr OutputRule AtAnyDepth(std::string_view name, FolderProof proof) {
    return {Where::AnyDepth, name, proof, {}};
}
constexpr OutputRule AnySubfolder(FolderProof proof) {
    return {Where::AnySubfolder, {}, proof, {}};
}
constexpr OutputRule Itself() {
    return {Where::Itself, {}, nullptr, {}};
}

constexpr std::array kCargoOutputs = {Named("target", HoldsCargoOutput)};
constexpr std::array kCMakeOutputs = {AnySubfolder(HoldsCMakeCache)};
constexpr std::array kNodeOutputs = {Named("node_modules")};
constexpr std::array kPythonOutputs = {
    AtAnyDepth("__pycache__", HoldsOnlyBytecode),
    Named(".pytest_cache"),
    Named(".mypy_cache"),
    Named(".ruff_cache"),
    Named(".tox"),
    Named(".nox"),
    Named(".hypothesis"),
};
constexpr std::array kGradleOutputs = {Named("build"), Named(".gradle")};
constexpr std::array kMavenOutputs = {Named("target")};
constexpr std::array kDotNetOutputs = {Named("obj", HoldsNuGetRestore),
                                       Named("bin", nullptr, "obj")};
constexpr std::array kZigOutputs = {Named("zig-cache"), Named(".zig-cache"), Named("zig-out")};
constexpr std::array kStackOutputs = {Named(".stack-work")};
constexpr std::array kSwiftOutputs = {Named(".build")};
constexpr std::array kCacheOutputs = {Itself()};

// A row of the table, written field by field.
struct Row : ProjectKindRule {
    explicit Row(std::string_view kindName) { name = kindName; }
    Row& Marked(std::span<const std::string_view> names) {
        markerNames = names;
        return *this;
    }
    Row& MarkedByExtension(std::span<const std::string_view> extensions) {
        markerExtensions = extensions;
        return *this;
    }
    Row& ProvenBy(FolderProof proof) {
        markerProof = proof;
        return *this;
    }
    Row& Outputs(std::span<const OutputRule> rules) {
        outputs = rules;
        return *this;
    }
    Row& FilesOfTheRule(ProjectType type) {
        ruleFiles = type;
        return *this;
    }
    Row& NotWalkedWhenHolding(std::string_view fileName) {
        notWalkedWhenHolding = fileName;
        return *this;
    }
    Row& Note(std::string_view text) {
        note = text;
        return *this;
    }
};

const std::array<ProjectKindRule, 13> kKinds = {
    Row("vc").MarkedByExtension(kVisualCppMarkers).FilesOfTheRule(ProjectType::VisualCpp),
    Row("builder").MarkedByExtension(kBuilderMarkers).FilesOfTheRule(ProjectType::BorlandBuilder),
    Row("cargo").Marked(kCargoMarkers).Outputs(kCargoOutputs),
    Row("cmake").Marked(kCMakeMarkers).Outputs(kCMakeOutputs),
    Row("node").Marked(kNodeMarkers).Outputs(kNodeOutputs),
    Row("python").Marked(kPythonMarkers).Outputs(kPythonOutputs).NotWalkedWhenHolding("pyvenv.cfg"),
    Row("gradle").Marked(kGradleMarkers).Outputs(kGradleOutputs),
    Row("maven").Marked(kMavenMarkers).Outputs(kMavenOutputs),
    Row("dotnet").MarkedByExtension(kDotNetMarkers).Outputs(kDotNetOutputs),
    Row("zig").Marked(kZigMarkers).Outputs(kZigOutputs),
    Row("stack").Marked(kStackMarkers).Outputs(kStackOutputs),
    Row("swift").Marked(kSwiftMarkers).Outputs(kSwiftOutputs),
    Row("cache")
        .Marked(kCacheMarkers)
        .ProvenBy(HoldsCacheTag)
        .Outputs(kCacheOutputs)
        .Note("a folder tagged with CACHEDIR.TAG"),
};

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

bool IsMarker(const ProjectKindRule& row, std::string_view name) {
    return std::find(row.markerNames.begin(), row.markerNames.end(), name) !=
               row.markerNames.end() ||
           HasExtensionIn(name, row.markerExtensions);
}

}  // namespace

std::span<const ProjectKindRule> ProjectKinds() {
    return kKinds;
}

std::size_t KindOrder(ProjectKind kind) {
    return static_cast<std::size_t>(kind - kKinds.data());
}

std::optional<ProjectKind> KindNamed(std::string_view name) {
    for (const auto& row : kKinds) {
        if (row.name == name) {
            return &row;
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

std::string KindsDescribed() {
    std::string list;
    for (std::size_t i = 0; i < kKinds.size(); ++i) {
        const auto& row = kKinds[i];
        list += i == 0 ? "" : i + 1 == kKinds.size() ? " and " : ", ";
        list += std::string(row.name);
        if (!row.note.empty()) {
            list += " (" + std::string(row.note) + ")";
        }
    }
    return list;
}

std::vector<ProjectKind> KindsMarkedBy(std::span<const std::string> fileNames) {
    std::vector<ProjectKind> kinds;
    for (const auto& row : kKinds) {
        if (std::any_of(fileNames.begin(), fileNames.end(),
                        [&](const std::string& name) { return IsMarker(row, name); })) {
            kinds.push_back(&row);
        }
    }
    return kinds;
}

bool IsMarkerOf(ProjectKind kind, std::string_view fileName) {
    return IsMarker(*kind, fileName);
}

bool IsItsOwnOutput(ProjectKind kind) {
    return std::any_of(kind->outputs.begin(), kind->outputs.end(),
                       [](const OutputRule& output) { return output.where == Where::Itself; });
}

bool IsVersionControlFolder(std::string_view name) {
    return name == ".git" || name == ".hg" || name == ".svn";
}

bool IsInstalledSoftwareFolder(std::string_view name) {
    return name == "node_modules" || name == "site-packages" || name == "dist-packages";
}

}  // namespace tidrak
