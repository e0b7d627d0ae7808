// The desktop trash for real, in a sandboxed home: HOME and XDG_DATA_HOME point into one
// temporary folder before anything in this process asks GIO for them, and the files trashed
// lie on the same file system, so GIO takes the home trash, $XDG_DATA_HOME/Trash.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "disk_usage.h"
#include "tidrak/command_line.h"
#include "tidrak/fs/disposal.h"
#include "tidrak/fs/folder.h"
#include "tidrak/fs/tally.h"
#include "tidrak/fs/trash.h"
#include "velmora/file_extension.h"
#include "velmora/testing/console_capture.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

namespace fs = std::filesystem;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;

class Sandbox {
  public:
    static Sandbox& Get() {
        static Sandbox sandbox;
        return sandbox;
    }
    std::string Path(const std::string& relative) const { return folder_.Path(relative); }
    std::string Write(const std::string& relative, const std::string& bytes) const {
        return folder_.Write(relative, bytes);
    }
    std::string TrashPath(const std::string& relative) const {
        return Path("home/.local/share/Trash/" + relative);
    }
    std::vector<std::string> TrashNames(const std::string& subfolder) const {
        return folder_.Names("home/.local/share/Trash/" + subfolder);
    }

  private:
    Sandbox() {
        folder_.MakeFolder("home/.local/share");
        setenv("HOME", folder_.Path("home").c_str(), 1);
        setenv("XDG_DATA_HOME", folder_.Path("home/.local/share").c_str(), 1);
    }
    TemporaryFolder folder_;
};

// A path as a run hands it to the trash: the folder it lies in, held open, and its name there.
class EntryOf {
  public:
    explicit EntryOf(std::string path)
        : path_(std::move(path)),
          folder_(Folder::OpenNamed(velmora::FolderOf(path_))),
          name_(path_.substr(path_.rfind('/') + 1)) {}
    operator TrashEntry() const { return {folder_, name_, path_}; }  // NOLINT: implicit

  private:
    std::string path_;
    Folder folder_;
    std::string name_;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(DesktopTrash, MovesTheFileIntoFilesAndRecordsItInInfo) {
    const auto& sandbox = Sandbox::Get();
    const auto path = sandbox.Write("home/project/debug/main.obj", "object code");
    DesktopTrash trash;
    std::string reason;

    ASSERT_TRUE(trash.CanTrash(EntryOf(path), reason)) << reason;
    EXPECT_TRUE(velmora::testing::Exists(path));  // asking moves nothing
    ASSERT_TRUE(trash.MoveToTrash(EntryOf(path), reason)) << reason;

    EXPECT_FALSE(velmora::testing::Exists(path));
    EXPECT_EQ(ReadFile(sandbox.TrashPath("files/main.obj")), "object code");
    const auto info = ReadFile(sandbox.TrashPath("info/main.obj.trashinfo"));
    EXPECT_TRUE(info.rfind("[Trash Info]\n", 0) == 0) << info;
    EXPECT_TRUE(Contains(info, "\nPath=" + path + "\n")) << info;
    EXPECT_TRUE(Contains(info, "\nDeletionDate=")) << info;
}

TEST(DesktopTrash, TwoFilesOfOneNameBothStay) {
    const auto& sandbox = Sandbox::Get();
    const auto debug = sandbox.Write("home/twins/debug/twin.pdb", "debug");
    const auto release = sandbox.Write("home/twins/release/twin.pdb", "release");
    DesktopTrash trash;
    std::string reason;

    ASSERT_TRUE(trash.MoveToTrash(EntryOf(debug), reason)) << reason;
    ASSERT_TRUE(trash.MoveToTrash(EntryOf(release), reason)) << reason;

    std::vector<std::string> contents;
    std::vector<std::string> recorded;
    for (const auto& name : sandbox.TrashNames("files")) {
        if (name.rfind("twin", 0) == 0) {
            contents.push_back(ReadFile(sandbox.TrashPath("files/" + name)));
            const auto info = ReadFile(sandbox.TrashPath("info/" + name + ".trashinfo"));
            recorded.push_back(info.substr(info.find("Path=")));
        }
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"debug", "release"}));
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_NE(recorded[0], recorded[1]);
}

// The trash writes an info file: under a file-size limit that write fails instead of the
// run being killed by SIGXFSZ part way through GIO's steps. (GIO then still moves the file,
// with an empty info file; it does not report the failed write.)
[[noreturn]] void TrashUnderAFileSizeLimitOfNothing(const std::string& path) {
    std::signal(SIGXFSZ, SIG_DFL);
    struct rlimit noBytes {};
    setrlimit(RLIMIT_FSIZE, &noBytes);
    DesktopTrash trash;
    std::string reason;
    trash.MoveToTrash(EntryOf(path), reason);
    std::_Exit(0);
}

TEST(DesktopTrash, AFileSizeLimitDoesNotKillTheRun) {
    const auto& sandbox = Sandbox::Get();
    const auto path = sandbox.Write("home/limited/debug/limited.obj", "object code");
    EXPECT_EXIT(TrashUnderAFileSizeLimitOfNothing(path), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(velmora::testing::Exists(path) ||
                velmora::testing::Exists(sandbox.TrashPath("files/limited.obj")))
        << "the file is kept or in the trash";
}

TEST(DesktopTrash, AMissingFileIsRefusedWithAReason) {
    DesktopTrash trash;
    std::string reason;
    EXPECT_FALSE(trash.MoveToTrash(EntryOf(Sandbox::Get().Path("home/none.obj")), reason));
    EXPECT_FALSE(reason.empty());
}

// A folder on /dev/shm, the shared-memory file system, which GIO counts among the system's
// internal mounts and gives no trash; nothing when there is none apart from the sandbox.
class SharedMemoryFolder {
  public:
    SharedMemoryFolder() {
        struct stat shm {};
        struct stat home {};
        if (stat("/dev/shm", &shm) != 0 || stat(Sandbox::Get().Path("home").c_str(), &home) != 0 ||
            shm.st_dev == home.st_dev) {
            return;
        }
        std::string pattern = "/dev/shm/velmora-trash-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
    }
    ~SharedMemoryFolder() {
        if (!root_.empty()) {
            std::error_code ignored;
            fs::remove_all(root_, ignored);
        }
    }
    const std::string& root() const { return root_; }

  private:
    std::string root_;
};

// A file "kept.obj" holding "object code" where GIO has no trash; skipped where there is none.
class NoTrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (folder_.root().empty()) {
            GTEST_SKIP() << "no writable /dev/shm on a file system of its own";
        }
        path_ = folder_.root() + "/kept.obj";
        velmora::testing::WriteFile(path_, "object code");
        std::string reason;
        if (DesktopTrash().CanTrash(EntryOf(path_), reason)) {
            GTEST_SKIP() << "this system's GIO gives /dev/shm a trash";
        }
    }
    const std::string& folder() const { return folder_.root(); }
    const std::string& path() const { return path_; }

  private:
    SharedMemoryFolder folder_;
    std::string path_;
};

TEST_F(NoTrashTest, TheDisposerKeepsTheFile) {
    DesktopTrash trash;
    const Folder opened = Folder::OpenNamed(folder());
    FileDisposer disposer(Disposal::Trash, false, trash, opened, folder());

    const FileOutcome outcome = disposer.Dispose("kept.obj");
    EXPECT_EQ(outcome.removal, Removal::Refused);
    Tally tally;
    HardLinks links;
    tally.Count(outcome, links);

    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_TRUE(outcome.byTrash);
    EXPECT_EQ(ReadFile(path()), "object code");
    EXPECT_EQ(tally.Figures().failed, 1u);
    EXPECT_EQ(tally.Figures().files, 0u);
}

auto RunTidrak(const std::vector<std::string>& arguments) {
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, {out, err, false}, "/");
    });
}

TEST(TrashCommandLine, MovesTheRunsFilesIntoTheHomeTrash) {
    const auto& sandbox = Sandbox::Get();
    const auto object = sandbox.Write("home/cli/debug/cli-run.obj", "abc");
    const auto symbols = sandbox.Write("home/cli/release/cli-run.pdb", "defg");
    sandbox.Write("home/cli/release/cli-run.cpp", "int main() {}");
    const auto disk = testing::DiskUsage({object, symbols});

    const auto run = RunTidrak({"--trash", sandbox.Path("home/cli")});

    EXPECT_EQ(run.status, ExitStatus::Cleaned);
    EXPECT_EQ(run.out, "cleaning...\nproject cleaned\n");
    EXPECT_EQ(run.err, "2 files moved to the trash, " + SizeAndBytes(disk) +
                           ", 0 files could not be moved to the trash\n");
    EXPECT_EQ(ReadFile(sandbox.TrashPath("files/cli-run.obj")), "abc");
    EXPECT_EQ(ReadFile(sandbox.TrashPath("files/cli-run.pdb")), "defg");
    EXPECT_TRUE(Contains(ReadFile(sandbox.TrashPath("info/cli-run.obj.trashinfo")),
                         "\nPath=" + object + "\n"));
    EXPECT_TRUE(Contains(ReadFile(sandbox.TrashPath("info/cli-run.pdb.trashinfo")),
                         "\nPath=" + symbols + "\n"));
    EXPECT_TRUE(velmora::testing::Exists(sandbox.Path("home/cli/release/cli-run.cpp")));
    EXPECT_FALSE(velmora::testing::Exists(object));
}

TEST_F(NoTrashTest, TheCommandLineKeepsTheFileAndExitsWith3) {
    const auto run = RunTidrak({"--trash", "--type=c", folder()});

    EXPECT_EQ(run.status, ExitStatus::SomeFailed);
    EXPECT_TRUE(Contains(run.err, "Error : " + path() + " could not be deleted !\ntidrak: " +
                                      path() + ": not moved to the trash, kept: "))
        << run.err;
    EXPECT_TRUE(Contains(run.err,
                         "\n0 files moved to the trash, 0 B (0 bytes), 1 file could not "
                         "be moved to the trash\n"))
        << run.err;
    EXPECT_EQ(ReadFile(path()), "object code");
}

// --projects --trash: each output folder goes into the trash as one entry, with what it holds.
TEST(DesktopTrash, TheProjectsCleaningMovesEachOutputFolderWhole) {
    const auto& sandbox = Sandbox::Get();
    sandbox.Write("home/tree/app/package.json", "{}");
    sandbox.Write("home/tree/app/node_modules/pad/index.js", "pad");
    sandbox.Write("home/tree/app/node_modules/pad/package.json", "{}");
    const auto disk = testing::DiskUsage({sandbox.Path("home/tree/app/node_modules")});
    const auto run = RunTidrak({"--projects", "--clean", "--trash", sandbox.Path("home/tree")});

    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(run.err, "1 project cleaned, " + FormatByteSize(disk) + " moved to the trash (" +
                           std::to_string(disk) +
                           " bytes), 0 files could not be moved to the trash\n");
    EXPECT_EQ(ReadFile(sandbox.TrashPath("files/node_modules/pad/index.js")), "pad");
    EXPECT_TRUE(Contains(ReadFile(sandbox.TrashPath("info/node_modules.trashinfo")),
                         "\nPath=" + sandbox.Path("home/tree/app/node_modules") + "\n"));
    EXPECT_FALSE(velmora::testing::Exists(sandbox.Path("home/tree/app/node_modules")));
    EXPECT_TRUE(velmora::testing::Exists(sandbox.Path("home/tree/app/package.json")));
}

}  // namespace
}  // namespace tidrak
