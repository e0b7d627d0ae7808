// The kinds' table as the walk reads it: which files mark a folder as a project of which kinds,
// the names --kind takes and --help lists, and the proofs that read a file.
#include "tidrak/tree/project_kinds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tidrak/tree/kind_proofs.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using velmora::testing::TemporaryFolder;

// Checks the table of kinds from three sides: which file names mark a folder as a project, what
// the rows themselves promise, and what the content proofs accept. The marker tests need no disk,
// because Listing makes folder entries from plain names, KindsMarkedBy turns them into kinds and
// NamesOf turns those into names that a failure can print. The proof tests write real files, since
// a proof opens a Folder and reads from it. Nearly every test is a table of cases run by one loop,
// so a new rule is usually a new row.
std::vector<std::string> NamesOf(const std::vector<ProjectKind>& kinds) {
    std::vector<std::string> names;
    names.reserve(kinds.size());
    for (const auto kind : kinds) {
        names.emplace_back(kind->name);
    }
    return names;
}

// A listing of regular files, and of folders for the names ending in '/'.
std::vector<FolderEntry> Listing(const std::vector<std::string>& names) {
    std::vector<FolderEntry> entries;
    for (const auto& name : names) {
        // The slash is only notation and is cut off: "ProjectSettings/" becomes a folder entry
        // named "ProjectSettings", while "ProjectSettings" without it becomes a file entry of the
        // same name. That pair of cases is what tells a marker folder from a marker file.
        if (name.ends_with('/')) {
            entries.push_back({name.substr(0, name.size() - 1), EntryType::Folder});
        } else {
            entries.push_back({name, EntryType::File});
        }
    }
    return entries;
}

TEST(ProjectKinds, MarkersNameTheKindsInTableOrder) {
    struct Case {
        std::vector<std::string> entries;
        std::vector<std::string> kinds;
    };
    // The expected kinds stand in the order of the table, not of the listing: pom.xml comes before
    // Cargo.toml in its case, yet the answer is cargo, then maven. Where a comment says "later",
    // the name alone is enough at this stage and a proof that reads the disk decides afterwards.
    const Case cases[] = {
        {{"App.vcxproj"}, {"vc"}},
        {{"APP.SLN", "main.cpp"}, {"vc"}},  // extensions ignore case
        {{"Project.bpr"}, {"builder"}},
        {{"pom.xml", "Cargo.toml"}, {"cargo", "maven"}},
        {{"cargo.toml", "POM.XML"}, {}},  // names are exact
        {{"setup.cfg"}, {"python"}},
        {{"App.fsproj", "package.json"}, {"node", "dotnet"}},
        {{"CACHEDIR.TAG"}, {"cache"}},  // its content proves it, later
        {{"ccache.conf"}, {"cache"}},
        {{"meson.build", "CMakeLists.txt"}, {"cmake", "meson"}},
        {{"Analysis.IPYNB"}, {"jupyter"}},
        {{"build.sbt"}, {"sbt"}},
        {{"app.cabal"}, {"cabal"}},
        {{"cabal.project"}, {"cabal"}},
        {{"Podfile", "composer.json"}, {"cocoapods", "composer"}},  // the lock, later
        {{"pubspec.yaml", "mix.exs", "dune-project", "elm.json"},
         {"dart", "elixir", "dune", "elm"}},
        {{"main.tf", "pixi.toml", "platformio.ini"}, {"terraform", "pixi", "platformio"}},
        {{"ProjectSettings/"}, {"unity"}},  // its ProjectVersion.txt, later
        {{"ProjectSettings"}, {}},          // a file of that name is no marker
        {{"Game.uproject", "project.godot"}, {"unreal", "godot"}},
        {{"paper.tex"}, {"latex"}},
        {{"sln", "x.vcxproj.bak", "csproj", "main.tf/", "package.json/"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // The vectors are compared in order, so a right set of kinds in the wrong order fails too.
        // The last case has no entries, and indexing its first one for the message would be
        // undefined, hence the check for empty.
        EXPECT_EQ(NamesOf(KindsMarkedBy(Listing(c.entries))), c.kinds)
            << (c.entries.empty() ? "" : c.entries[0]);
    }
}

TEST(ProjectKinds, EveryRowIsNamedOnceAndFoundByItsName) {
    std::set<std::string_view> names;
    // The loop takes each row by reference because the address is compared below: KindNamed has to
    // hand back the table's own row, and a copy made by the loop would have another address.
    for (const auto& kind : ProjectKinds()) {
        EXPECT_TRUE(names.insert(kind.name).second) << kind.name;
        EXPECT_EQ(KindNamed(kind.name), &kind);
        // The cache kind alone takes its age from its outputs; a second kind of that sort would
        // need this condition widened.
        EXPECT_EQ(DatedByItsOutputs(&kind), kind.name == "cache") << kind.name;
        // A row needs a list of outputs or a rule for single files. With neither, its projects
        // would be found and nothing in them could ever be removed.
        EXPECT_FALSE(kind.outputs.empty() && !kind.ruleFiles) << kind.name << " removes nothing";
    }
    // A new kind changes this count and the name list below. It also needs a project in the
    // fixture tree of the --projects tests, which compares its own kinds with the table's size.
    EXPECT_EQ(ProjectKinds().size(), 30u);
    EXPECT_EQ(KindNamed("rust"), std::nullopt);
    EXPECT_EQ(KindNameList(),
              "vc, builder, cargo, cmake, meson, node, python, jupyter, gradle, maven, sbt, "
              "dotnet, zig, stack, cabal, swift, cocoapods, composer, dart, elixir, dune, elm, "
              "terraform, pixi, platformio, unity, unreal, godot, latex, cache");
    // Only the tail is compared: the "and" before the last name, and the explanation that follows
    // cache.
    EXPECT_THAT(KindsDescribed(),
                ::testing::EndsWith(", godot, latex and cache (a folder tagged with CACHEDIR.TAG, "
                                    "or a cache whose parts are tagged)"));
}

TEST(ProjectKinds, NamesMatchTheirPatterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A star may stand for nothing, so "lib*" takes "lib" and "*.egg-info" takes ".egg-info". The
    // rest of the pattern has to fit the whole name: "*.nuget.*" wants a dot before nuget, which
    // "nuget.props" lacks, and "pkg.egg-info.old" has text left over at its end.
    const Case cases[] = {
        {"target", "target", true},
        {"target", "Target", false},
        {"*.egg-info", "pkg.egg-info", true},
        {"*.egg-info", ".egg-info", true},
        {"*.egg-info", "pkg.egg-info.old", false},
        {"scala-*", "scala-3.3.1", true},
        {"scala-*", "xscala-3", false},
        {"lib*", "lib", true},
        {"*.nuget.*", "App.csproj.nuget.g.props", true},
        {"*.nuget.*", "nuget.props", false},
        {"*-checkpoint.*", "a-checkpoint.ipynb", true},
        {"*-checkpoint.*", "checkpoint.ipynb", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    }
}

// The proofs that read a file, on real folders: what they accept, and the near misses.
TEST(KindProofs, ManifestsAndBuildFoldersSayWhatTheyAre) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        Files files;
        // One signature serves all the proofs. Those that read a manifest ignore the second
        // argument; those that read a build folder compare the source it names with this status of
        // the project folder.
        std::function<bool(const Folder& folder, const struct stat& project)> proof;
        bool holds;
    };
    auto dependsOnNext = [](const Folder& folder, const struct stat&) {
        return PackageJsonNames(folder, "next");
    };
    auto namesFlutter = [](const Folder& folder, const struct stat&) {
        return PubspecNames(folder, "flutter");
    };
    auto cmakeSource = [](const Folder& folder, const struct stat& project) {
        return CMakeCacheNamesSource(folder, project);
    };
    auto mesonSource = [](const Folder& folder, const struct stat& project) {
        return MesonInfoNamesSource(folder, project);
    };
    const std::string project = "@PROJECT@";  // the project folder's path, filled in below
    // Near misses differ from a passing case in one respect, such as the section that holds "next"
    // or a longer key, CMAKE_HOME_DIRECTORY_X. The link case must hold, so the source is matched
    // by the folder it leads to and not by the text of its path.
    const Case cases[] = {
        {"next among the dependencies",
         {{"package.json", R"({"dependencies":{"react":"18","next":"14"}})"}},
         dependsOnNext,
         true},
        {"next among the development dependencies",
         {{"package.json", R"({"devDependencies":{"next":"14"}})"}},
         dependsOnNext,
         true},
        {"next only as a peer",
         {{"package.json", R"({"peerDependencies":{"next":"14"}})"}},
         dependsOnNext,
         false},
        {"next only in a script",
         {{"package.json", R"({"scripts":{"dev":"next dev"}})"}},
         dependsOnNext,
         false},
        {"a package.json that is no JSON",
         {{"package.json", R"({"dependencies":{"next":)"}},
         dependsOnNext,
         false},
        {"a package.json that is an array",
         {{"package.json", R"(["next"])"}},
         dependsOnNext,
         false},
        {"no package.json", {}, dependsOnNext, false},
        {"flutter as a dependency",
         {{"pubspec.yaml", "dependencies:\n  flutter:\n"}},
         namesFlutter,
         true},
        {"flutter's own section",
         {{"pubspec.yaml", "flutter:\n  uses-material-design: true\n"}},
         namesFlutter,
         true},
        {"only flutter_lints",
         {{"pubspec.yaml", "dev_dependencies:\n  flutter_lints: ^3\n"}},
         namesFlutter,
         false},
        {"flutter in a comment",
         {{"pubspec.yaml", "# flutter: later\nname: cli\n"}},
         namesFlutter,
         false},
        {"a cache of this project",
         {{"CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=" + project + "\n"}},
         cmakeSource,
         true},
        {"a cache naming the project through a link",
         {{"CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=@LINK@\n"}},
         cmakeSource,
         true},
        {"a cache of another folder",
         {{"CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=@OTHER@\n"}},
         cmakeSource,
         false},
        {"a relative source",
         {{"CMakeCache.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=.\n"}},
         cmakeSource,
         false},
        {"a cache without the entry",
         {{"CMakeCache.txt", "CMAKE_HOME_DIRECTORY_X:INTERNAL=" + project + "\n"}},
         cmakeSource,
         false},
        {"a cache that is a link", {{"CMakeCache.txt", "@SYMLINK@"}}, cmakeSource, false},
        {"Meson's introspection of this project",
         {{"meson-info/meson-info.json", R"({"directories":{"source":")" + project + R"("}})"}},
         mesonSource,
         true},
        {"Meson's introspection of another folder",
         {{"meson-info/meson-info.json", R"({"directories":{"source":"@OTHER@"}})"}},
         mesonSource,
         false},
        {"a source that is no text",
         {{"meson-info/meson-info.json", R"({"directories":{"source":7}})"}},
         mesonSource,
         false},
        {"no introspection", {{"meson-info/other.json", "{}"}}, mesonSource, false},
    };
    for (const auto& c : cases) {
        TemporaryFolder tree;
        const std::string projectPath = tree.MakeFolder("project");
        tree.MakeFolder("other");
        tree.MakeSymlink("link", projectPath);
        auto fill = [&](std::string text) {
            // The loop takes its element type from the first pair, which is why that one spells
            // out std::string; the braces after it are converted to the same type.
            for (const auto& [mark, path] : {std::pair{std::string("@PROJECT@"), projectPath},
                                             {"@LINK@", tree.Path("link")},
                                             {"@OTHER@", tree.Path("other")}}) {
                // The search starts again from the front after each replacement, which ends only
                // because the inserted path does not contain the mark.
                for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
                    text.replace(at, mark.size(), path);
                }
            }
            return text;
        };
        for (const auto& [path, content] : c.files) {
            // The file behind the link is a valid cache of this very project, so being a link is
            // the one thing that can make the proof fail.
            if (content == "@SYMLINK@") {
                tree.Write("elsewhere.txt", "CMAKE_HOME_DIRECTORY:INTERNAL=" + projectPath + "\n");
                tree.MakeSymlink("project/" + path, tree.Path("elsewhere.txt"));
            } else {
                tree.Write("project/" + path, fill(content));
            }
        }
        const Folder folder = Folder::OpenNamed(projectPath);
        const auto status = folder.Status();
        ASSERT_TRUE(status) << c.what;
        // The same folder plays both parts: it is the build folder that is read and the project
        // that its files must name. That is why a cache naming @PROJECT@ passes and one naming
        // @OTHER@ does not.
        EXPECT_EQ(c.proof(folder, *status), c.holds) << c.what;
    }
}

// A proof reads small files only: one past the limit proves nothing.
TEST(KindProofs, AFileTooLargeProvesNothing) {
    TemporaryFolder tree;
    const std::string json = R"({"dependencies":{"next":"14"}})";
    tree.Write("small/package.json", json);
    // Spaces after a JSON value are still valid JSON, so both files say the same and size alone
    // separates them: the large one has the 30 bytes of the small one on top of the limit.
    tree.Write("large/package.json", json + std::string(kLargestProofFile, ' '));
    EXPECT_TRUE(PackageJsonNames(Folder::OpenNamed(tree.Path("small")), "next"));
    EXPECT_FALSE(PackageJsonNames(Folder::OpenNamed(tree.Path("large")), "next"));
}

}  // namespace
}  // namespace tidrak
