// `tidrak --projects`: one fixture tree holds a project of every kind, each with its outputs,
// the sources beside them and decoys that fail their kind's proof. The list, the JSON, the dry
// run and the cleaning are checked byte for byte and file for file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "deep_tree.h"
#include "tidrak/command_line.h"
#include "tidrak/tree/output_removal.h"
#include "tidrak/tree/project_finder.h"
#include "velmora/testing/console_capture.h"
#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using velmora::testing::TemporaryFolder;

constexpr std::int64_t kDay = 86400;
const std::string kTag = "Signature: 8a477f597d28d172789f06886806bc55\n";  // 44 bytes

// The trash of the tests: moves each path it takes into a folder of its own, refuses the
// paths it is told to.
class FolderTrash : public Trash {
  public:
    FolderTrash(std::string folder, std::set<std::string> refused = {})
        : folder_(std::move(folder)), refused_(std::move(refused)) {}
    bool MoveToTrash(const TrashEntry& entry, std::string& reason) override {
        if (!CanTrash(entry, reason)) {
            return false;
        }
        taken.push_back(entry.path);
        fs::rename(entry.path, folder_ + "/" + std::to_string(taken.size()));
        return true;
    }
    bool CanTrash(const TrashEntry& entry, std::string& reason) override {
        if (refused_.count(entry.path) != 0) {
            reason = "no trash here";
            return false;
        }
        return true;
    }
    std::vector<std::string> taken;

  private:
    std::string folder_;
    std::set<std::string> refused_;
};

auto RunTidrak(std::vector<std::string> arguments, const std::string& currentDirectory,
               Trash& trash) {
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, {out, err, false}, currentDirectory, trash);
    });
}

auto RunTidrak(std::vector<std::string> arguments, const std::string& currentDirectory = "/") {
    FolderTrash refusing("", {});
    return RunTidrak(std::move(arguments), currentDirectory, refusing);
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

void SetModification(const std::string& path, std::int64_t secondsAgo) {
    const timespec times[2] = {{std::time(nullptr) - secondsAgo, 0},
                               {std::time(nullptr) - secondsAgo, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The tree: "work" holds one project of every kind (and a workspace member, a folder of two
// kinds), "elsewhere" what links point at. Every file is dated 100 days back, but for one
// Python source 5 days back and one file inside node_modules today.
class ProjectTree : public ::testing::Test {
  protected:
    void SetUp() override {
        auto file = [&](const std::string& path, std::size_t size = 0) {
            tree_.Write("work/" + path, std::string(size, 'x'));
        };
        file("vc/App.vcxproj");
        file("vc/main.cpp", 7);
        file("vc/Debug/main.obj", 100);
        file("vc/Debug/App.exe", 9);  // executables only with --delete-exe, never here
        file("vc/Debug/notes.txt", 3);
        file("vc/release/App.pdb", 50);
        file("builder/Project.bpr");
        file("builder/Unit1.cpp", 4);
        file("builder/Unit1.obj", 10);
        file("builder/Project.tds", 20);
        file("cargo/Cargo.toml");
        file("cargo/src/main.rs", 5);
        tree_.Write("work/cargo/target/CACHEDIR.TAG", kTag);
        file("cargo/target/debug/app", 1000);
        file("cargo/member/Cargo.toml");  // a workspace member with a target of its own
        file("cargo/member/target/.rustc_info.json", 2);
        file("cargo-untagged/Cargo.toml");  // decoy: target/ without the tag
        file("cargo-untagged/target/keep.txt", 1);
        file("linked/Cargo.toml");  // decoy: target/ is a link to a proven target elsewhere
        tree_.Write("elsewhere/target/.rustc_info.json", "{}");
        tree_.Write("elsewhere/keep.txt", "kept");
        tree_.MakeSymlink("work/linked/target", tree_.Path("elsewhere/target"));
        file("cmake/CMakeLists.txt");
        file("cmake/build/CMakeCache.txt", 30);
        file("cmake/build/app.o", 200);
        file("cmake/cmake-build-debug/CMakeCache.txt", 5);
        file("cmake/docs/index.md", 2);
        file("cmake-decoy/CMakeLists.txt");  // decoy: build/ without CMakeCache.txt
        file("cmake-decoy/build/readme", 1);
        file("node/package.json");
        file("node/index.js", 3);
        file("node/node_modules/left-pad/index.js", 300);
        fs::create_hard_link(tree_.Path("work/node/node_modules/left-pad/index.js"),
                             tree_.Path("work/node/node_modules/left-pad/same.js"));
        tree_.MakeSymlink("work/node/node_modules/.bin/outside", "../../../../elsewhere/keep.txt");
        file("node/node_modules/inner/package.json", 2);  // node_modules in node_modules
        file("node/node_modules/inner/node_modules/deep.js", 3);
        file("python/pyproject.toml");
        file("python/pkg/__init__.py", 1);
        file("python/pkg/__pycache__/__init__.cpython-311.pyc", 40);
        file("python/.pytest_cache/v/cache", 10);
        file("python/data/__pycache__/notes.txt", 1);  // decoy: not only compiled files
        file("gradle/build.gradle");
        file("gradle/build/libs/app.jar", 500);
        file("gradle/.gradle/x", 5);
        file("maven/pom.xml");
        file("maven/target/app.jar", 400);
        file("dotnet/App.csproj");
        file("dotnet/obj/project.assets.json", 60);
        file("dotnet/bin/Debug/App.dll", 700);
        file("dotnet-unrestored/App.csproj");  // decoy: obj/ without a restore, bin/ beside it
        file("dotnet-unrestored/obj/x", 1);
        file("dotnet-unrestored/bin/y", 1);
        file("zig/build.zig");
        file("zig/zig-out/bin/app", 80);
        file("zig/.zig-cache/h", 8);
        file("stack/stack.yaml");
        file("stack/.stack-work/dist", 90);
        file("swift/Package.swift");
        file("swift/.build/debug", 70);
        tree_.Write("work/caches/thumbs/CACHEDIR.TAG", kTag);
        file("caches/thumbs/a.png", 33);
        file("both/Cargo.toml");  // two markers, one target
        file("both/pom.xml");
        tree_.Write("work/both/target/CACHEDIR.TAG", kTag);  // belongs to the output
        file("both/target/x", 4000);
        file("repo/.git/hooks/package.json");  // version control: not walked
        file("repo/.git/hooks/node_modules/a", 1);
        file("venv/pyvenv.cfg");  // a virtual environment: not walked
        file("venv/lib/pkg/setup.py");
        file("venv/lib/pkg/__pycache__/a.pyc", 1);
        file("tagged-bad/CACHEDIR.TAG", 5);  // not the signature: no cache

        for (const auto& path : TreeBelow(tree_.root())) {
            SetModification(tree_.Path(path), 100 * kDay + 3600);
        }
        SetModification(tree_.Path("work/python/pkg/__init__.py"), 5 * kDay + 60);
        SetModification(tree_.Path("work/node/node_modules/inner/node_modules/deep.js"), 0);
    }

    TemporaryFolder tree_;
};

// Largest first, then by path and kind; ages in whole days; the path as given ("work",
// relative to the current directory).
const std::string kList =
    "3.9 KiB\tcargo\t100 days\twork/both\n"
    "3.9 KiB\tmaven\t100 days\twork/both\n"
    "1.0 KiB\tcargo\t100 days\twork/cargo\n"
    "760 B\tdotnet\t100 days\twork/dotnet\n"
    "505 B\tgradle\t100 days\twork/gradle\n"
    "400 B\tmaven\t100 days\twork/maven\n"
    "335 B\tnode\t100 days\twork/node\n"
    "235 B\tcmake\t100 days\twork/cmake\n"
    "150 B\tvc\t100 days\twork/vc\n"
    "90 B\tstack\t100 days\twork/stack\n"
    "88 B\tzig\t100 days\twork/zig\n"
    "77 B\tcache\t100 days\twork/caches/thumbs\n"
    "70 B\tswift\t100 days\twork/swift\n"
    "50 B\tpython\t5 days\twork/python\n"
    "30 B\tbuilder\t100 days\twork/builder\n"
    "2 B\tcargo\t100 days\twork/cargo/member\n";
// 4044 once for both kinds' target, then the others.
constexpr std::uint64_t kTotal =
    4044 + 1044 + 760 + 505 + 400 + 335 + 235 + 150 + 90 + 88 + 77 + 70 + 50 + 30 + 2;

// Every output once (the shared target/ with its first project), in list order, each project's
// outputs in path order.
const std::vector<std::string> kOutputs = {
    "both/target/",
    "cargo/target/",
    "dotnet/bin/",
    "dotnet/obj/",
    "gradle/.gradle/",
    "gradle/build/",
    "maven/target/",
    "node/node_modules/",
    "cmake/build/",
    "cmake/cmake-build-debug/",
    "vc/Debug/main.obj",
    "vc/release/App.pdb",
    "stack/.stack-work/",
    "zig/.zig-cache/",
    "zig/zig-out/",
    "caches/thumbs/",
    "swift/.build/",
    "python/.pytest_cache/",
    "python/pkg/__pycache__/",
    "builder/Project.tds",
    "builder/Unit1.obj",
    "cargo/member/target/",
};

std::string Lines(const std::vector<std::string>& lines, const std::string& prefix, char end) {
    std::string text;
    for (const auto& line : lines) {
        text += prefix + line + end;
    }
    return text;
}

// The tree as it must be after a cleaning: everything but the outputs and what they hold.
std::set<std::string> WithoutOutputs(const std::set<std::string>& before,
                                     const std::vector<std::string>& outputs) {
    std::set<std::string> after;
    for (const auto& path : before) {
        const bool inOutput = std::any_of(outputs.begin(), outputs.end(), [&](std::string output) {
            output.insert(0, "work/");
            if (output.back() != '/') {
                return path == output;
            }
            return path + "/" == output || path.rfind(output, 0) == 0;
        });
        if (!inOutput) {
            after.insert(path);
        }
    }
    return after;
}

TEST_F(ProjectTree, ListsEveryKindLargestFirst) {
    const auto run = RunTidrak({"--projects", "work"}, tree_.root());
    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(run.out, kList);
    EXPECT_EQ(run.err,
              "16 projects, 7.7 KiB (" + std::to_string(kTotal) + " bytes) could be freed\n");
}

TEST_F(ProjectTree, TheSameOnOneThreadAsOnMany) {
    const auto root = std::make_shared<const Folder>(Folder::OpenNamed(tree_.Path("work")));
    ASSERT_TRUE(root->isOpen());
    const auto one = FindProjects(root, {1, tree_.Path("work")});
    const auto many = FindProjects(root, {8, tree_.Path("work")});
    ASSERT_EQ(one.projects.size(), 16u);
    ASSERT_EQ(many.projects.size(), one.projects.size());
    for (std::size_t i = 0; i < one.projects.size(); ++i) {
        EXPECT_EQ(many.projects[i].path, one.projects[i].path);
        EXPECT_EQ(many.projects[i].bytes, one.projects[i].bytes);
        EXPECT_EQ(many.projects[i].files, one.projects[i].files);
        EXPECT_EQ(many.projects[i].newestModification, one.projects[i].newestModification);
    }
    EXPECT_TRUE(one.problems.empty());
}

TEST_F(ProjectTree, JsonGivesFilesAndOutputs) {
    const auto run = RunTidrak(
        {"--projects", "--json", "--kind=node,python,vc,cache", tree_.Path("work") + "/"}, "/");
    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    const std::string root = tree_.Path("work") + "/";
    EXPECT_EQ(run.out,
              "{\"path\":\"" + root +
                  "node\",\"kind\":\"node\",\"bytes\":335,\"files\":5,"
                  "\"age_days\":100,\"outputs\":[\"node_modules/\"]}\n"
                  "{\"path\":\"" +
                  root +
                  "vc\",\"kind\":\"vc\",\"bytes\":150,\"files\":2,"
                  "\"age_days\":100,\"outputs\":[\"Debug/main.obj\",\"release/App.pdb\"]}\n"
                  "{\"path\":\"" +
                  root +
                  "caches/thumbs\",\"kind\":\"cache\",\"bytes\":77,"
                  "\"files\":2,\"age_days\":100,\"outputs\":[\"./\"]}\n"
                  "{\"path\":\"" +
                  root +
                  "python\",\"kind\":\"python\",\"bytes\":50,\"files\":2,"
                  "\"age_days\":5,\"outputs\":[\".pytest_cache/\",\"pkg/__pycache__/\"]}\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ProjectTree, OlderThanCountsWholeDaysOfSources) {
    struct Case {
        const char* days;
        bool pythonListed;
        bool othersListed;
    };
    const Case cases[] = {{"0", true, true},    {"4", true, true},   {"5", true, true},
                          {"6", false, true},   {"99", false, true}, {"100", false, true},
                          {"101", false, false}};
    for (const auto& c : cases) {
        const auto run =
            RunTidrak({"--projects", std::string("--older-than=") + c.days, "work"}, tree_.root());
        EXPECT_EQ(run.out.find("\tpython\t") != std::string::npos, c.pythonListed) << c.days;
        EXPECT_EQ(run.out.find("\tnode\t") != std::string::npos, c.othersListed) << c.days;
        EXPECT_EQ(run.status,
                  c.othersListed || c.pythonListed ? ExitStatus::Cleaned : ExitStatus::NothingFound)
            << c.days;
    }
    const auto none = RunTidrak({"--projects", "--older-than=101", "work"}, tree_.root());
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "0 projects, 0 B (0 bytes) could be freed\n");
}

TEST_F(ProjectTree, DryRunListsEveryOutputOnceAndChangesNothing) {
    const auto before = TreeBelow(tree_.root());
    const auto run = RunTidrak({"--projects", "--clean", "--dry-run", "work"}, tree_.root());
    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(run.out, Lines(kOutputs, "work/", '\n'));
    EXPECT_EQ(run.err, "16 projects would be cleaned, 7.7 KiB would be freed (" +
                           std::to_string(kTotal) + " bytes), 0 files could not be deleted\n");
    EXPECT_EQ(TreeBelow(tree_.root()), before);

    const auto exact =
        RunTidrak({"--projects", "--clean", "--dry-run", "--null", "work"}, tree_.root());
    EXPECT_EQ(exact.out, Lines(kOutputs, "work/", '\0'));
}

TEST_F(ProjectTree, CleanRemovesExactlyTheOutputs) {
    const auto before = TreeBelow(tree_.root());
    const auto run = RunTidrak({"--projects", "--clean", "work"}, tree_.root());
    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "16 projects cleaned, 7.7 KiB freed (" + std::to_string(kTotal) +
                           " bytes), 0 files could not be deleted\n");
    EXPECT_EQ(TreeBelow(tree_.root()), WithoutOutputs(before, kOutputs));
    // The link's target outside, and the link's own folder, stay.
    EXPECT_TRUE(tree_.Exists("elsewhere/keep.txt"));
    EXPECT_TRUE(tree_.Exists("elsewhere/target/.rustc_info.json"));

    const auto again = RunTidrak({"--projects", "--clean", "work"}, tree_.root());
    EXPECT_EQ(again.status, ExitStatus::NothingFound);
    EXPECT_EQ(again.err, "0 projects cleaned, 0 B freed (0 bytes), 0 files could not be deleted\n");
}

TEST_F(ProjectTree, KindsChooseWhatIsCleaned) {
    const auto before = TreeBelow(tree_.root());
    const auto run =
        RunTidrak({"--projects", "--clean", "--kind=zig", "--kind", "maven", "work"}, tree_.root());
    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(run.err,
              "3 projects cleaned, 4.4 KiB freed (4532 bytes), 0 files could not be deleted\n");
    EXPECT_EQ(TreeBelow(tree_.root()), WithoutOutputs(before, {"both/target/", "maven/target/",
                                                               "zig/.zig-cache/", "zig/zig-out/"}));
}

TEST_F(ProjectTree, TrashTakesEachOutputFolderAsOneEntry) {
    const std::string work = tree_.Path("work") + "/";
    FolderTrash trash(tree_.MakeFolder("trash"), {work + "cargo/target"});
    const auto before = TreeBelow(tree_.root());
    const auto dryRun = RunTidrak({"--projects", "--clean", "--trash", "--dry-run",
                                   "--kind=cargo,cache,vc", tree_.Path("work")},
                                  "/", trash);
    EXPECT_EQ(dryRun.status, ExitStatus::SomeFailed);
    EXPECT_EQ(dryRun.out, Lines({"both/target/", "vc/Debug/main.obj", "vc/release/App.pdb",
                                 "caches/thumbs/", "cargo/member/target/"},
                                work, '\n'));
    EXPECT_EQ(dryRun.err, "tidrak: " + work +
                              "cargo/target: not moved to the trash, kept: no trash here\n"
                              "4 projects would be cleaned, 4.2 KiB would be moved to the trash "
                              "(4273 bytes), 2 files could not be moved to the trash\n");
    EXPECT_TRUE(trash.taken.empty());
    EXPECT_EQ(TreeBelow(tree_.root()), before);

    const auto run =
        RunTidrak({"--projects", "--clean", "--trash", "--kind=cargo,cache,vc", tree_.Path("work")},
                  "/", trash);
    EXPECT_EQ(run.status, ExitStatus::SomeFailed);
    EXPECT_THAT(trash.taken, ElementsAre(work + "both/target", work + "vc/Debug/main.obj",
                                         work + "vc/release/App.pdb", work + "caches/thumbs",
                                         work + "cargo/member/target"));
    EXPECT_EQ(run.err, "tidrak: " + work +
                           "cargo/target: not moved to the trash, kept: no trash here\n"
                           "4 projects cleaned, 4.2 KiB moved to the trash (4273 bytes), 2 files "
                           "could not be moved to the trash\n");
    EXPECT_TRUE(tree_.Exists("work/cargo/target/debug/app"));
    auto after = TreeBelow(tree_.root());
    for (std::size_t i = 1; i <= trash.taken.size(); ++i) {
        std::erase_if(after, [&](const std::string& path) {
            return path.rfind("trash/" + std::to_string(i), 0) == 0;
        });
    }
    EXPECT_EQ(after,
              WithoutOutputs(before, {"both/target/", "vc/Debug/main.obj", "vc/release/App.pdb",
                                      "caches/thumbs/", "cargo/member/target/"}));
}

TEST_F(ProjectTree, AReadOnlyFileOfTheVisualCppRuleIsKept) {
    tree_.SetMode("work/vc/Debug/main.obj", 0444);
    const auto dryRun =
        RunTidrak({"--projects", "--clean", "--dry-run", "--kind=vc", "work"}, tree_.root());
    EXPECT_EQ(dryRun.status, ExitStatus::SomeFailed);
    EXPECT_EQ(dryRun.out, "work/vc/release/App.pdb\n");
    EXPECT_EQ(dryRun.err,
              "tidrak: work/vc/Debug/main.obj: Permission denied\n"
              "0 projects would be cleaned, 50 B would be freed (50 bytes), 1 file could not be "
              "deleted\n");
    const auto run = RunTidrak({"--projects", "--clean", "--kind=vc", "work"}, tree_.root());
    EXPECT_EQ(run.status, ExitStatus::SomeFailed);
    EXPECT_EQ(run.err,
              "tidrak: work/vc/Debug/main.obj: Permission denied\n"
              "0 projects cleaned, 50 B freed (50 bytes), 1 file could not be deleted\n");
    EXPECT_TRUE(tree_.Exists("work/vc/Debug/main.obj"));
    EXPECT_FALSE(tree_.Exists("work/vc/release/App.pdb"));
}

// Found, then swapped for a link to a folder elsewhere before the removal: nothing there goes.
TEST_F(ProjectTree, AnOutputSwappedForALinkAfterTheWalkIsKept) {
    const auto root = std::make_shared<const Folder>(Folder::OpenNamed(tree_.Path("work")));
    ASSERT_TRUE(root->isOpen());
    auto search = FindProjects(root, {4, tree_.Path("work")});
    std::vector<OutputToRemove> requests;
    for (const auto& project : search.projects) {
        if (project.path == "cargo" || project.path == "node") {
            for (const auto& output : project.outputs) {
                requests.push_back({project.path, output});
            }
        }
    }
    ASSERT_EQ(requests.size(), 2u);
    fs::rename(tree_.Path("work/cargo/target"), tree_.Path("moved-target"));
    tree_.MakeSymlink("work/cargo/target", tree_.Path("elsewhere/target"));
    // The folder itself replaced: same name, another folder.
    fs::rename(tree_.Path("work/node/node_modules"), tree_.Path("moved-modules"));
    tree_.Write("work/node/node_modules/precious", "p");

    std::vector<RemovalFailure> failures;
    const auto tallies = RemoveOutputs(root, requests, 4, failures);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].path, "cargo/target");
    EXPECT_TRUE(failures[0].error == ELOOP || failures[0].error == ENOTDIR) << failures[0].error;
    EXPECT_EQ(failures[1].path, "node/node_modules");
    EXPECT_EQ(failures[1].reason, "changed since it was found, kept");
    EXPECT_EQ(tallies[0].files + tallies[1].files, 0u);
    EXPECT_TRUE(tree_.Exists("elsewhere/target/.rustc_info.json"));
    EXPECT_TRUE(tree_.Exists("work/node/node_modules/precious"));
    EXPECT_TRUE(tree_.Exists("moved-target/debug/app"));
}

TEST_F(ProjectTree, TheDirectoryItselfIsAProject) {
    const auto run = RunTidrak({"--projects", "--kind=cargo", "work/cargo"}, tree_.root());
    EXPECT_EQ(run.out,
              "1.0 KiB\tcargo\t100 days\twork/cargo\n"
              "2 B\tcargo\t100 days\twork/cargo/member\n");
}

TEST_F(ProjectTree, NamesAreEscapedInTheListAndExactInJson) {
    tree_.Write("work/odd\tname\x1b/package.json");
    tree_.MakeFolder("work/odd\tname\x1b/node_modules");
    const auto list = RunTidrak({"--projects", "--kind=node", "work"}, tree_.root());
    EXPECT_THAT(list.out, HasSubstr("0 B\tnode\t0 days\twork/odd\\x09name\\x1b\n"));
    const auto json = RunTidrak({"--projects", "--kind=node", "--json", "work"}, tree_.root());
    EXPECT_THAT(json.out, HasSubstr("\"path\":\"work/odd\\tname\\u001b\""));
}

// A tagged cache named as DIRECTORY: listed as DIRECTORY, emptied, the folder itself kept.
TEST(ProjectsCommandLine, ATaggedDirectoryIsEmptiedAndKept) {
    TemporaryFolder tree;
    tree.Write("cache/CACHEDIR.TAG", kTag);
    tree.Write("cache/ab/cdef", "12345");
    const auto list = RunTidrak({"--projects", "cache"}, tree.root());
    EXPECT_EQ(list.out, "49 B\tcache\t0 days\tcache\n");
    const auto dryRun = RunTidrak({"--projects", "--clean", "--dry-run", "cache"}, tree.root());
    EXPECT_EQ(dryRun.out, "cache/\n");
    const auto clean = RunTidrak({"--projects", "--clean", "cache"}, tree.root());
    EXPECT_EQ(clean.status, ExitStatus::Cleaned) << clean.err;
    EXPECT_EQ(clean.err,
              "1 project cleaned, 49 B freed (49 bytes), 0 files could not be deleted\n");
    EXPECT_EQ(tree.Names(), std::vector<std::string>{"cache"});
    EXPECT_TRUE(tree.Names("cache").empty());
}

// Into the trash too, the tagged cache named as DIRECTORY is emptied, each entry at its top
// one entry of the trash, and the folder stays.
TEST(ProjectsCommandLine, ATaggedDirectoryIsEmptiedIntoTheTrashAndKept) {
    TemporaryFolder tree;
    tree.Write("cache/CACHEDIR.TAG", kTag);
    tree.Write("cache/ab/cdef", "12345");
    FolderTrash trash(tree.MakeFolder("trash"));
    const auto dryRun =
        RunTidrak({"--projects", "--clean", "--trash", "--dry-run", "cache"}, tree.root(), trash);
    EXPECT_EQ(dryRun.out, "cache/\n");
    const auto clean = RunTidrak({"--projects", "--clean", "--trash", "cache"}, tree.root(), trash);
    EXPECT_EQ(clean.status, ExitStatus::Cleaned) << clean.err;
    EXPECT_EQ(clean.err,
              "1 project cleaned, 49 B moved to the trash (49 bytes), 0 files could not be moved "
              "to the trash\n");
    std::sort(trash.taken.begin(), trash.taken.end());
    EXPECT_EQ(trash.taken,
              (std::vector<std::string>{tree.Path("cache/CACHEDIR.TAG"), tree.Path("cache/ab")}));
    EXPECT_TRUE(tree.Names("cache").empty());
    EXPECT_EQ(tree.Names("trash").size(), 2u);
}

// A mount inside the tree: a project on it is not found, a mount point inside an output is
// neither sized nor entered by the cleaning, which reports it and keeps it, and the trash keeps
// the output that holds it. A bind mount of the same file system has the device number of the
// folder it is in: its mount ID tells it.
TEST(ProjectsAcrossMounts, NeverCrossesIntoAnother) {
    enum class Mounted { Tmpfs, BindOfTheSameFileSystem };
    for (const Mounted mounted : {Mounted::Tmpfs, Mounted::BindOfTheSameFileSystem}) {
        SCOPED_TRACE(mounted == Mounted::Tmpfs ? "tmpfs" : "bind mount");
        TemporaryFolder tree;
        tree.Write("work/mounted/.keep");
        tree.Write("work/node/package.json");
        tree.Write("work/node/node_modules/a.js", "aaaa");
        tree.MakeFolder("work/node/node_modules/mnt");
        tree.Write("source/inside/.keep");
        tree.Write("source/beside/package.json");
        tree.MakeFolder("source/beside/node_modules");
        std::vector<std::unique_ptr<velmora::testing::SmallFileSystem>> tmpfs;
        std::vector<std::unique_ptr<velmora::testing::BindMount>> binds;
        bool mountedBoth = true;
        for (const auto& [source, target] :
             {std::pair{"source/inside", "work/node/node_modules/mnt"},
              std::pair{"source/beside", "work/mounted"}}) {
            if (mounted == Mounted::Tmpfs) {
                tmpfs.push_back(std::make_unique<velmora::testing::SmallFileSystem>(
                    tree.Path(target), 1 << 20));
                mountedBoth = mountedBoth && tmpfs.back()->mounted();
            } else {
                binds.push_back(std::make_unique<velmora::testing::BindMount>(tree.Path(source),
                                                                              tree.Path(target)));
                mountedBoth = mountedBoth && binds.back()->mounted();
            }
        }
        if (!mountedBoth) {
            GTEST_SKIP() << "no tmpfs or bind mount can be made here (needs root)";
        }
        struct statx id {};
        if (mounted == Mounted::BindOfTheSameFileSystem &&
            (statx(AT_FDCWD, tree.Path("work/mounted").c_str(), 0, STATX_MNT_ID, &id) != 0 ||
             (id.stx_mask & STATX_MNT_ID) == 0)) {
            GTEST_SKIP() << "this kernel gives no mount ID, which alone tells a bind mount";
        }
        velmora::testing::WriteFile(tree.Path("work/node/node_modules/mnt/big"),
                                    std::string(5000, 'b'));
        velmora::testing::WriteFile(tree.Path("work/mounted/package.json"), "");
        fs::create_directories(tree.Path("work/mounted/node_modules"));

        const auto list = RunTidrak({"--projects", "work"}, tree.root());
        EXPECT_EQ(list.out, "4 B\tnode\t0 days\twork/node\n");

        FolderTrash trash(tree.MakeFolder("trash"));
        const auto trashed =
            RunTidrak({"--projects", "--clean", "--trash", "work"}, tree.root(), trash);
        EXPECT_EQ(trashed.status, ExitStatus::SomeFailed);
        EXPECT_EQ(trashed.err,
                  "tidrak: work/node/node_modules: not moved to the trash, kept: it holds a mount "
                  "point\n"
                  "0 projects cleaned, 0 B moved to the trash (0 bytes), 1 file could not be "
                  "moved to the trash\n");
        EXPECT_TRUE(trash.taken.empty());

        const auto clean = RunTidrak({"--projects", "--clean", "work"}, tree.root());
        EXPECT_EQ(clean.status, ExitStatus::SomeFailed);
        EXPECT_EQ(clean.err,
                  "tidrak: work/node/node_modules/mnt: a mount point, kept\n"
                  "0 projects cleaned, 4 B freed (4 bytes), 1 file could not be deleted\n");
        EXPECT_EQ(velmora::testing::ReadFile(tree.Path("work/node/node_modules/mnt/big")),
                  std::string(5000, 'b'));
        EXPECT_FALSE(velmora::testing::Exists(tree.Path("work/node/node_modules/a.js")));
    }
}

std::string ReadOutput(const TemporaryFolder& tree, const std::string& name) {
    return velmora::testing::ReadFile(tree.Path(name));
}

// Folders an ordinary user may not read: reported, the walk and the cleaning go on, and what
// stays is the locked folder's.
TEST(ProjectsAsOrdinaryUser, AnUnreadableFolderIsReportedAndKept) {
    if (!velmora::testing::RunningAsRoot()) {
        GTEST_SKIP() << "making folders of another user needs root";
    }
    TemporaryFolder tree;
    tree.Write("work/node/package.json");
    tree.Write("work/node/node_modules/b.js", "bb");
    tree.Write("work/node/node_modules/locked/a.js", "a");
    tree.Write("work/secret/package.json");
    tree.MakeFolder("work/secret/node_modules");
    tree.Write("work/cargo/Cargo.toml");  // its target/ cannot be opened for the proof
    tree.Write("work/cargo/target/CACHEDIR.TAG", kTag);
    for (const auto& path : TreeBelow(tree.root())) {
        ASSERT_EQ(lchown(tree.Path(path).c_str(), 65534, 65534), 0);
    }
    tree.SetMode("", 0755);
    for (const char* locked :
         {"work/cargo/target", "work/node/node_modules/locked", "work/secret"}) {
        ASSERT_EQ(lchown(tree.Path(locked).c_str(), 0, 0), 0);
        tree.SetMode(locked, 0700);
    }
    auto run = [&](std::vector<std::string> arguments) {
        velmora::testing::ProgramOptions options;
        options.arguments = std::move(arguments);
        options.asNobody = true;
        options.output = tree.Path("out");
        options.error = tree.Path("err");
        return velmora::testing::RunProgram(velmora::testing::BuiltProgram("tidrak"), options);
    };
    const std::string work = tree.Path("work");
    EXPECT_EQ(run({"--projects", work}), 0);
    EXPECT_EQ(ReadOutput(tree, "out"), "2 B\tnode\t0 days\t" + work + "/node\n");
    EXPECT_EQ(ReadOutput(tree, "err"), "tidrak: " + work +
                                           "/cargo/target: Permission denied\n"
                                           "tidrak: " +
                                           work +
                                           "/node/node_modules/locked: Permission denied\n"
                                           "tidrak: " +
                                           work +
                                           "/secret: Permission denied\n"
                                           "1 project, 2 B (2 bytes) could be freed\n");
    EXPECT_EQ(run({"--projects", "--clean", work}), 3);
    EXPECT_EQ(ReadOutput(tree, "err"),
              "tidrak: " + work +
                  "/cargo/target: Permission denied\n"
                  "tidrak: " +
                  work +
                  "/node/node_modules/locked: Permission denied\n"
                  "tidrak: " +
                  work +
                  "/secret: Permission denied\n"
                  "0 projects cleaned, 2 B freed (2 bytes), 1 file could not be deleted\n");
    EXPECT_FALSE(tree.Exists("work/node/node_modules/b.js"));
    EXPECT_TRUE(tree.Exists("work/node/node_modules/locked/a.js"));
}

TEST(ProjectsCommandLine, RefusesWhatDoesNotFit) {
    TemporaryFolder tree;
    const std::string& dir = tree.root();
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case cases[] = {
        {{"--projects"}, "tidrak: missing directory to look for projects in\n"},
        {{"--projects", dir, dir}, "tidrak: only one directory can be walked at a time\n"},
        {{"--projects", "--kind=rust", dir},
         "tidrak: unknown kind 'rust'; the kinds are: vc, builder, cargo, cmake, node, python, "
         "gradle, maven, dotnet, zig, stack, swift, cache\n"},
        {{"--projects", "--kind=node,", dir}, "tidrak: unknown kind ''; the kinds are: "},
        {{"--projects", "--older-than=ten", dir},
         "tidrak: --older-than takes a whole number of days: 'ten'\n"},
        {{"--projects", "--older-than=-1", dir},
         "tidrak: --older-than takes a whole number of days: '-1'\n"},
        {{"--projects", "--older-than=999999999999999", dir},
         "tidrak: --older-than takes a whole number of days: '999999999999999'\n"},
        {{"--projects", "--json", "--clean", dir},
         "tidrak: --json goes with the list, not with --clean\n"},
        {{"--projects", "--dry-run", dir}, "tidrak: --dry-run goes with --projects --clean\n"},
        {{"--projects", "--trash", dir}, "tidrak: --trash goes with --projects --clean\n"},
        {{"--projects", "--clean", "--null", dir},
         "tidrak: --null goes with --dry-run, which lists the names\n"},
        {{"--projects", "--type=vc", dir},
         "tidrak: --type does not go with --projects, which finds each project's kind\n"},
        {{"--projects", "--delete-exe", dir},
         "tidrak: --delete-exe does not go with --projects, which finds each project's kind\n"},
        {{"--kind=node", dir}, "tidrak: --kind goes with --projects\n"},
        {{"--json", dir}, "tidrak: --json goes with --projects\n"},
        {{"--clean", dir}, "tidrak: --clean goes with --projects\n"},
        {{"--older-than=3", dir}, "tidrak: --older-than goes with --projects\n"},
        {{"--hidden", dir}, "tidrak: --hidden goes with --projects\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunTidrak(c.arguments);
        EXPECT_EQ(run.status, ExitStatus::UsageError) << c.message;
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_THAT(run.err, HasSubstr("Try 'tidrak --help'."));
        EXPECT_EQ(run.out, "");
    }
}

TEST(ProjectsCommandLine, AnUnreadableDirectoryIsAnError) {
    TemporaryFolder tree;
    tree.Write("file");
    for (const auto& [name, reason] :
         {std::pair{"missing", "No such file or directory"}, {"file", "Not a directory"}}) {
        const auto run = RunTidrak({"--projects", name}, tree.root());
        EXPECT_EQ(run.status, ExitStatus::UsageError);
        EXPECT_EQ(run.err, std::string("tidrak: ") + name + ": " + reason + "\n");
    }
    const auto empty = RunTidrak({"--projects", "--clean", "."}, tree.root());
    EXPECT_EQ(empty.status, ExitStatus::NothingFound);
}

// DIRECTORY is opened as the one-project run opens its project: a relative path longer than
// PATH_MAX is walked and cleaned like any other.
TEST(ProjectsCommandLine, ADirectoryBeyondPathMaxIsListedAndCleaned) {
    testing::DeepTree deep({"proj", "proj/node_modules", "proj/node_modules/lib"},
                           {"proj/package.json", "proj/node_modules/lib/index.js"});
    ASSERT_GT(deep.ProjectPath().size(), static_cast<std::size_t>(PATH_MAX));

    const auto listed = RunTidrak({"--projects", deep.ProjectRelative()}, deep.tree().root());
    EXPECT_EQ(listed.status, ExitStatus::Cleaned) << listed.err;
    EXPECT_EQ(listed.out, "0 B\tnode\t0 days\t" + deep.ProjectRelative() + "\n");

    const auto cleaned =
        RunTidrak({"--projects", "--clean", deep.ProjectRelative()}, deep.tree().root());
    EXPECT_EQ(cleaned.status, ExitStatus::Cleaned) << cleaned.err;
    EXPECT_EQ(cleaned.err,
              "1 project cleaned, 0 B freed (0 bytes), 0 files could not be deleted\n");
    EXPECT_FALSE(deep.Exists("proj/node_modules"));
    EXPECT_TRUE(deep.Exists("proj/package.json"));
}

// A chain of `levels` folders named "d" below `top`, each made through the descriptor of the one
// above, with an empty file in each and `bottom` bytes in a file of the last; removed the same
// way, climbing through "..", so that no more than two descriptors are ever open.
class FolderChain {
  public:
    FolderChain(const std::string& top, int levels, const std::string& bottom) : top_(top) {
        int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < levels && folder >= 0; ++level) {
            close(openat(folder, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            mkdirat(folder, "d", 0755);
            const int below = openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(folder);
            folder = below;
        }
        const int file = openat(folder, "bottom.js", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_EQ(write(file, bottom.data(), bottom.size()), static_cast<ssize_t>(bottom.size()));
        close(file);
        close(folder);
    }
    ~FolderChain() {
        int folder = open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (folder >= 0) {  // down to the last folder
            const int below = openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (below < 0) {
                break;
            }
            close(folder);
            folder = below;
        }
        while (folder >= 0) {  // and up again, removing on the way
            unlinkat(folder, "f", 0);
            unlinkat(folder, "bottom.js", 0);
            unlinkat(folder, "d", AT_REMOVEDIR);
            struct stat status {};
            const bool top = fstat(folder, &status) == 0 && IsTop(status);
            const int up = top ? -1 : openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(folder);
            folder = up;
        }
    }
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

  private:
    bool IsTop(const struct stat& status) const {
        struct stat top {};
        return stat(top_.c_str(), &top) == 0 && IsSameFile(status, top.st_dev, top.st_ino);
    }
    std::string top_;
};

// The command line in a child process whose open-file limit is `limit`, the soft one and the
// hard one, so that the run cannot raise it. Its output and error come back through files.
velmora::testing::ConsoleRun<int> RunUnderOpenFileLimit(rlim_t limit,
                                                        std::vector<std::string> arguments,
                                                        const TemporaryFolder& tree) {
    const std::string out = tree.Path("out.txt");
    const std::string err = tree.Path("err.txt");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const struct rlimit bounds { limit, limit };
        if (setrlimit(RLIMIT_NOFILE, &bounds) != 0) {
            _exit(126);
        }
        const auto run = RunTidrak(std::move(arguments), tree.root());
        velmora::testing::WriteFile(out, run.out);
        velmora::testing::WriteFile(err, run.err);
        _exit(static_cast<int>(run.status));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, velmora::testing::ReadFile(out),
            velmora::testing::ReadFile(err)};
}

// As rm -rf --one-file-system cleans it: no folder of the output is held open while the ones
// below it are emptied.
TEST(ProjectsCommandLine, AnOutputDeeperThanTheOpenFileLimitIsCleaned) {
    TemporaryFolder tree;
    tree.Write("work/node/package.json");
    const FolderChain chain(tree.MakeFolder("work/node/node_modules"), 2000, "x");

    const auto listed = RunUnderOpenFileLimit(256, {"--projects", "work"}, tree);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "1 B\tnode\t0 days\twork/node\n");
    const auto dryRun =
        RunUnderOpenFileLimit(256, {"--projects", "--clean", "--dry-run", "work"}, tree);
    EXPECT_EQ(dryRun.status, 0) << dryRun.err;
    EXPECT_EQ(dryRun.out, "work/node/node_modules/\n");
    EXPECT_EQ(dryRun.err,
              "1 project would be cleaned, 1 B would be freed (1 byte), 0 files could not be "
              "deleted\n");
    const auto cleaned = RunUnderOpenFileLimit(256, {"--projects", "--clean", "work"}, tree);
    EXPECT_EQ(cleaned.status, 0) << cleaned.err;
    EXPECT_EQ(cleaned.err, "1 project cleaned, 1 B freed (1 byte), 0 files could not be deleted\n");
    EXPECT_FALSE(tree.Exists("work/node/node_modules"));
    EXPECT_TRUE(tree.Exists("work/node/package.json"));
}

// Sparse files of 8 EiB each on a file system that takes them: the totals stay at the largest
// count and say they are past it, in both modes, instead of wrapping round to a small number.
TEST(ProjectsAcrossFileSystems, SizesPastTwoToTheSixtyFourSaturate) {
    TemporaryFolder tree;
    tree.MakeFolder("work");
    velmora::testing::SmallFileSystem sparse(tree.Path("work"), 1 << 20);
    if (!sparse.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    tree.Write("work/node/package.json");
    for (const char* file :
         {"work/node/node_modules/a.js", "work/node/node_modules/b.js",
          "work/node/node_modules/c.js", "work/proj/a.obj", "work/proj/b.obj", "work/proj/c.obj"}) {
        ASSERT_EQ(truncate(tree.Write(file).c_str(), INT64_MAX), 0) << file;
    }
    const std::string past = "more than 16 EiB";
    const std::string exact = "(more than 18446744073709551615 bytes)";

    const auto listed = RunTidrak({"--projects", "work"}, tree.root());
    EXPECT_EQ(listed.out, past + "\tnode\t0 days\twork/node\n");
    EXPECT_EQ(listed.err, "1 project, " + past + " " + exact + " could be freed\n");
    const auto json = RunTidrak({"--projects", "--json", "work"}, tree.root());
    EXPECT_THAT(json.out, HasSubstr("\"bytes\":18446744073709551615,\"files\":3,"));
    const auto oneProject = RunTidrak({"--dry-run", "--type=c", "work/proj"}, tree.root());
    EXPECT_THAT(oneProject.err,
                ::testing::EndsWith("3 files would be deleted, " + past + " would be freed " +
                                    exact + ", 0 files could not be deleted\n"));
    const auto cleaned = RunTidrak({"--projects", "--clean", "work"}, tree.root());
    EXPECT_EQ(cleaned.err, "1 project cleaned, " + past + " freed " + exact +
                               ", 0 files could not be deleted\n");
}

}  // namespace
}  // namespace tidrak
