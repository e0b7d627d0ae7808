/*
 * Decides which kinds of project a folder is, and which outputs go with each kind, from one
 * constant table, kKinds. A ProjectKind is a pointer to a row of that table, so kinds are compared
 * by address and ordered by position. KindsMarkedBy finds the candidate rows for a listing through
 * a MarkerIndex, by names alone; HoldsMarker then settles a candidate by looking on the disk for
 * what a listing cannot show. MarkersListed works out again which entries did the marking, so its
 * matching and the index's must agree. The rows only view the marker and output arrays, which must
 * outlive them.
 */
#include "tidrak/tree/project_kinds.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "tidrak/tree/kind_proofs.h"
#include "velmora/file_extension.h"

namespace tidrak {

namespace {

using namespace std::string_view_literals;
using Where = OutputRule::Where;

// The table. Each marker, output and proof as the kind's own tools leave them.

constexpr std::array kVisualCppMarkers = {"dsp"sv, "dsw"sv, "vcproj"sv, "vcxproj"sv, "sln"sv};
// Extensions are written without the dot, since a name is cut after its last dot before the
// comparison: an entry such as ".bpr" or "tar.gz" here would never match a file. Case does not
// matter for them.
constexpr std::array kBuilderMarkers = {"bpr"sv, "bpk"sv, "cbproj"sv};
// Whole file names, unlike extensions, are compared with their case: "cargo.toml" does not mark
// this kind.
constexpr std::array kCargoMarkers = {"Cargo.toml"sv};
constexpr std::array kCMakeMarkers = {"CMakeLists.txt"sv};
constexpr std::array kMesonMarkers = {"meson.build"sv};
constexpr std::array kNodeMarkers = {"package.json"sv};
constexpr std::array kPythonMarkers = {"pyproject.toml"sv, "setup.py"sv, "setup.cfg"sv,
                                       "requirements.txt"sv};
constexpr std::array kJupyterMarkers = {"ipynb"sv};
constexpr std::array kGradleMarkers = {"build.gradle"sv, "build.gradle.kts"sv};
constexpr std::array kMavenMarkers = {"pom.xml"sv};
constexpr std::array kSbtMarkers = {"build.sbt"sv};
constexpr std::array kDotNetMarkers = {"csproj"sv, "fsproj"sv, "vbproj"sv};
constexpr std::array kZigMarkers = {"build.zig"sv};
constexpr std::array kStackMarkers = {"stack.yaml"sv};
constexpr std::array kCabalMarkers = {"cabal.project"sv};
// A package file is named after its package, so it can be known by its extension alone. The row
// takes both arrays, and either one marks the folder.
constexpr std::array kCabalExtensions = {"cabal"sv};
constexpr std::array kSwiftMarkers = {"Package.swift"sv};
constexpr std::array kCocoaPodsMarkers = {"Podfile"sv};
constexpr std::array kComposerMarkers = {"composer.json"sv};
constexpr std::array kDartMarkers = {"pubspec.yaml"sv};
constexpr std::array kElixirMarkers = {"mix.exs"sv};
constexpr std::array kDuneMarkers = {"dune-project"sv};
constexpr std::array kElmMarkers = {"elm.json"sv};
constexpr std::array kTerraformExtensions = {"tf"sv};
constexpr std::array kPixiMarkers = {"pixi.toml"sv};
constexpr std::array kPlatformIoMarkers = {"platformio.ini"sv};
// The one marker that is a path. A listing shows just its first folder, so ProjectSettings/ makes
// the folder a candidate and HoldsMarkerPath then looks for the file.
constexpr std::array kUnityMarkers = {"ProjectSettings/ProjectVersion.txt"sv};
constexpr std::array kUnrealExtensions = {"uproject"sv};
constexpr std::array kGodotMarkers = {"project.godot"sv};
constexpr std::array kLatexExtensions = {"tex"sv};
// Either file makes a candidate; the row's IsCache proof must hold as well.
constexpr std::array kCacheMarkers = {"CACHEDIR.TAG"sv, "ccache.conf"sv};

// An output by name (or a path below the project), by name at any depth, a build folder at any
// depth, any subfolder, entries beside the marker, or the project folder itself.
constexpr OutputRule Rule(Where where, std::string_view name = {}) {
    OutputRule rule;
    rule.where = where;
    rule.name = name;
    return rule;
}
constexpr OutputRule Named(std::string_view name) {
    return Rule(Where::Named, name);
}
constexpr OutputRule AtAnyDepth(std::string_view pattern) {
    return Rule(Where::AnyDepth, pattern);
}
// The name field carries the entry to be found inside the build folder, not the name of the
// folder, which the user chooses freely.
constexpr OutputRule BuildFolderHolding(std::string_view entry, SourceTest source) {
    OutputRule rule = Rule(Where::BuildFolder, entry);
    rule.source = source;
    return rule;
}
constexpr OutputRule AnySubfolder() {
    return Rule(Where::AnySubfolder);
}
// The name stays empty: the test, not a pattern, picks the entries.
constexpr OutputRule BesideTheMarker(EntryTest test) {
    OutputRule rule = Rule(Where::Beside);
    rule.entry = test;
    return rule;
}
constexpr OutputRule Itself() {
    return Rule(Where::Itself);
}

constexpr std::array kCargoOutputs = {Named("target").If(Holds, "CACHEDIR.TAG|.rustc_info.json")};
// CMake builds in whatever folder it is told to, so no fixed name would do. The folder is known by
// its cache file, and the source test ties it to a source folder.
constexpr std::array kCMakeOutputs = {BuildFolderHolding("CMakeCache.txt", CMakeCacheNamesSource)};
constexpr std::array kMesonOutputs = {BuildFolderHolding("meson-private/", MesonInfoNamesSource)};
// The folders of the single tools depend on a word in package.json, which is the package's name
// and may differ from the folder's: .svelte-kit goes with "@sveltejs/kit", .angular with
// "@angular/cli".
constexpr std::array kNodeOutputs = {
    Named("node_modules"),
    Named(".next").When(PackageJsonNames, "next"),
    Named(".nuxt").When(PackageJsonNames, "nuxt"),
    Named(".svelte-kit").When(PackageJsonNames, "@sveltejs/kit"),
    Named(".parcel-cache").When(PackageJsonNames, "parcel"),
    Named(".turbo").When(PackageJsonNames, "turbo"),
    Named(".angular").When(PackageJsonNames, "@angular/cli"),
};
// Python writes a __pycache__ beside the modules it compiles, hence the rule for any depth. A name
// as common as build says little about who made the folder, so its contents are tested too, and
// the two environment folders must hold the pyvenv.cfg that venv writes.
constexpr std::array kPythonOutputs = {
    AtAnyDepth("__pycache__").If(HoldsOnly, "*.pyc"),
    Named(".pytest_cache"),
    Named(".mypy_cache"),
    Named(".ruff_cache"),
    Named(".tox"),
    Named(".nox"),
    Named(".hypothesis"),
    Named(".venv").If(Holds, "pyvenv.cfg"),
    Named("venv").If(Holds, "pyvenv.cfg"),
    Named("build").If(HoldsOnly, "lib*/|bdist.*/|temp.*/"),
    AtAnyDepth("*.egg-info").If(Holds, "PKG-INFO"),
};
// The content test keeps the rule to folders with nothing but checkpoint copies, such as
// "notes-checkpoint.ipynb".
constexpr std::array kJupyterOutputs = {
    Named(".ipynb_checkpoints").If(HoldsOnly, "*-checkpoint.*"),
};
constexpr std::array kGradleOutputs = {Named("build"), Named(".gradle")};
constexpr std::array kMavenOutputs = {Named("target")};
// sbt's own build, in project/, goes with the project's target/.
constexpr std::array kSbtOutputs = {
    Named("target").If(Holds, "streams/|scala-*/"),
    Named("project/target").Beside("target"),
    Named("project/project").Beside("target"),
};
// The files that a NuGet restore leaves in obj/ tell it from a folder that merely has the name.
// bin/ has no such sign, so it leans on obj/.
constexpr std::array kDotNetOutputs = {
    Named("obj").If(Holds, "project.assets.json|*.nuget.*"),
    Named("bin").Beside("obj"),
};
constexpr std::array kZigOutputs = {Named("zig-cache"), Named(".zig-cache"), Named("zig-out")};
constexpr std::array kStackOutputs = {Named(".stack-work")};
constexpr std::array kCabalOutputs = {Named("dist-newstyle").If(Holds, "cache/")};
constexpr std::array kSwiftOutputs = {Named(".build")};
constexpr std::array kCocoaPodsOutputs = {Named("Pods").If(Holds, "Manifest.lock")};
constexpr std::array kComposerOutputs = {Named("vendor").If(Holds, "autoload.php")};
// A Flutter app's build/ goes with the restored .dart_tool/ beside it.
constexpr std::array kDartOutputs = {
    Named(".dart_tool").If(Holds, "package_config.json"),
    Named("build").When(PubspecNames, "flutter").Beside(".dart_tool"),
};
// The language server's build and the fetched dependencies go with a proven _build/; the
// dependencies only where mix.lock pins what fetches them again.
constexpr std::array kElixirOutputs = {
    Named("_build").If(Holds, "dev/|test/|prod/"),
    Named(".elixir_ls").Beside("_build"),
    Named("deps").When(Holds, "mix.lock").Beside("_build"),
};
constexpr std::array kDuneOutputs = {Named("_build").If(Holds, "log")};
constexpr std::array kElmOutputs = {Named("elm-stuff")};
constexpr std::array kTerraformOutputs = {Named(".terraform").If(IsTerraformWorkFolder)};
constexpr std::array kPixiOutputs = {Named(".pixi").If(Holds, "envs/")};
constexpr std::array kPlatformIoOutputs = {Named(".pio").If(Holds, "build/")};
constexpr std::array kUnityOutputs = {Named("Library"), Named("Temp"), Named("Obj"), Named("Logs")};
// Never Saved/, which holds the project's settings.
constexpr std::array kUnrealOutputs = {Named("Binaries"), Named("Intermediate"),
                                       Named("DerivedDataCache")};
constexpr std::array kGodotOutputs = {Named(".godot"), Named(".import")};
// LaTeX writes its by-products next to the document instead of into a folder of their own, so the
// rule tests single entries.
constexpr std::array kLatexOutputs = {BesideTheMarker(IsLatexByproduct)};
// A folder its owner tagged goes whole; the top of a cache whose parts are tagged keeps the rest.
constexpr std::array kCacheOutputs = {Itself().If(HoldsOwnCacheTag),
                                      AnySubfolder().If(HoldsOwnCacheTag)};

// A row of the table, written field by field.
struct Row : ProjectKindRule {
    // Adds no field to ProjectKindRule, and must not: the copy into kKinds keeps the base part
    // alone. The setters return the row itself, so that calls can be chained on a temporary within
    // one table entry.
    explicit Row(std::string_view kindName) { name = kindName; }
    // Keeps a view, not a copy. The arrays passed in have static storage; a list built on the spot
    // would be gone before the table is read.
    Row& Marked(std::span<const std::string_view> names) {
        markerNames = names;
        return *this;
    }
    Row& MarkedByExtension(std::span<const std::string_view> extensions) {
        markerExtensions = extensions;
        return *this;
    }
    // The word is what the test looks for, "composer.lock" for Holds; a test that needs none, such
    // as IsCache, leaves it empty.
    Row& ProvenBy(FolderTest test, std::string_view word = {}) {
        markerProof = {test, word};
        return *this;
    }
    Row& Outputs(std::span<const OutputRule> rules) {
        outputs = rules;
        return *this;
    }
    // For the kinds that set a ProjectType instead of a list of output rules.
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

// The position of a row is its KindOrder and decides the order in which kinds are reported. The
// size must match the number of rows: with a larger one the array would end in rows without a
// name, which KindNamed would find for an empty string. Pointers to these rows are handed out as
// ProjectKind, so the table must never be copied or moved while they are in use.
const std::array<ProjectKindRule, 30> kKinds = {
    Row("vc").MarkedByExtension(kVisualCppMarkers).FilesOfTheRule(ProjectType::VisualCpp),
    Row("builder").MarkedByExtension(kBuilderMarkers).FilesOfTheRule(ProjectType::BorlandBuilder),
    Row("cargo").Marked(kCargoMarkers).Outputs(kCargoOutputs),
    Row("cmake").Marked(kCMakeMarkers).Outputs(kCMakeOutputs),
    Row("meson").Marked(kMesonMarkers).Outputs(kMesonOutputs),
    Row("node").Marked(kNodeMarkers).Outputs(kNodeOutputs),
    Row("python").Marked(kPythonMarkers).Outputs(kPythonOutputs).NotWalkedWhenHolding("pyvenv.cfg"),
    Row("jupyter").MarkedByExtension(kJupyterMarkers).Outputs(kJupyterOutputs),
    Row("gradle").Marked(kGradleMarkers).Outputs(kGradleOutputs),
    Row("maven").Marked(kMavenMarkers).Outputs(kMavenOutputs),
    Row("sbt").Marked(kSbtMarkers).Outputs(kSbtOutputs),
    Row("dotnet").MarkedByExtension(kDotNetMarkers).Outputs(kDotNetOutputs),
    Row("zig").Marked(kZigMarkers).Outputs(kZigOutputs),
    Row("stack").Marked(kStackMarkers).Outputs(kStackOutputs),
    Row("cabal").Marked(kCabalMarkers).MarkedByExtension(kCabalExtensions).Outputs(kCabalOutputs),
    Row("swift").Marked(kSwiftMarkers).Outputs(kSwiftOutputs),
    Row("cocoapods").Marked(kCocoaPodsMarkers).Outputs(kCocoaPodsOutputs),
    Row("composer")
        .Marked(kComposerMarkers)
        .ProvenBy(Holds, "composer.lock")
        .Outputs(kComposerOutputs),
    Row("dart").Marked(kDartMarkers).Outputs(kDartOutputs),
    Row("elixir").Marked(kElixirMarkers).Outputs(kElixirOutputs),
    Row("dune").Marked(kDuneMarkers).Outputs(kDuneOutputs),
    Row("elm").Marked(kElmMarkers).Outputs(kElmOutputs),
    Row("terraform").MarkedByExtension(kTerraformExtensions).Outputs(kTerraformOutputs),
    Row("pixi").Marked(kPixiMarkers).Outputs(kPixiOutputs),
    Row("platformio").Marked(kPlatformIoMarkers).Outputs(kPlatformIoOutputs),
    Row("unity").Marked(kUnityMarkers).Outputs(kUnityOutputs),
    Row("unreal").MarkedByExtension(kUnrealExtensions).Outputs(kUnrealOutputs),
    Row("godot").Marked(kGodotMarkers).Outputs(kGodotOutputs),
    Row("latex").MarkedByExtension(kLatexExtensions).Outputs(kLatexOutputs),
    Row("cache")
        .Marked(kCacheMarkers)
        .ProvenBy(IsCache)
        .Outputs(kCacheOutputs)
        .Note("a folder tagged with CACHEDIR.TAG, or a cache whose parts are tagged"),
};

// Takes what follows the last dot: "app.old.SLN" has the extension "SLN" and matches "sln". A name
// without a dot has none, while ".sln" counts as having one.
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

// A marker path's first folder, "ProjectSettings" of "ProjectSettings/ProjectVersion.txt";
// nothing for a marker that is a name.
std::optional<std::string_view> FirstFolder(std::string_view marker) {
    const auto slash = marker.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    return marker.substr(0, slash);
}

// Whether the entry is one of the row's markers, or the first folder of a marker path.
bool IsMarker(const ProjectKindRule& row, const FolderEntry& entry) {
    // The type is part of the test: a folder called "old.sln" marks nothing.
    if (entry.type == EntryType::File && HasExtensionIn(entry.name, row.markerExtensions)) {
        return true;
    }
    return std::any_of(row.markerNames.begin(), row.markerNames.end(),
                       [&](std::string_view marker) {
                           // A marker path is met here by its first folder alone, so a yes for it
                           // is provisional until HoldsMarkerPath has looked below.
                           const auto folder = FirstFolder(marker);
                           return folder ? entry.type == EntryType::Folder && entry.name == *folder
                                         : entry.type == EntryType::File && entry.name == marker;
                       });
}

// Whether the marker path below the folder is a regular file, reached without a link.
bool HoldsMarkerPath(const Folder& folder, std::string_view marker) {
    // The marker must contain a slash. The split is at the last one, so that everything before it
    // is opened as the folder and the rest is examined as a file name: "ProjectSettings" and
    // "ProjectVersion.txt".
    const auto slash = marker.rfind('/');
    const Folder holder = folder.OpenBelow(marker.substr(0, slash));
    if (!holder.isOpen()) {
        return false;
    }
    const auto status = holder.Examine(std::string(marker.substr(slash + 1)));
    return status && S_ISREG(status->st_mode);
}

// The markers of every row by what a folder's entry shows of them: a file's name, a file's
// extension (in lower case), a folder's name (a marker path's first folder). The walk asks it
// of every entry of every folder: a lookup each, not a comparison with every marker.
class MarkerIndex {
  public:
    // Reads kKinds, so it must not run before the table is initialized; KindsMarkedBy builds its
    // index on the first call for that reason at the latest.
    MarkerIndex() {
        for (std::size_t row = 0; row < kKinds.size(); ++row) {
            for (const auto marker : kKinds[row].markerNames) {
                // A marker path is filed under its first folder, other markers under the file
                // name. A key keeps a list of rows, so two kinds may share a marker.
                const auto folder = FirstFolder(marker);
                (folder ? folders_[*folder] : files_[marker]).push_back(row);
            }
            for (const auto extension : kKinds[row].markerExtensions) {
                extensions_[Lowered(extension)].push_back(row);
            }
        }
    }

    // Sets the rows the entry marks.
    void Mark(const FolderEntry& entry, std::vector<bool>& marked) const {
        // An entry that is neither a file nor a folder sets nothing. Flags are set and never
        // cleared, so the marks of a whole listing gather in the same vector.
        if (entry.type == EntryType::Folder) {
            MarkAll(folders_, entry.name, marked);
        } else if (entry.type == EntryType::File) {
            // Both lookups are made, as a file can mark one row by its name and another by its
            // extension: "pom.xml" is looked up whole, then as "xml".
            MarkAll(files_, entry.name, marked);
            const auto dot = entry.name.rfind('.');
            if (dot != std::string::npos) {
                MarkAll(extensions_, Lowered(std::string_view(entry.name).substr(dot + 1)), marked);
            }
        }
    }

  private:
    // Changes the letters A to Z alone, whatever the locale, to agree with the ASCII comparison in
    // HasExtensionIn.
    static std::string Lowered(std::string_view text) {
        std::string lowered(text);
        for (auto& c : lowered) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return lowered;
    }

    // A template because the maps differ in key type: views for names, owned strings for
    // extensions.
    template <class Map, class Key>
    static void MarkAll(const Map& map, const Key& key, std::vector<bool>& marked) {
        const auto found = map.find(key);
        if (found != map.end()) {
            for (const auto row : found->second) {
                marked[row] = true;
            }
        }
    }

    // The keys are views of the table's own marker text, which lives as long as the program.
    std::unordered_map<std::string_view, std::vector<std::size_t>> files_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> folders_;
    // The keys are owned, because a lowered extension is a fresh string that nothing else keeps.
    std::unordered_map<std::string, std::vector<std::size_t>> extensions_;
};

}  // namespace

// Folders and other entries are left out, so a folder that bears a file's name is not taken for
// that file.
FileNames FileNamesOf(std::span<const FolderEntry> listing) {
    FileNames names;
    for (const auto& entry : listing) {
        if (entry.type == EntryType::File) {
            names.insert(entry.name);
        }
    }
    return names;
}

std::span<const ProjectKindRule> ProjectKinds() {
    return kKinds;
}

// The kind must point into kKinds, since the result is its distance from the first row: 0 for vc,
// 2 for cargo.
std::size_t KindOrder(ProjectKind kind) {
    return static_cast<std::size_t>(kind - kKinds.data());
}

// The match is exact and minds case. No row has an empty name, so an empty string is unknown like
// any other wrong one.
std::optional<ProjectKind> KindNamed(std::string_view name) {
    // The loop must go by reference: the address of the row is the result, and that of a copy
    // would dangle.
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
        // Nothing stands before the first name, " and " before the last and ", " before the
        // others, so the text ends "latex and cache (...)", with the note of the cache row in the
        // parentheses.
        list += i == 0 ? "" : i + 1 == kKinds.size() ? " and " : ", ";
        list += std::string(row.name);
        if (!row.note.empty()) {
            list += " (" + std::string(row.note) + ")";
        }
    }
    return list;
}

// Gives candidates in table order, each once, however the listing is ordered: pom.xml followed by
// Cargo.toml yields cargo, then maven. Neither marker paths nor proofs have been checked at this
// point; that is left to HoldsMarker.
std::vector<ProjectKind> KindsMarkedBy(std::span<const FolderEntry> entries) {
    // Built once, on the first call, which the language guards when several threads arrive
    // together. After that it is only read.
    static const MarkerIndex index;
    std::vector<bool> marked(kKinds.size(), false);
    for (const auto& entry : entries) {
        index.Mark(entry, marked);
    }
    std::vector<ProjectKind> kinds;
    for (std::size_t row = 0; row < kKinds.size(); ++row) {
        if (marked[row]) {
            kinds.push_back(&kKinds[row]);
        }
    }
    return kinds;
}

// Names what marks the folder: a file by its own name, such as "App.sln", a folder by the full
// marker path that starts with it. The kind must not be null.
std::vector<std::string> MarkersListed(ProjectKind kind, std::span<const FolderEntry> entries) {
    std::vector<std::string> markers;
    for (const auto& entry : entries) {
        if (!IsMarker(*kind, entry)) {
            continue;
        }
        if (entry.type == EntryType::File) {
            markers.push_back(entry.name);
            continue;
        }
        for (const auto marker : kind->markerNames) {
            // A marker without a slash gives an empty optional, which equals no name, so plain
            // file markers are passed over here.
            if (FirstFolder(marker) == std::string_view(entry.name)) {
                markers.emplace_back(marker);
            }
        }
    }
    // Makes the result independent of the order in which the folder was read.
    std::sort(markers.begin(), markers.end());
    return markers;
}

bool HoldsMarker(ProjectKind kind, const Folder& folder, std::span<const FolderEntry> entries) {
    const auto markers = MarkersListed(kind, entries);
    // One good marker is enough. A plain name was already seen as a file in the listing; a path
    // costs a look at the disk, without which a bare ProjectSettings/ would pass for a Unity
    // project.
    const bool marked = std::any_of(markers.begin(), markers.end(), [&](const std::string& marker) {
        return marker.find('/') == std::string::npos || HoldsMarkerPath(folder, marker);
    });
    // The row's proof is tried last, so a folder without a marker never pays for it. For composer
    // this means that composer.json alone is not enough: composer.lock must be there too.
    return marked && kind->markerProof.Holds(folder);
}

// True for a kind whose outputs include the project folder itself, which in the table is the cache
// row alone. A kind without output rules gives false.
bool DatedByItsOutputs(ProjectKind kind) {
    return std::any_of(kind->outputs.begin(), kind->outputs.end(),
                       [](const OutputRule& output) { return output.where == Where::Itself; });
}

// A star stands for any run of characters, the empty one included. Up to two stars work as
// wildcards; a third would fall into the end part and be compared as a plain character.
bool NameMatches(std::string_view pattern, std::string_view name) {
    const auto star = pattern.find('*');
    if (star == std::string_view::npos) {
        return name == pattern;
    }
    const auto start = pattern.substr(0, star);
    const auto rest = pattern.substr(star + 1);
    const auto next = rest.find('*');
    if (next == std::string_view::npos) {  // "start*end"
        // The length test keeps start and end from sharing characters: "aba" both starts with "ab"
        // and ends with "ba", but has 3 characters where "ab*ba" needs 4.
        return name.size() >= start.size() + rest.size() && name.starts_with(start) &&
               name.ends_with(rest);
    }
    // "start*middle*end": the middle between the two, apart from both.
    const auto middle = rest.substr(0, next);
    const auto end = rest.substr(next + 1);
    if (name.size() < start.size() + middle.size() + end.size() || !name.starts_with(start) ||
        !name.ends_with(end)) {
        return false;
    }
    // Searching just what lies between start and end keeps the middle from borrowing their
    // characters. For "a*b*b", "abb" leaves "b" and matches, while "acb" leaves "c" and does not.
    const auto inside = name.substr(start.size(), name.size() - start.size() - end.size());
    return inside.find(middle) != std::string_view::npos;
}

// Expects a single entry's name, not a path: "lib/.git" would not match.
bool IsVersionControlFolder(std::string_view name) {
    return name == ".git" || name == ".hg" || name == ".svn";
}

// Goes by the name alone. node_modules is also an output of the node row, so a change here touches
// a folder that the table knows as well.
bool IsInstalledSoftwareFolder(std::string_view name) {
    return name == "node_modules" || name == "site-packages" || name == "dist-packages";
}

}  // namespace tidrak
