// The kinds' table as the walk reads it: which files mark a folder as a project of which kinds,
// and the names --kind takes and --help lists.
#include "tidrak/tree/project_kinds.h"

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

TEST(ProjectKinds, MarkersNameTheKindsInTableOrder) {
    struct Case {
        std::vector<std::string> files;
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
        {{"sln", "x.vcxproj.bak", "csproj"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NamesOf(KindsMarkedBy(c.files)), c.kinds) << (c.files.empty() ? "" : c.files[0]);
    }
}

TEST(ProjectKinds, EveryRowIsNamedOnceAndFoundByItsName) {
    std::set<std::string_view> names;
    for (const auto& kind : ProjectKinds()) {
        EXPECT_TRUE(names.insert(kind.name).second) << kind.name;
        EXPECT_EQ(KindNamed(kind.name), &kind);
        EXPECT_EQ(IsItsOwnOutput(&kind), kind.name == "cache") << kind.name;
        EXPECT_FALSE(kind.outputs.empty() && !kind.ruleFiles) << kind.name << " removes nothing";
    }
    EXPECT_EQ(KindNamed("rust"), std::nullopt);
    EXPECT_EQ(KindNameList(),
              "vc, builder, cargo, cmake, node, python, gradle, maven, dotnet, zig, stack, swift, "
              "cache");
    EXPECT_EQ(KindsDescribed(),
              "vc, builder, cargo, cmake, node, python, gradle, maven, dotnet, zig, stack, swift "
              "and cache (a folder tagged with CACHEDIR.TAG)");
}

}  // namespace
}  // namespace tidrak
