// What `tidrak --projects` finds and does not list: a project whose marker, folder and outputs
// are not one user's (a marker planted in a shared folder), an output git tracks, and what lies
// in hidden folders and in the folders of installed software. Each case checks the list, the
// reason on standard error and that a cleaning removes nothing it did not list.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "disk_usage.h"
#include "git_program.h"
#include "tidrak/command_line.h"
#include "tidrak/fs/tally.h"
#include "tidrak/tree/project_kinds.h"
#include "velmora/testing/console_capture.h"
#include "velmora/testing/named_cases.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

namespace fs = std::filesystem;
using velmora::testing::CaseName;
using velmora::testing::PrintTo;
using velmora::testing::TemporaryFolder;

constexpr uid_t kNobody = 65534;                                         // the other user
constexpr uid_t kThird = 4321;                                           // a third one
const std::string kTag = "Signature: 8a477f597d28d172789f06886806bc55";  // 43 bytes, no more

auto RunTidrak(const std::vector<std::string>& arguments, const std::string& currentDirectory) {
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, {out, err, false}, currentDirectory);
    });
}

// Every path below `root` (folders, files, links), without following a link.
std::set<std::string> TreeBelow(const std::string& root) {
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        paths.insert(fs::relative(it->path(), root).string());
    }
    return paths;
}

// The kind and the path of each line of the list, sorted: the list's own order, by disk space,
// depends on the file system's block size.
std::vector<std::string> KindsAndPaths(const std::string& list) {
    std::vector<std::string> listed;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = list.find('\n', start);
        const std::string line = list.substr(start, end - start);
        const std::size_t kind = line.find('\t') + 1;
        const std::size_t age = line.find('\t', kind);
        listed.push_back(line.substr(kind, age - kind) + " " + line.substr(line.rfind('\t') + 1));
        start = end + 1;
    }
    std::sort(listed.begin(), listed.end());
    return listed;
}

void Chown(const std::string& path, uid_t user) {
    ASSERT_EQ(lchown(path.c_str(), user, user), 0) << path;
}

#define SKIP_UNLESS_ROOT()                                         \
    if (!velmora::testing::RunningAsRoot()) {                      \
        GTEST_SKIP() << "making files of another user needs root"; \
    }

// ---- Markers planted by another user

struct PlantedCase {
    struct Output {
        std::string path;
        std::string content = "output";  // "{shared}" stands for the shared folder's path
    };
    const char* name;                  // the kind
    std::vector<std::string> markers;  // planted by the other user
    std::vector<Output> outputs;       // files of the running user's outputs
};

// A build folder's record of its source, naming the shared folder.
constexpr const char* kCMakeCache = "CMAKE_HOME_DIRECTORY:INTERNAL={shared}\n";
constexpr const char* kMesonInfo = R"({"directories": {"source": "{shared}"}})";

// clang-format off
const PlantedCase kPlanted[] = {
    {"vc", {"App.sln"}, {{"Debug/main.obj"}}},
    {"builder", {"App.bpr"}, {{"Unit1.obj"}}},
    {"cargo", {"Cargo.toml"}, {{"target/.rustc_info.json"}, {"target/debug/app"}}},
    {"cmake", {"CMakeLists.txt"}, {{"build/CMakeCache.txt", kCMakeCache}, {"build/app.o"}}},
    {"meson", {"meson.build"},
     {{"builddir/meson-private/coredata.dat"}, {"builddir/meson-info/meson-info.json", kMesonInfo}}},
    {"node", {"package.json"}, {{"node_modules/left-pad/index.js"}}},
    {"python", {"requirements.txt", "setup.py"}, {{".tox/py311/x"}, {"pkg/__pycache__/m.pyc"}}},
    {"jupyter", {"notes.ipynb"}, {{".ipynb_checkpoints/notes-checkpoint.ipynb"}}},
    {"gradle", {"build.gradle"}, {{"build/libs/app.jar"}, {".gradle/x"}}},
    {"maven", {"pom.xml"}, {{"target/app.jar"}}},
    {"sbt", {"build.sbt"}, {{"target/streams/x"}, {"project/target/y"}}},
    {"dotnet", {"App.csproj"}, {{"obj/project.assets.json"}, {"bin/App.dll"}}},
    {"zig", {"build.zig"}, {{"zig-out/bin/app"}}},
    {"stack", {"stack.yaml"}, {{".stack-work/dist"}}},
    {"cabal", {"app.cabal"}, {{"dist-newstyle/cache/plan.json"}}},
    {"swift", {"Package.swift"}, {{".build/debug"}}},
    {"cocoapods", {"Podfile"}, {{"Pods/Manifest.lock"}}},
    {"composer", {"composer.json", "composer.lock"}, {{"vendor/autoload.php"}}},
    {"dart", {"pubspec.yaml"}, {{".dart_tool/package_config.json"}}},
    {"elixir", {"mix.exs"}, {{"_build/dev/lib/app.beam"}}},
    {"dune", {"dune-project"}, {{"_build/log"}}},
    {"elm", {"elm.json"}, {{"elm-stuff/0.19.1/d.dat"}}},
    {"terraform", {"main.tf"}, {{".terraform/providers/p"}}},
    {"pixi", {"pixi.toml"}, {{".pixi/envs/default/x"}}},
    {"platformio", {"platformio.ini"}, {{".pio/build/firmware.bin"}}},
    {"unity", {"ProjectSettings/ProjectVersion.txt"}, {{"Library/x"}}},
    {"unreal", {"Game.uproject"}, {{"Binaries/x"}}},
    {"godot", {"project.godot"}, {{".godot/x"}}},
    {"latex", {"paper.tex"}, {{"paper.aux"}, {"paper.log"}}},
    {"cache", {"CACHEDIR.TAG"}, {{"mine.txt"}}},
};
// clang-format on

class PlantedMarker : public ::testing::TestWithParam<PlantedCase> {};

// In a sticky shared folder (mode 1777, as /tmp), the other user plants the kind's marker beside
// outputs of the running user (and, for a tag, a third user's file): nothing is listed, nothing
// removed, and standard error names the marker. With the marker the running user's own, the
// same tree is a project of the kind, so the fixture does prove something.
TEST_P(PlantedMarker, MakesNoProjectOfAnotherUsersFiles) {
    SKIP_UNLESS_ROOT();
    const PlantedCase& planted = GetParam();
    TemporaryFolder tree;
    const std::string shared = tree.MakeFolder("shared");
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    for (const auto& [path, content] : planted.outputs) {
        std::string written = content;
        if (const auto at = written.find("{shared}"); at != std::string::npos) {
            written.replace(at, std::string_view("{shared}").size(), shared);
        }
        tree.Write("shared/" + path, written);
    }
    Chown(tree.Write("shared/third.txt", "a third user's"), kThird);
    for (const auto& marker : planted.markers) {
        tree.Write("shared/" + marker, marker == "CACHEDIR.TAG" ? kTag : "");
    }

    const auto own = RunTidrak({"--projects", "shared"}, tree.root());
    EXPECT_EQ(KindsAndPaths(own.out),
              std::vector<std::string>{std::string(planted.name) + " shared"})
        << own.err;

    // The marker, and a folder it is planted in (Unity's ProjectSettings/).
    for (const auto& marker : planted.markers) {
        for (auto slash = marker.find('/'); slash != std::string::npos;
             slash = marker.find('/', slash + 1)) {
            Chown(tree.Path("shared/" + marker.substr(0, slash)), kNobody);
        }
        Chown(tree.Path("shared/" + marker), kNobody);
    }
    const auto before = TreeBelow(tree.root());
    const std::string line =
        "tidrak: shared: " + planted.markers.front() + " belongs to another user; not listed\n";
    const auto list = RunTidrak({"--projects", "shared"}, tree.root());
    EXPECT_EQ(list.status, ExitStatus::NothingFound);
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(list.err, line + "0 projects, 0 B (0 bytes) could be freed\n");

    const auto clean = RunTidrak({"--projects", "--clean", "shared"}, tree.root());
    EXPECT_EQ(clean.status, ExitStatus::NothingFound);
    EXPECT_EQ(clean.err,
              line + "0 projects cleaned, 0 B freed (0 bytes), 0 files could not be deleted\n");
    EXPECT_EQ(TreeBelow(tree.root()), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedMarker, ::testing::ValuesIn(kPlanted), CaseName);

// Every kind of the table has its row above: a kind added is a kind whose planted marker is
// shown to count for nothing.
TEST(PlantedMarker, EveryKindHasACase) {
    std::set<std::string> covered;
    for (const auto& planted : kPlanted) {
        covered.insert(planted.name);
    }
    for (const auto& kind : ProjectKinds()) {
        EXPECT_EQ(covered.count(std::string(kind.name)), 1u) << kind.name;
    }
}

// ---- One user's project, whoever that is

struct OwnersCase {
    const char* name;
    std::vector<std::pair<std::string, uid_t>> entries;  // below the tree; folders end in '/'
    std::string listed;                                  // "kind path", or "" for nothing
    std::string line;                                    // on standard error, before the summary
};

const OwnersCase kOwners[] = {
    // Another user's folder and marker with the running user's output in it.
    {"YourOutputInSomeoneElsesFolder",
     {{"work/proj/", kNobody}, {"work/proj/pom.xml", kNobody}, {"work/proj/target/app.jar", 0}},
     "",
     "tidrak: work/proj: target belongs to another user; not listed\n"},
    // An output of someone else's deep below the project: the whole project is passed over.
    {"AnotherUsersOutputDeepDown",
     {{"work/py/pyproject.toml", 0},
      {"work/py/.pytest_cache/v", 0},
      {"work/py/src/pkg/__pycache__/", kNobody},
      {"work/py/src/pkg/__pycache__/m.pyc", kNobody}},
     "",
     "tidrak: work/py: src/pkg/__pycache__ belongs to another user; not listed\n"},
    // One of two markers planted: the owner's other marker still makes the project.
    {"OneOfTwoMarkersPlanted",
     {{"work/py/pyproject.toml", 0}, {"work/py/setup.py", kNobody}, {"work/py/.tox/x", 0}},
     "python work/py",
     ""},
    // Everything the other user's: one user's project, listed for whoever may clean it.
    {"AllOfAnotherUser",
     {{"work/proj/", kNobody},
      {"work/proj/pom.xml", kNobody},
      {"work/proj/target/", kNobody},
      {"work/proj/target/app.jar", kNobody}},
     "maven work/proj",
     ""},
    // A tag of the folder's own owner, whatever the files in it.
    {"TagOfTheFoldersOwner",
     {{"work/cache/", kNobody}, {"work/cache/CACHEDIR.TAG", kNobody}, {"work/cache/a", 0}},
     "cache work/cache",
     ""},
    // A tag planted beside the owner's ccache.conf: the folder is no tagged cache for it, and
    // the top of a cache only when its parts are tagged.
    {"TagPlantedBesideTheOwnersCcacheConf",
     {{"work/ccache/ccache.conf", 0},
      {"work/ccache/CACHEDIR.TAG", kNobody},
      {"work/ccache/a/third.txt", kThird}},
     "",
     ""},
    // A part of a ccache tagged by another user: no part of the owner's cache, nor a cache.
    {"PartTaggedByAnotherUser",
     {{"work/ccache/ccache.conf", 0},
      {"work/ccache/0/CACHEDIR.TAG", 0},
      {"work/ccache/0/x", 0},
      {"work/ccache/1/CACHEDIR.TAG", kNobody},
      {"work/ccache/1/x", 0}},
     "cache work/ccache/0",
     "tidrak: work/ccache/1: CACHEDIR.TAG belongs to another user; not listed\n"},
};

class Owners : public ::testing::TestWithParam<OwnersCase> {};

TEST_P(Owners, AProjectIsOneUsers) {
    SKIP_UNLESS_ROOT();
    const OwnersCase& owners = GetParam();
    TemporaryFolder tree;
    for (const auto& [path, owner] : owners.entries) {
        const std::string made = path.ends_with('/')
                                     ? tree.MakeFolder(path.substr(0, path.size() - 1))
                                     : tree.Write(path, path.ends_with("TAG") ? kTag : "x");
        Chown(made, owner);
    }
    const auto list = RunTidrak({"--projects", "work"}, tree.root());
    EXPECT_EQ(KindsAndPaths(list.out), owners.listed.empty()
                                           ? std::vector<std::string>{}
                                           : std::vector<std::string>{owners.listed});
    EXPECT_EQ(list.err.substr(0, list.err.rfind('\n', list.err.size() - 2) + 1), owners.line)
        << list.err;
}

INSTANTIATE_TEST_SUITE_P(Trees, Owners, ::testing::ValuesIn(kOwners), CaseName);

// ---- Never a file git tracks

// A monorepo: a GitHub Action commits its node_modules, the web package ignores its own, a
// Visual C++ project commits one prebuilt object beside one it builds, a tagged cache holds a
// committed file, a Next.js site commits its build folder and a paper its bibliography (as
// arXiv asks) beside the .aux it builds.
class GitRepository : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.Write("repo/tools/action/package.json", "{}");
        tree_.Write("repo/tools/action/node_modules/dep/index.js", "exports.x = 1;");
        tree_.Write("repo/web/package.json", "{}");
        tree_.Write("repo/web/.gitignore", "node_modules/\n");
        tree_.Write("repo/web/node_modules/react/index.js", "react");
        tree_.Write("repo/app/App.sln", "");
        tree_.Write("repo/app/Debug/prebuilt.obj", "committed");
        tree_.Write("repo/data/CACHEDIR.TAG", kTag);
        tree_.Write("repo/data/kept.csv", "committed");
        tree_.Write("repo/site/package.json", R"({"dependencies": {"next": "14.2.0"}})");
        tree_.Write("repo/site/.next/BUILD_ID", "committed");
        tree_.Write("repo/paper/paper.tex", "\\documentclass{article}");
        tree_.Write("repo/paper/paper.bbl", "committed");
        GIT_OK(tree_.Path("repo"), {"init", "-q"});
        GIT_OK(tree_.Path("repo"), {"add", "."});
        GIT_OK(tree_.Path("repo"), {"commit", "-q", "-m", "repo"});
        tree_.Write("repo/app/Debug/built.obj", "built");
        tree_.Write("repo/paper/paper.aux", "built");
    }

    TemporaryFolder tree_;
};

TEST_F(GitRepository, OnlyWhatGitDoesNotTrackIsListedAndCleaned) {
    const std::string passedOver =
        "tidrak: repo/app/Debug/prebuilt.obj: tracked by git; not listed\n"
        "tidrak: repo/data: tracked by git; not listed\n"
        "tidrak: repo/paper/paper.bbl: tracked by git; not listed\n"
        "tidrak: repo/site/.next: tracked by git; not listed\n"
        "tidrak: repo/tools/action/node_modules: tracked by git; not listed\n";
    const std::vector<std::string> gone = {"repo/web/node_modules", "repo/web/node_modules/react",
                                           "repo/web/node_modules/react/index.js",
                                           "repo/app/Debug/built.obj", "repo/paper/paper.aux"};
    const auto disk = testing::DiskUsage(
        {tree_.Path(gone[0]), tree_.Path("repo/app/Debug/built.obj"), tree_.Path(gone.back())});
    const auto list = RunTidrak({"--projects", "repo"}, tree_.root());
    EXPECT_EQ(list.status, ExitStatus::Cleaned);
    EXPECT_EQ(KindsAndPaths(list.out),
              (std::vector<std::string>{"latex repo/paper", "node repo/web", "vc repo/app"}));
    EXPECT_EQ(list.err, passedOver + "3 projects, " + SizeAndBytes(disk) + " could be freed\n");

    const auto before = TreeBelow(tree_.root());
    const auto clean = RunTidrak({"--projects", "--clean", "repo"}, tree_.root());
    EXPECT_EQ(clean.status, ExitStatus::Cleaned);
    EXPECT_EQ(clean.err, passedOver + "3 projects cleaned, " + FormatByteSize(disk) + " freed (" +
                             std::to_string(disk) + " bytes), 0 files could not be deleted\n");
    std::set<std::string> expected = before;
    for (const auto& path : gone) {
        expected.erase(path);
    }
    EXPECT_EQ(TreeBelow(tree_.root()), expected);
}

// An index that cannot be read: git cannot tell, and the safe side is to list nothing of it.
TEST_F(GitRepository, AnIndexThatCannotBeReadListsNothingOfTheRepository) {
    velmora::testing::WriteFile(tree_.Path("repo/.git/index"), "spoilt");
    const auto before = TreeBelow(tree_.root());
    const auto clean = RunTidrak({"--projects", "--clean", "repo"}, tree_.root());
    EXPECT_EQ(clean.status, ExitStatus::NothingFound);
    EXPECT_NE(clean.err.find("tidrak: repo/web/node_modules: cannot tell whether git tracks it: " +
                             tree_.Path("repo/.git") + ": "),
              std::string::npos)
        << clean.err;
    EXPECT_NE(clean.err.find("; not listed\n0 projects cleaned"), std::string::npos) << clean.err;
    EXPECT_EQ(TreeBelow(tree_.root()), before);
}

// ---- Hidden folders and installed software

// A home folder: nvm with its Node.js versions and their global tools, pyenv with a Python's
// standard library (its test data holds projects) and site-packages, a user's dist-packages,
// and the user's own projects, one with a hidden cache in it.
class InstalledSoftware : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string node = "home/.nvm/versions/node/v20.11.0/lib/node_modules/";
        const std::string python = "home/.pyenv/versions/3.12.1/lib/python3.12/";
        for (const std::string& path : {
                 std::string("home/.nvm/package.json"),
                 std::string("home/.nvm/node_modules/dev-tool/index.js"),
                 node + "npm/package.json",
                 node + "npm/node_modules/graceful-fs/index.js",
                 node + "corepack/package.json",
                 node + "corepack/node_modules/semver/index.js",
                 python + "test/test_tools/data/pkg/setup.py",
                 python + "test/test_tools/data/pkg/__pycache__/m.cpython-312.pyc",
                 python + "site-packages/pip/pyproject.toml",
                 python + "site-packages/pip/__pycache__/a.cpython-312.pyc",
                 std::string("home/.local/lib/python3/dist-packages/tool/setup.py"),
                 std::string("home/.local/lib/python3/dist-packages/tool/__pycache__/t.pyc"),
                 std::string("home/src/app/package.json"),
                 std::string("home/src/app/node_modules/a.js"),
                 std::string("home/src/py/pyproject.toml"),
                 std::string("home/src/py/.tox/py312/x"),
             }) {
            tree_.Write(path, "x");
        }
        tree_.Write("home/src/app/.cache-tool/CACHEDIR.TAG", kTag);
    }

    TemporaryFolder tree_;
};

TEST_F(InstalledSoftware, HiddenFoldersAreWalkedOnlyWhenAsked) {
    const auto plain = RunTidrak({"--projects", "home"}, tree_.root());
    EXPECT_EQ(KindsAndPaths(plain.out),
              (std::vector<std::string>{"node home/src/app", "python home/src/py"}));

    const auto hidden = RunTidrak({"--projects", "--hidden", "home"}, tree_.root());
    EXPECT_EQ(KindsAndPaths(hidden.out),
              (std::vector<std::string>{
                  "cache home/src/app/.cache-tool", "node home/.nvm", "node home/src/app",
                  "python home/.pyenv/versions/3.12.1/lib/python3.12/test/test_tools/data/pkg",
                  "python home/src/py"}))
        << hidden.out;
}

// Named as DIRECTORY, a hidden folder is walked; what lies in installed software is still not.
TEST_F(InstalledSoftware, NothingInsideInstalledSoftwareIsAProject) {
    const struct {
        std::string directory;
        ExitStatus status;  // nvm's own node_modules and the test data's are found and cleaned
    } runs[] = {{"home/.nvm", ExitStatus::Cleaned},
                {"home/.pyenv", ExitStatus::Cleaned},
                {"home/.local", ExitStatus::NothingFound}};
    for (const auto& [directory, status] : runs) {
        const auto before = TreeBelow(tree_.root());
        const auto clean =
            RunTidrak({"--projects", "--clean", "--hidden", directory}, tree_.root());
        EXPECT_EQ(clean.status, status) << directory << ": " << clean.err;
        const auto after = TreeBelow(tree_.root());
        for (const auto& path : before) {
            if (after.count(path) == 0) {
                EXPECT_EQ(path.find("/lib/node_modules/"), std::string::npos) << path;
                EXPECT_EQ(path.find("-packages/"), std::string::npos) << path;
            }
        }
    }
    EXPECT_TRUE(
        tree_.Exists("home/.nvm/versions/node/v20.11.0/lib/node_modules/npm/node_modules/"
                     "graceful-fs/index.js"));
    EXPECT_TRUE(
        tree_.Exists("home/.pyenv/versions/3.12.1/lib/python3.12/site-packages/pip/__pycache__/"
                     "a.cpython-312.pyc"));
    EXPECT_TRUE(tree_.Exists("home/.local/lib/python3/dist-packages/tool/__pycache__/t.pyc"));
    EXPECT_FALSE(tree_.Exists("home/.nvm/node_modules"));  // nvm's own, a project of its own
    EXPECT_FALSE(tree_.Exists(
        "home/.pyenv/versions/3.12.1/lib/python3.12/test/test_tools/data/pkg/__pycache__"));
}

}  // namespace
}  // namespace tidrak
