// The kinds' table as the walk reads it: which files mark a folder as a project of which kinds,
// and the names --kind takes and --help lists.
#include "tidrak/tree/project_kinds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tidrak {
namespace {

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
        EXPECT_EQ(NamesOf(KindsMarkedBy(Listing(c.entries))), c.kinds)
            << (c.entries.empty() ? "" : c.entries[0]);
    }
}

TEST(ProjectKinds, EveryRowIsNamedOnceAndFoundByItsName) {
    std::set<std::string_view> names;
    for (const auto& kind : ProjectKinds()) {
        EXPECT_TRUE(names.insert(kind.name).second) << kind.name;
        EXPECT_EQ(KindNamed(kind.name), &kind);
        EXPECT_EQ(DatedByItsOutputs(&kind), kind.name == "cache") << kind.name;
        EXPECT_FALSE(kind.outputs.empty() && !kind.ruleFiles) << kind.name << " removes nothing";
    }
    EXPECT_EQ(ProjectKinds().size(), 30u);
    EXPECT_EQ(KindNamed("rust"), std::nullopt);
    EXPECT_EQ(KindNameList(),
              "vc, builder, cargo, cmake, meson, node, python, jupyter, gradle, maven, sbt, "
              "dotnet, zig, stack, cabal, swift, cocoapods, composer, dart, elixir, dune, elm, "
              "terraform, pixi, platformio, unity, unreal, godot, latex, cache");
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

}  // namespace
}  // namespace tidrak
