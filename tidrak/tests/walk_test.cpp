// The project walk on real trees: a folder swapped for a link while the run works, paths longer
// than PATH_MAX, and the parallel deletion heard by the host as the one-folder-at-a-time run.
#include "tidrak/project/project_files.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include "deep_tree.h"
#include "fake_trash.h"
#include "tidrak/command_line.h"
#include "tidrak/fs/freedesktop_trash.h"
#include "trash_info.h"
#include "velmora/testing/console_capture.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using testing::DeepTree;
using testing::FakeTrash;
using ::testing::HasSubstr;
using testing::ReadTrashInfo;
using velmora::testing::TemporaryFolder;

constexpr uid_t kNobody = 65534;

// Every call of the screen side, in order.
class RecordingHost : public CleanerHost {
  public:
    std::vector<std::string> calls;

    void SetStatus(const std::string& text) override { calls.push_back("status " + text); }
    void ShowMessage(const std::string& text, const std::string& title) override {
        calls.push_back("message " + title + ": " + text);
    }
    void BeginProgress(unsigned count) override {
        calls.push_back("begin " + std::to_string(count));
    }
    void StepProgress() override { calls.push_back("step"); }
    void ResetProgress() override { calls.push_back("reset"); }
    void FileDone(const std::string& path, const FileOutcome& outcome) override {
        calls.push_back("done " + path + " " + std::to_string(static_cast<int>(outcome.removal)));
    }
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Runs `work` in a child process as an ordinary user: uid 65534 when the tests run as root,
// this user otherwise. The child's exit status, 126 when it could not become that user.
int AsOrdinaryUser(const std::function<int()>& work) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(126);
        }
        _exit(work());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A Visual C++ project of the ordinary user's, beside a folder of theirs outside it that holds
// files of the same names; the tree's root belongs to that user too.
struct SwapTree {
    TemporaryFolder tree;
    std::vector<std::string> selected = {"a.obj", "b.pdb", "c.ilk", "d.obj", "e.sbr", "f.obj"};

    SwapTree() {
        if (geteuid() == 0) {
            EXPECT_EQ(chown(tree.root().c_str(), kNobody, kNobody), 0);
            EXPECT_EQ(chmod(tree.root().c_str(), 0755), 0);
        }
    }
    std::string Path(const std::string& relative) const { return tree.Path(relative); }

    // Made by the ordinary user, in the child.
    void Make() const {
        for (const auto& folder : {"proj/debug", "proj/release", "victim"}) {
            std::filesystem::create_directories(tree.Path(folder));
        }
        for (const auto& name : selected) {
            velmora::testing::WriteFile(tree.Path("proj/debug/" + name), "project");
            velmora::testing::WriteFile(tree.Path("proj/release/" + name), "project");
            velmora::testing::WriteFile(tree.Path("victim/" + name), "victim");
        }
        velmora::testing::WriteFile(tree.Path("proj/debug/keep.cpp"), "source");
    }

    // Between listing debug and deleting from it: debug goes away, a link to the victim's folder
    // takes its place.
    void SwapDebug(const std::string& listed) const {
        if (listed == tree.Path("proj/debug")) {
            // A swap that could not be made would prove nothing: the child fails instead.
            if (rename(listed.c_str(), tree.Path("proj/moved").c_str()) != 0 ||
                symlink(tree.Path("victim").c_str(), listed.c_str()) != 0) {
                std::abort();
            }
        }
    }
};

TEST(ProjectFiles, AFolderSwappedForALinkAfterListingLosesNothingOutsideTheProject) {
    const struct {
        const char* what;
        ProjectFilesOptions options;
        bool deletesTheMovedFiles;  // else every one of them is reported and kept
    } cases[] = {
        {"parallel deletion", {Disposal::Delete, false, true, {}}, true},
        {"one folder at a time", {Disposal::Delete, false, false, {}}, true},
        {"into the trash", {Disposal::Trash, false, false, {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SwapTree swap;
        const auto messages = swap.Path("messages");
        const int status = AsOrdinaryUser([&] {
            swap.Make();
            // Moves out of the folder held open, and only while its path still leads there.
            FreedesktopTrash trash(TrashSettings{swap.Path("home/.local/share"), geteuid()});
            ProjectFilesOptions options = c.options;
            options.afterListing = [&](const std::string& listed) { swap.SwapDebug(listed); };
            ProjectFiles walk(options, trash);
            RecordingHost host;
            CleanProject(ProjectType::VisualCpp, swap.Path("proj"), DeleteExe::No, walk, host);
            velmora::testing::WriteFile(messages, Lines(host.calls));
            return 0;
        });
        ASSERT_EQ(status, 0);

        const auto reported = velmora::testing::ReadFile(messages);
        ASSERT_TRUE(velmora::testing::Exists(swap.Path("proj/moved/keep.cpp"))) << reported;
        for (const auto& name : swap.selected) {
            const auto victim = swap.Path("victim/" + name);
            ASSERT_TRUE(velmora::testing::Exists(victim))
                << "deleted outside the project: " << victim;
            EXPECT_EQ(velmora::testing::ReadFile(victim), "victim");
            const auto path = swap.Path("proj/debug/" + name);
            if (c.deletesTheMovedFiles) {
                EXPECT_FALSE(velmora::testing::Exists(swap.Path("proj/moved/" + name))) << name;
            } else {
                EXPECT_TRUE(velmora::testing::Exists(swap.Path("proj/moved/" + name))) << name;
                EXPECT_THAT(reported, HasSubstr("Error : " + path + " could not be deleted !"));
            }
            EXPECT_FALSE(velmora::testing::Exists(swap.Path("proj/release/" + name))) << name;
        }
        if (c.options.disposal == Disposal::Trash) {
            // Only release's files reached the trash, each recorded where it was.
            const auto infos = swap.tree.Names("home/.local/share/Trash/info");
            EXPECT_EQ(infos.size(), swap.selected.size());
            for (const auto& info : infos) {
                const auto read = ReadTrashInfo(swap.Path("home/.local/share/Trash/info/" + info));
                ASSERT_TRUE(read.has_value()) << info;
                EXPECT_EQ(read->path,
                          swap.Path("proj/release/" + info.substr(0, info.size() - 10)));
            }
        }
    }
}

// The trash moves the entry out of the folder held open, and records the path it was listed
// at only while that path still leads there: a folder replaced by a link to another's keeps its
// file, and nothing of the other folder reaches the trash.
TEST(FileDisposer, TheTrashKeepsAFileWhoseFolderIsNoLongerAtItsPath) {
    TemporaryFolder tree;
    tree.Write("proj/debug/a.obj", "project");
    tree.Write("victim/a.obj", "victim");
    FreedesktopTrash trash(TrashSettings{tree.Path("home/.local/share"), geteuid()});
    const Folder project = Folder::OpenNamed(tree.Path("proj"));
    const Folder debug = project.OpenChild("debug");
    FileDisposer disposer(Disposal::Trash, false, trash, debug, tree.Path("proj/debug"));
    ASSERT_EQ(rename(tree.Path("proj/debug").c_str(), tree.Path("proj/moved").c_str()), 0);
    tree.MakeSymlink("proj/debug", tree.Path("victim"));

    const FileOutcome outcome = disposer.Dispose("a.obj");

    EXPECT_EQ(outcome.removal, Removal::Refused);
    EXPECT_TRUE(outcome.byTrash);
    EXPECT_EQ(outcome.reason, "its folder is no longer at the path it was listed at");
    EXPECT_EQ(velmora::testing::ReadFile(tree.Path("victim/a.obj")), "victim");
    EXPECT_EQ(velmora::testing::ReadFile(tree.Path("proj/moved/a.obj")), "project");
    EXPECT_FALSE(tree.Exists("home/.local/share/Trash/files/a.obj"));
}

auto RunTidrak(std::vector<std::string> arguments, const std::string& currentDirectory,
               Trash& trash) {
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, {out, err, false}, currentDirectory, trash);
    });
}

TEST(ProjectFiles, APathLongerThanPathMaxIsDryRunCleanedAndTrashed) {
    DeepTree deep({"proj", "proj/debug", "proj/release"},
                  {"proj/debug/a.obj", "proj/debug/keep.cpp", "proj/release/b.pdb", "proj/a.obj"});
    ASSERT_GT(deep.ProjectPath().size(), static_cast<std::size_t>(PATH_MAX));
    const auto debugFile = deep.ProjectPath() + "/debug/a.obj";
    const auto releaseFile = deep.ProjectPath() + "/release/b.pdb";
    FakeTrash fake;

    // Relative to the given working folder, and below a working folder that deep.
    const auto dry = RunTidrak({"--dry-run", deep.ProjectRelative()}, deep.tree().root(), fake);
    EXPECT_EQ(dry.status, ExitStatus::Cleaned) << dry.err;
    EXPECT_EQ(dry.out, debugFile + "\n" + releaseFile + "\n");
    EXPECT_TRUE(deep.Exists("proj/debug/a.obj"));

    // The trash goes by the folder's descriptor, and records the whole path.
    const std::string dataHome = deep.tree().Path("home/.local/share");
    FreedesktopTrash trash(TrashSettings{dataHome, geteuid()});
    const auto trashed = RunTidrak({"--trash", "--type=c", "proj"}, deep.HolderPath(), trash);
    EXPECT_EQ(trashed.status, ExitStatus::Cleaned) << trashed.err;
    EXPECT_FALSE(deep.Exists("proj/a.obj"));
    EXPECT_TRUE(deep.tree().Exists("home/.local/share/Trash/files/a.obj"));
    const auto info = ReadTrashInfo(dataHome + "/Trash/info/a.obj.trashinfo");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->path, deep.ProjectPath() + "/a.obj");

    const auto cleaned = RunTidrak({deep.ProjectRelative()}, deep.tree().root(), fake);
    EXPECT_EQ(cleaned.status, ExitStatus::Cleaned) << cleaned.err;
    EXPECT_EQ(cleaned.out, "cleaning...\nproject cleaned\n");
    EXPECT_FALSE(deep.Exists("proj/debug/a.obj"));
    EXPECT_FALSE(deep.Exists("proj/release/b.pdb"));
    EXPECT_TRUE(deep.Exists("proj/debug/keep.cpp"));
}

// A Visual C++ project with 300 selected files and 300 others in each of debug and Release,
// every 37th selected one read-only; the selected names start with `prefix`.
void MakeProjectOf300(const TemporaryFolder& tree, const std::string& prefix) {
    for (int index = 0; index < 300; ++index) {
        const auto number = std::to_string(1000 + index);
        for (const std::string folder : {"proj/debug/", "proj/Release/"}) {
            std::string selected = folder;
            selected.append(prefix).append(number).append(".obj");
            std::string other = folder;
            other.append("f").append(number).append(".cpp");
            tree.Write(selected);
            tree.Write(other);
            if (index % 37 == 5) {
                tree.SetMode(selected, 0444);
            }
        }
    }
}

// The calls with the tree's root written TREE, so that two trees' runs compare.
void NameTheTree(std::vector<std::string>& calls, const TemporaryFolder& tree) {
    for (auto& call : calls) {
        for (auto at = call.find(tree.root()); at != std::string::npos;
             at = call.find(tree.root())) {
            call.replace(at, tree.root().size(), "TREE");
        }
    }
}

// Read-only files are refused by their mode bits, root or not, in debug and in release.
TEST(ProjectFiles, ParallelDeletionIsHeardAsTheOneFolderAtATimeRun) {
    const auto run = [](bool parallel) {
        TemporaryFolder tree;
        MakeProjectOf300(tree, "f");
        FakeTrash trash;
        ProjectFiles walk({Disposal::Delete, false, parallel, {}}, trash);
        RecordingHost host;
        CleanProject(ProjectType::VisualCpp, tree.Path("proj"), DeleteExe::No, walk, host);
        NameTheTree(host.calls, tree);  // the trees' roots differ
        return host.calls;
    };
    const auto parallel = run(true);
    const auto single = run(false);

    EXPECT_EQ(parallel, single);
    EXPECT_EQ(std::count(single.begin(), single.end(), "step"), 600);
    EXPECT_EQ(std::count_if(single.begin(), single.end(),
                            [](const std::string& call) { return call.rfind("message", 0) == 0; }),
              16);
    EXPECT_THAT(single, ::testing::Contains(
                            "message Error: Error : TREE/proj/Release/f1005.obj could not be "
                            "deleted !"));
    EXPECT_THAT(single,
                ::testing::Contains("message Error: Error : TREE/proj/debug/f1264.obj could not be "
                                    "deleted !"));
}

// The same run read in small batches, deleted on the pool with its threads or with none the
// system would start, and into a dry run: the host hears every one of them as the one folder
// at a time run, in the same order.
TEST(ProjectFiles, EveryWayOfRunningIsHeardAlike) {
    const auto refusedThreads = [](const std::function<void()>&) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    struct Way {
        const char* what;
        bool dryRun;
        bool parallel;
        std::size_t batchBytes;
        bool threads;
    };
    // 100 bytes of names: a batch of 6 (FileNames::footprint of names like "F1005.obj").
    const Way reference[] = {{"one folder at a time", false, false, 1 << 20, true},
                             {"one folder at a time, dry", true, false, 1 << 20, true}};
    const Way ways[] = {
        {"parallel", false, true, 1 << 20, true},
        {"parallel in batches of 6", false, true, 100, true},
        {"parallel in batches of 6, no thread starts", false, true, 100, false},
        {"one folder at a time in batches of 6", false, false, 100, true},
        {"dry, parallel in batches of 6", true, true, 100, true},
        {"dry, parallel in batches of 200, no thread starts", true, true, 2600, false},
    };
    const auto run = [&](const Way& way) {
        TemporaryFolder tree;
        MakeProjectOf300(tree, "F");
        FakeTrash trash;
        ProjectFilesOptions options{Disposal::Delete, way.dryRun, way.parallel, {}};
        options.batchBytes = way.batchBytes;
        if (!way.threads) {
            options.startThread = refusedThreads;
        }
        ProjectFiles files(options, trash);
        RecordingHost host;
        CleanProject(ProjectType::VisualCpp, tree.Path("proj"), DeleteExe::No, files, host);
        NameTheTree(host.calls, tree);  // the trees' roots differ
        const auto figures = files.Figures();
        host.calls.push_back("tally " + std::to_string(figures.files) + " " +
                             std::to_string(figures.failed));
        return host.calls;
    };
    const auto real = run(reference[0]);
    const auto dry = run(reference[1]);
    EXPECT_EQ(std::count(real.begin(), real.end(), "step"), 600);
    EXPECT_EQ(real.back(), "tally 584 16");
    EXPECT_EQ(std::count_if(dry.begin(), dry.end(),
                            [](const std::string& call) { return call.rfind("done", 0) == 0; }),
              584);
    for (const auto& way : ways) {
        EXPECT_EQ(run(way), way.dryRun ? dry : real) << way.what;
    }
}

}  // namespace
}  // namespace tidrak
