// How Comment's command line delivers its extract where the system is unlucky or unusual: a bad
// TMPDIR while the result waits there, a folder whose path is longer than PATH_MAX, a folder
// whose sync fails, a destination another program holds a lock on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "velmora/testing/deep_folder.h"
#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace comment {
namespace {

using velmora::testing::BuiltProgram;
using velmora::testing::ChildProgram;
using velmora::testing::DeepFolder;
using velmora::testing::ProgramOptions;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;
using velmora::testing::WriteFile;

// Differs from both extracts below, so an untouched destination cannot be mistaken for a written
// one.
constexpr const char* kOld = "old content\r\n";
constexpr const char* kSource = "/*ab*/\n";
// The extract of kSource: replacing, the closing */ becomes two blanks; appending, it stays.
constexpr const char* kReplaced = "ab  \r\n";
constexpr const char* kAppended = "ab*/  \r\n";

// The options are taken by value because the arguments are filled in here, replacing those the
// caller may have set. The call returns when the program has ended, so the lock test below starts
// its child itself.
int RunComment(const std::vector<std::string>& arguments, ProgramOptions options) {
    options.arguments = arguments;
    return velmora::testing::RunProgram(BuiltProgram("comment"), options);
}

// --- A bad TMPDIR -------------------------------------------------------------------------

enum class BadTemporaryFolder { Missing, NotAFolder, NotWritable, Full };

struct TemporaryFolderCase {
    const char* name;
    BadTemporaryFolder kind;
    // The system's error text that must end the message, after the folder's name.
    const char* reason;
};

// GoogleTest finds this through the type's namespace and prints the case's name instead of the raw
// bytes of the struct.
inline void PrintTo(const TemporaryFolderCase& c, std::ostream* out) {
    *out << c.name;
}

class CommentTemporaryFolder : public ::testing::TestWithParam<TemporaryFolderCase> {};

// The destination's folder takes no new file, so the extract waits in TMPDIR: a TMPDIR that
// cannot take it is named as the cause, and the destination keeps what it held.
TEST_P(CommentTemporaryFolder, IsNamedAsTheCauseAndTheDestinationIsUntouched) {
    // Root is needed to run the tool as another user and to mount a small file system. Running the
    // tool as root would not do, since root ignores the folder modes set below.
    if (!velmora::testing::RunningAsRoot()) {
        GTEST_SKIP() << "an ordinary user's run needs root to set up";
    }
    TemporaryFolder folder;
    // The tool runs as a different user, who must be able to pass through this folder to reach the
    // source and the destination.
    chmod(folder.root().c_str(), 0755);
    const std::string source = folder.Write("source.c", kSource);
    const std::string work = folder.MakeFolder("work");
    const std::string destination = folder.Write("work/dst", kOld);
    // The destination itself may be written by everyone, while its folder accepts no new file.
    // Only this pair forces the extract to wait elsewhere: a destination without write permission
    // would be refused for its own sake.
    chmod(destination.c_str(), 0666);
    chmod(work.c_str(), 0555);

    std::string temporary;
    // Declared outside the switch so that the small file system lasts through the run, and after
    // the folder so that it is destroyed before the folder holding its mount point.
    std::unique_ptr<velmora::testing::SmallFileSystem> small;
    switch (GetParam().kind) {
        case BadTemporaryFolder::Missing:
            temporary = folder.Path("missing");
            break;
        case BadTemporaryFolder::NotAFolder:
            temporary = folder.Write("plain-file");
            break;
        case BadTemporaryFolder::NotWritable:
            temporary = folder.MakeFolder("locked");
            chmod(temporary.c_str(), 0555);
            break;
        case BadTemporaryFolder::Full:
            temporary = folder.MakeFolder("small");
            small = std::make_unique<velmora::testing::SmallFileSystem>(temporary, 64 << 10);
            // Even root may lack the right to mount, for example in a container.
            if (!small->mounted()) {
                GTEST_SKIP() << "no private mount namespace for a small tmpfs here";
            }
            // The mode is set after mounting, because the mount hides the folder beneath it along
            // with that folder's mode. With everyone allowed to write, the lack of space is the
            // one reason left to fail.
            chmod(temporary.c_str(), 01777);
            velmora::testing::FillFileSystem(temporary + "/filler");
            break;
    }

    ProgramOptions options;
    options.asNobody = true;
    options.environment = {"TMPDIR=" + temporary};
    options.error = folder.Path("stderr");
    EXPECT_EQ(RunComment({source, destination}, options), 1);
    EXPECT_NE(ReadFile(folder.Path("stderr"))
                  .find("comment: cannot create a temporary file in '" + temporary +
                        "': " + GetParam().reason + "\n"),
              std::string::npos)
        << ReadFile(folder.Path("stderr"));
    EXPECT_EQ(ReadFile(destination), kOld);
    // A failed run must not leave a temporary file beside the destination either.
    EXPECT_EQ(folder.Names("work"), std::vector<std::string>{"dst"});
}

// The reasons are the system's texts for ENOENT, ENOTDIR, EACCES and ENOSPC. The last argument
// turns each case's name into the suffix of its test's name.
INSTANTIATE_TEST_SUITE_P(
    Comment, CommentTemporaryFolder,
    ::testing::Values(
        TemporaryFolderCase{"Missing", BadTemporaryFolder::Missing, "No such file or directory"},
        TemporaryFolderCase{"NotAFolder", BadTemporaryFolder::NotAFolder, "Not a directory"},
        TemporaryFolderCase{"NotWritable", BadTemporaryFolder::NotWritable, "Permission denied"},
        TemporaryFolderCase{"Full", BadTemporaryFolder::Full, "No space left on device"}),
    [](const auto& entry) { return std::string(entry.param.name); });

// --- A folder deeper than PATH_MAX --------------------------------------------------------

struct DeepCase {
    const char* name;
    bool append;
    bool destinationExists;
    bool namedTemporary;  // the tool run without /proc
};

inline void PrintTo(const DeepCase& c, std::ostream* out) {
    *out << c.name;
}

class CommentDeepFolder : public ::testing::TestWithParam<DeepCase> {};

// A path longer than PATH_MAX cannot be handed to a system call, so the whole run has to work with
// short names relative to the working folder. Turning a name into an absolute path anywhere on the
// way would make it fail.
TEST_P(CommentDeepFolder, TakesTheExtractLikeAnyOther) {
    const DeepCase& c = GetParam();
    if (c.namedTemporary && !velmora::testing::CanHideProc()) {
        GTEST_SKIP() << "/proc cannot be hidden from the tool here";
    }
    TemporaryFolder folder;
    const DeepFolder deep(folder.root(), 24);
    // Checks the set-up itself: if 24 levels did not pass the limit, the test would succeed
    // without trying anything special.
    ASSERT_GT(deep.PathLength(), static_cast<std::size_t>(PATH_MAX));
    deep.Write("source.c", kSource);
    if (c.destinationExists) {
        deep.Write("dst", kOld);
    }

    ProgramOptions options;
    // The working folder is given as a descriptor, since its path is too long to change to in one
    // call.
    options.workingFolder = deep.fd();
    options.withoutProc = c.namedTemporary;
    options.error = folder.Path("stderr");
    std::vector<std::string> arguments{"source.c", "dst"};
    if (c.append) {
        // The option goes in front of the two file names.
        arguments.insert(arguments.begin(), "--append");
    }
    EXPECT_EQ(RunComment(arguments, options), 0) << ReadFile(folder.Path("stderr"));
    const std::string old = c.destinationExists && c.append ? kOld : "";
    EXPECT_EQ(deep.Read("dst"), old + (c.append ? kAppended : kReplaced));
    EXPECT_EQ(deep.Names(), (std::vector<std::string>{"dst", "source.c"}));
}

INSTANTIATE_TEST_SUITE_P(Comment, CommentDeepFolder,
                         ::testing::Values(DeepCase{"ReplacesAnExistingFile", false, true, false},
                                           DeepCase{"AppendsToAnExistingFile", true, true, false},
                                           DeepCase{"CreatesANewFile", false, false, false},
                                           DeepCase{"AppendsToANewFile", true, false, false},
                                           DeepCase{"ReplacesThroughANamedFile", false, true, true},
                                           DeepCase{"CreatesThroughANamedFile", false, false,
                                                    true}),
                         [](const auto& entry) { return std::string(entry.param.name); });

// --- A failing sync of the folder ---------------------------------------------------------

class CommentFolderSync : public ::testing::TestWithParam<bool> {};

// The extract is in place, but the user is told it may not survive a crash.
TEST_P(CommentFolderSync, ThatFailsIsReportedWithTheResultInPlace) {
    const bool destinationExists = GetParam();
    TemporaryFolder folder;
    const std::string source = folder.Write("source.c", kSource);
    // The destination has a folder of its own, so the source and the captured error output do not
    // show up in the list of names checked at the end.
    const std::string work = folder.MakeFolder("work");
    const std::string destination = work + "/dst";
    if (destinationExists) {
        WriteFile(destination, kOld);
    }
    ProgramOptions options;
    // The shim makes the sync of a folder fail with EIO, an error that a healthy disk would not
    // give on request.
    options.shim = {"VELMORA_SHIM_FOLDER_SYNC_ERROR=" + std::to_string(EIO)};
    options.error = folder.Path("stderr");
    // The exit status is 1 although the extract is complete: the content is checked below to be
    // the new one, with no temporary file left.
    EXPECT_EQ(RunComment({source, destination}, options), 1);
    EXPECT_NE(ReadFile(folder.Path("stderr"))
                  .find("comment: cannot sync the folder '" + work +
                        "': Input/output error; the result is in place but may not survive a "
                        "crash\n"),
              std::string::npos)
        << ReadFile(folder.Path("stderr"));
    EXPECT_EQ(ReadFile(destination), kReplaced);
    EXPECT_EQ(folder.Names("work"), std::vector<std::string>{"dst"});
}

INSTANTIATE_TEST_SUITE_P(Comment, CommentFolderSync, ::testing::Bool(), [](const auto& entry) {
    return std::string(entry.param ? "OverAnExistingFile" : "ForANewFile");
});

// --- A lock another program holds ---------------------------------------------------------

enum class LockEnd { ReleasedAtOnce, ReleasedLater, Interrupted };

// The end decides how long the lock is held and what must follow: no notice, one notice and a
// finished append, or one notice and an unchanged file.
struct LockCase {
    const char* name;
    LockEnd end;
};

inline void PrintTo(const LockCase& c, std::ostream* out) {
    *out << c.name;
}

class CommentHeldLock : public ::testing::TestWithParam<LockCase> {};

// A reader holds a shared lock on the destination, as `flock -s` does: the append waits, says
// so once after a second, and goes on when the lock is released; Ctrl-C still ends it cleanly.
TEST_P(CommentHeldLock, IsWaitedForAndAnnouncedAfterASecond) {
    const LockCase& c = GetParam();
    TemporaryFolder folder;
    const std::string source = folder.Write("source.c", kSource);
    const std::string destination = folder.Write("dst", kOld);
    // A flock lock belongs to the open file, not to the process. Without O_CLOEXEC the child would
    // inherit a copy of this descriptor, and closing it here would not release the lock.
    const int reader = open(destination.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(reader, LOCK_SH), 0);

    ProgramOptions options;
    options.arguments = {"--append", source, destination};
    options.error = folder.Path("stderr");
    // Started without waiting for its end, because the test has to look at the destination and
    // release the lock while the child is running.
    ChildProgram child(BuiltProgram("comment"), options);
    // 300 ms stays well below the one second after which the notice is due, and 1600 ms well above
    // it, which leaves room for a slow start.
    const auto held = c.end == LockEnd::ReleasedAtOnce ? std::chrono::milliseconds(300)
                                                       : std::chrono::milliseconds(1600);
    std::this_thread::sleep_for(held);
    EXPECT_EQ(ReadFile(destination), kOld) << "nothing is written while the lock is held";
    if (c.end == LockEnd::Interrupted) {
        // The signal is sent while the lock is still held, so it must end the wait itself. The
        // release that follows must not lead to a late append.
        child.Signal(SIGINT);
    }
    close(reader);
    const int status = child.Wait();

    const std::string notice =
        "comment: waiting for another program to release " + destination + "\n";
    const std::string err = ReadFile(folder.Path("stderr"));
    const auto first = err.find(notice);
    if (c.end == LockEnd::ReleasedAtOnce) {
        EXPECT_EQ(first, std::string::npos) << err;
    } else {
        ASSERT_NE(first, std::string::npos) << err;
        // The search resumes one character after the first match, so a repeated notice would be
        // found.
        EXPECT_EQ(err.find(notice, first + 1), std::string::npos) << "said once: " << err;
    }
    if (c.end == LockEnd::Interrupted) {
        // 128 + 2 = 130, the status a shell reports for a program ended by Ctrl-C.
        EXPECT_EQ(status, 128 + SIGINT);
        EXPECT_EQ(ReadFile(destination), kOld);
    } else {
        EXPECT_EQ(status, 0) << err;
        // The old content stays in front and the extract follows it, as if there had been no wait.
        EXPECT_EQ(ReadFile(destination), std::string(kOld) + kAppended);
    }
}

INSTANTIATE_TEST_SUITE_P(Comment, CommentHeldLock,
                         ::testing::Values(LockCase{"ReleasedWithinASecond",
                                                    LockEnd::ReleasedAtOnce},
                                           LockCase{"ReleasedLater", LockEnd::ReleasedLater},
                                           LockCase{"Interrupted", LockEnd::Interrupted}),
                         [](const auto& entry) { return std::string(entry.param.name); });

}  // namespace
}  // namespace comment
