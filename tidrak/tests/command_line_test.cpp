/*
 * Runs complete command lines on temporary folders and checks exit status, both output streams and
 * which files are left. Most runs go through RunCommandLine inside the test process with captured
 * streams; the unreadable folder is tried with the built program instead when the tests run as
 * root. Relative paths resolve against a directory passed in, so the process never has to change
 * its own. Tests of the trash pass in a fake one that refuses chosen paths.
 */
#include "tidrak/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "disk_usage.h"
#include "fake_trash.h"
#include "git_program.h"
#include "tidrak/fs/tally.h"
#include "tidrak/project/cleaner.h"
#include "velmora/testing/console_capture.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using ::testing::HasSubstr;
using velmora::testing::TemporaryFolder;

// The default current directory suits tests that pass absolute paths; a test with a relative path
// passes the tree's root instead.
auto RunTidrak(std::vector<std::string> arguments, const std::string& currentDirectory = "/") {
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, {out, err, false}, currentDirectory);
    });
}

// Both lists hold paths relative to the tree and are created before the run, so a kept file proves
// that it was passed over, not that it was missing.
struct TreeCase {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> deleted;
    std::vector<std::string> kept;
};

// Files are created, the run made on the tree's root, and each file checked afterwards.
TEST(TidrakCommandLine, DeletesExactlyTheSelectedFiles) {
    // A name without a dot counts as its own extension here: "obj" goes in the plain C case, and
    // "exe" goes or stays with the option. The last extension decides, so App.EXE.obj is an obj
    // file and App.exe.bak is no exe. Subfolders are not descended into, hence the kept deep.obj.
    // The case with no options shows that Visual C++ is the default type.
    const TreeCase cases[] = {
        {"plain C ignores case",
         {"--type=c"},
         {"FOO.OBJ", "a.csm", "b.R$P", "obj", ".hidden.obj"},
         {"main.c", "x.objx", "App.exe", "sub/deep.obj", "Project.ncb"}},
        {"builder compares whole extensions",
         {"--type=builder"},
         {"Unit1.~cp", "Unit1.~df", "Project.tds", "Unit1.obj"},
         {"Unit1.~dfm", "Unit1.cpp", "Unit1.dfm", "exe"}},
        {"exe only with the option",
         {"--type=builder", "--delete-exe"},
         {"App.exe", "exe", "App.EXE.obj"},
         {"App.exe.bak"}},
        {"Visual C++ scans debug and release only",
         {},
         {"debug/a.obj", "debug/a.PDB", "release/App.res", "release/.b.sbr"},
         {"top.obj", "debug/sub/deep.obj", "release/App.exe", "src/x.obj"}},
        {"Visual C++ in capitals",
         {"--type=vc", "--delete-exe"},
         {"Debug/a.ilk", "Release/App.exe", "Debug/App.exe", "RELEASE/x.idb"},
         {"Debug/a.cpp"}},
        {"missing debug, existing release", {"--type", "vc"}, {"release/a.bsc"}, {"a.bsc"}},
    };
    for (const auto& c : cases) {
        TemporaryFolder tree;
        for (const auto& file : c.deleted)
            tree.Write(file);
        for (const auto& file : c.kept)
            tree.Write(file);
        // The directory comes last, which also lets the case with "--type" and "vc" as two
        // arguments show that the value is not taken for the directory.
        auto arguments = c.options;
        arguments.push_back(tree.root());

        const auto run = RunTidrak(arguments);
        EXPECT_EQ(run.status, ExitStatus::Cleaned) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out, "cleaning...\nproject cleaned\n") << c.what;
        for (const auto& file : c.deleted)
            EXPECT_FALSE(tree.Exists(file)) << c.what << ": " << file;
        for (const auto& file : c.kept)
            EXPECT_TRUE(tree.Exists(file)) << c.what << ": " << file;
    }
}

// Both names end in a selected extension, so the kind of file alone must rule them out. They are
// passed over silently: the status is that of finding nothing, not of a failure. The link's target
// is checked as well, since following the link would delete a file outside the project.
TEST(TidrakCommandLine, NeverTouchesLinksOrFifos) {
    TemporaryFolder tree;
    tree.Write("outside/keep.obj");
    tree.MakeSymlink("proj/link.obj", tree.Path("outside/keep.obj"));
    tree.MakeFifo("proj/pipe.obj");

    const auto run = RunTidrak({"--type=c", tree.Path("proj")});
    EXPECT_EQ(run.status, ExitStatus::NothingFound);
    EXPECT_TRUE(tree.Exists("proj/link.obj"));
    EXPECT_TRUE(tree.Exists("proj/pipe.obj"));
    EXPECT_TRUE(tree.Exists("outside/keep.obj"));
}

TEST(TidrakCommandLine, ReportsReadOnlyFileWithItsFullPathAndKeepsIt) {
    TemporaryFolder tree;
    tree.Write("proj/locked.obj");
    tree.Write("proj/free.obj");
    // On Unix, removing a file takes write permission on its folder, not on the file, so the
    // system alone would let this one go. The run has to look at the file's own mode and refuse.
    tree.SetMode("proj/locked.obj", 0444);

    const auto run = RunTidrak({"--type=c", tree.Path("proj")});
    EXPECT_EQ(run.status, ExitStatus::SomeFailed);
    // Three lines in order: the message, the system's reason, then the summary. The deleted file
    // was empty, which gives the 0 bytes.
    EXPECT_EQ(run.err, "Error : " + tree.Path("proj/locked.obj") + " could not be deleted !\n" +
                           "tidrak: " + tree.Path("proj/locked.obj") + ": Permission denied\n" +
                           "1 file deleted, 0 B freed (0 bytes), 1 file could not be deleted\n");
    EXPECT_TRUE(tree.Exists("proj/locked.obj"));
    EXPECT_FALSE(tree.Exists("proj/free.obj"));
}

// With --type=c a .cpp file is not selected. The report goes to standard output in a real run,
// while a dry run sends it to standard error.
TEST(TidrakCommandLine, NothingToDeletePrintsTheReport) {
    TemporaryFolder tree;
    tree.Write("main.cpp");
    const auto run = RunTidrak({"--type=c", tree.root()});
    EXPECT_EQ(run.status, ExitStatus::NothingFound);
    EXPECT_EQ(run.out,
              "cleaning...\nno files found for cleaning\nNo files found !\nProject may already be "
              "clean or\nyou may have specified a wrong project path.\n");
}

TEST(TidrakCommandLine, EmptyDirectoryDeletesNothingEvenInTheCurrentDirectory) {
    TemporaryFolder tree;
    tree.Write("a.obj");
    tree.Write("debug/a.obj");
    // The files lie where an empty argument would lead if it were resolved against the current
    // directory: a.obj for the plain C scan, debug/a.obj for a Visual C++ one.
    const auto run = RunTidrak({"--type=c", ""}, tree.root());
    EXPECT_EQ(run.status, ExitStatus::UsageError);
    EXPECT_TRUE(tree.Exists("a.obj"));
    EXPECT_TRUE(tree.Exists("debug/a.obj"));
}

TEST(TidrakCommandLine, RelativeDirectoryIsResolvedAgainstTheCurrentDirectory) {
    TemporaryFolder tree;
    tree.Write("proj/debug/a.obj");
    tree.Write("proj/release/b.obj");
    const auto run = RunTidrak({"proj"}, tree.root());
    EXPECT_EQ(run.status, ExitStatus::Cleaned);
    EXPECT_FALSE(tree.Exists("proj/debug/a.obj"));
    EXPECT_FALSE(tree.Exists("proj/release/b.obj"));
}

TEST(TidrakCommandLine, DryRunListsAndDeletesNothing) {
    TemporaryFolder tree;
    tree.Write("proj/debug/a.obj");
    tree.Write("proj/release/b.pch");
    tree.Write("proj/release/keep.cpp");
    const auto run = RunTidrak({"--dry-run", "proj"}, tree.root());
    EXPECT_EQ(run.status, ExitStatus::Cleaned);
    // Full paths, debug before release, with no status lines around them, so the output can be
    // used as a list.
    EXPECT_EQ(run.out,
              tree.Path("proj/debug/a.obj") + "\n" + tree.Path("proj/release/b.pch") + "\n");
    EXPECT_TRUE(tree.Exists("proj/debug/a.obj"));
    EXPECT_TRUE(tree.Exists("proj/release/b.pch"));

    // The plain C scan looks in proj itself, which holds two folders and no files, so the list is
    // empty.
    const auto none = RunTidrak({"--dry-run", "--type=c", tree.Path("proj")});
    EXPECT_EQ(none.status, ExitStatus::NothingFound);
    EXPECT_EQ(none.out, "");
}

// The summary gives the disk space the deleted files held, as du counts it: a sparse file by its
// blocks, a file with two names once.
TEST(TidrakCommandLine, SummaryCountsFilesAndTheirDiskSpace) {
    TemporaryFolder tree;
    const auto big = tree.Write("proj/debug/big.pdb", std::string(1048576, 'p'));
    const auto half = tree.Write("proj/release/half.obj", std::string(524288, 'o'));
    const auto holes = tree.Write("proj/release/holes.pch");
    ASSERT_EQ(truncate(holes.c_str(), 1 << 30), 0);  // 1 GiB that holds no block
    // A second name for the same blocks. It adds one to the number of files but nothing to the
    // space freed, so DiskUsage is asked about three paths while the summary counts four files.
    ASSERT_EQ(link(half.c_str(), tree.Path("proj/release/same.obj").c_str()), 0);
    tree.Write("proj/release/locked.obj", "12345");
    tree.Write("proj/release/keep.cpp", "int main() {}");
    tree.SetMode("proj/release/locked.obj", 0444);
    const auto disk = testing::DiskUsage({big, half, holes});
    // Builds the space part in the summary's word order, for example the rounded size, "freed",
    // then the exact bytes in brackets.
    auto freed = [&](const std::string& words) {
        return FormatByteSize(disk) + " " + words + " (" + std::to_string(disk) + " bytes)";
    };
    struct Case {
        std::vector<std::string> arguments;
        std::string summary;  // the last line of standard error
    };
    // The order matters, as the runs share one tree. The dry run must leave all files for the
    // second run, which deletes four; the third then finds just the read-only file. That file
    // fails in each of them, so the status is the same for all three.
    const Case cases[] = {
        {{"--dry-run", "proj"},
         "4 files would be deleted, " + freed("would be freed") +
             ", 1 file could not be deleted\n"},
        {{"proj"}, "4 files deleted, " + freed("freed") + ", 1 file could not be deleted\n"},
        {{"proj"}, "0 files deleted, 0 B freed (0 bytes), 1 file could not be deleted\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunTidrak(c.arguments, tree.root());
        EXPECT_EQ(run.status, ExitStatus::SomeFailed);
        // Without this check a shorter error text would make the unsigned subtraction below wrap,
        // and substr would throw instead of failing the test.
        ASSERT_GE(run.err.size(), c.summary.size());
        EXPECT_EQ(run.err.substr(run.err.size() - c.summary.size()), c.summary) << run.err;
    }
    EXPECT_TRUE(tree.Exists("proj/release/locked.obj"));
    EXPECT_TRUE(tree.Exists("proj/release/keep.cpp"));
}

// With --null the names come out as raw bytes, each closed by a NUL, because a file name can hold
// a line end but not a NUL. Without it they are escaped, one per line. The place of --null among
// the options makes no difference, and the summary is the same in all three runs.
TEST(TidrakCommandLine, DryRunNamesEndWithNulOrALineEnd) {
    using namespace std::string_literals;
    TemporaryFolder tree;
    const auto plain = tree.Write("proj/a.obj", "1");
    const auto odd = tree.Write("proj/b\nc\x1b.obj", "22");
    const auto disk = testing::DiskUsage({plain, odd});
    const std::string summary = "2 files would be deleted, " + FormatByteSize(disk) +
                                " would be freed (" + std::to_string(disk) +
                                " bytes), 0 files could not be deleted\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // The s suffix is needed: a plain "\0" would be read as an empty C string and the separator
    // would be lost.
    const Case cases[] = {
        {{"--dry-run", "--null", "--type=c", "proj"}, plain + "\0"s + odd + "\0"s},
        {{"--null", "--type=c", "--dry-run", "proj"}, plain + "\0"s + odd + "\0"s},
        {{"--dry-run", "--type=c", "proj"},
         plain + "\n" + tree.Path("proj/b\\x0ac\\x1b.obj") + "\n"},
    };
    for (const auto& c : cases) {
        const auto run = RunTidrak(c.arguments, tree.root());
        EXPECT_EQ(run.status, ExitStatus::Cleaned);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, summary);
    }
    EXPECT_TRUE(tree.Exists("proj/a.obj"));
    EXPECT_TRUE(tree.Exists("proj/b\nc\x1b.obj"));
}

// The current directory is fixed to "/", so callers give absolute paths. The trash is passed by
// reference, which lets the test read afterwards what it took.
auto RunTidrakWithTrash(std::vector<std::string> arguments, Trash& trash) {
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, {out, err, false}, "/", trash);
    });
}

TEST(TidrakCommandLine, TrashRefusalKeepsTheFileAndExitsWith3) {
    TemporaryFolder tree;
    const auto taken = tree.Write("proj/taken.obj", "12345");
    const auto refused = tree.Write("proj/refused.obj", "1234567");
    // The fake is given the paths it must refuse and notes the others in its taken list.
    testing::FakeTrash trash({refused});
    // Measured before the run, while the file is still in place, and without the refused file,
    // which frees nothing.
    const auto disk = testing::DiskUsage({taken});

    const auto run = RunTidrakWithTrash({"--trash", "--type=c", tree.Path("proj")}, trash);

    EXPECT_EQ(run.status, ExitStatus::SomeFailed);
    EXPECT_EQ(run.out, "cleaning...\nproject cleaned\n");
    EXPECT_EQ(run.err, "Error : " + refused + " could not be deleted !\ntidrak: " + refused +
                           ": not moved to the trash, kept: no trash here\n"
                           "1 file moved to the trash, " +
                           SizeAndBytes(disk) + ", 1 file could not be moved to the trash\n");
    // Shows that the file went through the trash and was not simply deleted. The refused file must
    // keep its content too, since a refusal must not fall back to deletion.
    EXPECT_EQ(trash.taken, std::vector<std::string>{taken});
    EXPECT_EQ(velmora::testing::ReadFile(refused), "1234567");
}

// The dry run already reports the refusal, with the same error lines and status as a real run, and
// lists just the file the trash would accept. The taken list stays empty because nothing is moved.
TEST(TidrakCommandLine, TrashDryRunListsWhatTheTrashWouldTake) {
    TemporaryFolder tree;
    const auto taken = tree.Write("proj/taken.obj", "12345");
    const auto refused = tree.Write("proj/refused.obj", "1234567");
    testing::FakeTrash trash({refused});
    const auto disk = testing::DiskUsage({taken});

    const auto run =
        RunTidrakWithTrash({"--trash", "--dry-run", "--type=c", tree.Path("proj")}, trash);

    EXPECT_EQ(run.status, ExitStatus::SomeFailed);
    EXPECT_EQ(run.out, taken + "\n");
    EXPECT_EQ(run.err, "Error : " + refused + " could not be deleted !\ntidrak: " + refused +
                           ": not moved to the trash, kept: no trash here\n"
                           "1 file would be moved to the trash, " +
                           SizeAndBytes(disk) + ", 1 file could not be moved to the trash\n");
    EXPECT_TRUE(trash.taken.empty());
    EXPECT_TRUE(tree.Exists("proj/taken.obj"));
}

// A debug or release that is a link leads out of the project: it is not entered. The project
// directory itself may be reached through a link.
TEST(TidrakCommandLine, NeverEntersALinkedDebugOrRelease) {
    // In the first two cases the link sits inside the project, and following it would reach
    // elsewhere/a.obj. In the third the project path itself is the link, so elsewhere is the
    // project.
    const struct {
        const char* what;
        const char* link;    // made in the tree, pointing at "elsewhere"
        const char* target;  // the project directory given to the run
        bool deleted;        // whether elsewhere's files go (debug/b.obj for vc, a.obj for builder)
    } cases[] = {
        {"debug links elsewhere", "proj/debug", "proj", false},
        {"Release in capitals links elsewhere", "proj/Release", "proj", false},
        {"the project reached through a link", "linked-proj", "linked-proj", true},
    };
    for (const auto& c : cases) {
        TemporaryFolder tree;
        tree.Write("elsewhere/a.obj");
        tree.Write("elsewhere/debug/b.obj");
        tree.MakeFolder("proj");
        tree.MakeSymlink(c.link, tree.Path("elsewhere"));

        const auto run = RunTidrak({"--type=vc", tree.Path(c.target)});
        // The two types look in different places of the same tree. Through linked-proj the first
        // run deletes debug/b.obj and leaves a.obj for this one, so both can report a cleaned
        // project.
        const auto builder = RunTidrak({"--type=builder", tree.Path(c.target)});

        EXPECT_EQ(tree.Exists("elsewhere/debug/b.obj"), !c.deleted) << c.what;
        EXPECT_EQ(tree.Exists("elsewhere/a.obj"), !c.deleted) << c.what;
        const auto expected = c.deleted ? ExitStatus::Cleaned : ExitStatus::NothingFound;
        EXPECT_EQ(run.status, expected) << c.what;
        EXPECT_EQ(builder.status, expected) << c.what;
    }
}

// Every name goes to the terminal escaped, on one line of its own.
TEST(TidrakCommandLine, ListedAndReportedNamesAreEscaped) {
    // The samples are a terminal title sequence, a line break, the right-to-left override U+202E,
    // a byte that is never valid in UTF-8, and ordinary accented letters, which must pass
    // unchanged. An escaped control byte becomes four visible characters, such as \x1b.
    const struct {
        const char* name;
        const char* printed;
    } cases[] = {
        {"title\x1b]0;owned\x07.obj", "title\\x1b]0;owned\\x07.obj"},
        {"two\nlines.obj", "two\\x0alines.obj"},
        {"report\xe2\x80\xae"
         "jbo.obj",
         "report\\u202ejbo.obj"},
        {"broken\xff.obj", "broken\\xff.obj"},
        {"plain \xc3\xa9t\xc3\xa9.obj", "plain \xc3\xa9t\xc3\xa9.obj"},
    };
    for (const auto& c : cases) {
        TemporaryFolder tree;
        tree.Write(std::string("proj/") + c.name);
        const auto listed = RunTidrak({"--dry-run", "--type=c", tree.Path("proj")});
        // The mode changes after the listing because a dry run reports a read-only file as a
        // failure instead of listing it. From here on the real run refuses the file, so its name
        // appears in the error lines.
        tree.SetMode(std::string("proj/") + c.name, 0444);
        const auto refused = RunTidrak({"--type=c", tree.Path("proj")});

        EXPECT_EQ(listed.out, tree.Path("proj/") + c.printed + "\n") << c.printed;
        EXPECT_EQ(refused.err, "Error : " + tree.Path("proj/") + c.printed +
                                   " could not be deleted !\ntidrak: " + tree.Path("proj/") +
                                   c.printed + ": Permission denied\n" +
                                   "0 files deleted, 0 B freed (0 bytes), 1 file could not be "
                                   "deleted\n")
            << c.printed;
    }
}

// Each case pins status, output and error text together. The cases share one tree, and since none
// of them deletes a file, their order does not matter. A usage mistake adds the line pointing to
// --help, while a path that cannot be opened gives just the system's reason.
TEST(TidrakCommandLine, ArgumentVectors) {
    TemporaryFolder tree;
    tree.MakeFolder("proj");
    tree.Write("proj/main.cpp");
    tree.Write("notes.txt");
    const std::string tryHelp = "Try 'tidrak --help'.\n";
    const std::string report = std::string(kReportText) + "\n";
    const std::string noneDeleted =
        "0 files deleted, 0 B freed (0 bytes), 0 files could not be deleted\n";
    const std::string noneWouldBe =
        "0 files would be deleted, 0 B would be freed (0 bytes), 0 files could not be deleted\n";
    // The output is a matcher because the help text is checked by its start and some parts; plain
    // strings in the other cases convert to an exact comparison. The error text is compared whole.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        ExitStatus status;
        ::testing::Matcher<std::string> out;
        std::string err;
    };
    const Case cases[] = {
        {"no directory",
         {},
         ExitStatus::UsageError,
         "",
         "tidrak: missing project directory\n" + tryHelp},
        {"empty directory",
         {"--type=c", ""},
         ExitStatus::UsageError,
         "",
         "tidrak: missing project directory\n" + tryHelp},
        {"two directories",
         {"proj", "proj"},
         ExitStatus::UsageError,
         "",
         "tidrak: only one project directory can be cleaned at a time\n" + tryHelp},
        {"unknown type",
         {"--type=pascal", "proj"},
         ExitStatus::UsageError,
         "",
         "tidrak: 'pascal' is not a TYPE for '--type' (use vc, builder or c)\n" + tryHelp},
        {"type without its value",
         {"proj", "--type"},
         ExitStatus::UsageError,
         "",
         "tidrak: option '--type' needs a value TYPE\n" + tryHelp},
        {"unknown option",
         {"--bogus", "proj"},
         ExitStatus::UsageError,
         "",
         "tidrak: unknown option '--bogus'\n" + tryHelp},
        {"a value to a flag",
         {"--dry-run=yes", "proj"},
         ExitStatus::UsageError,
         "",
         "tidrak: option '--dry-run' takes no value\n" + tryHelp},
        {"missing directory",
         {"--type=c", "missing"},
         ExitStatus::UsageError,
         "",
         "tidrak: " + tree.Path("missing") + ": No such file or directory\n"},
        {"a file, not a directory",
         {"notes.txt"},
         ExitStatus::UsageError,
         "",
         "tidrak: " + tree.Path("notes.txt") + ": Not a directory\n"},
        {"options after the directory, value apart",
         {"proj", "--type", "c", "--delete-exe"},
         ExitStatus::NothingFound,
         "cleaning...\nno files found for cleaning\n" + report,
         noneDeleted},
        {"dry run: the report on standard error",
         {"--dry-run", "--type=builder", "proj"},
         ExitStatus::NothingFound,
         "",
         report + noneWouldBe},
        {"--null without --dry-run",
         {"--null", "proj"},
         ExitStatus::UsageError,
         "",
         "tidrak: --null goes with --dry-run, which lists the names\n" + tryHelp},
        {"--trash with a value",
         {"--trash=yes", "proj"},
         ExitStatus::UsageError,
         "",
         "tidrak: option '--trash' takes no value\n" + tryHelp},
        {"a directory named like an option, after --",
         {"--type=c", "--", "--help"},
         ExitStatus::UsageError,
         "",
         "tidrak: " + tree.Path("--help") + ": No such file or directory\n"},
        {"--help",
         {"--help"},
         ExitStatus::Cleaned,
         ::testing::AllOf(::testing::StartsWith("usage: tidrak [--type=vc|builder|c] "
                                                "[--delete-exe] [--trash]\n"
                                                "              [--dry-run [--null]] "
                                                "DIRECTORY\n"),
                          HasSubstr("--type=TYPE"), HasSubstr("--delete-exe"),
                          HasSubstr("--dry-run"), HasSubstr("--trash"), HasSubstr("--null"),
                          HasSubstr("Exit status: 0 cleaned")),
         ""},
        {"-V", {"-V"}, ExitStatus::Cleaned, "tidrak 1.0 (Velmora collection)\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto run = RunTidrak(c.arguments, tree.root());
        EXPECT_EQ(run.status, c.status);
        EXPECT_THAT(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_TRUE(tree.Exists("proj/main.cpp"));
}

// Root lists every directory whatever its mode, so under root the program itself runs as an
// ordinary user; its standard error and exit status come back.
velmora::testing::ConsoleRun<int> RunTidrakAsNobody(const std::string& directory) {
    const char* const binaryDir = std::getenv("VELMORA_BINARY_DIR");
    if (binaryDir == nullptr) {
        // The status -1 cannot be an exit status of the program, so the caller's comparison fails
        // and the text tells why.
        return {-1, "", "VELMORA_BINARY_DIR is not set"};
    }
    // The shell applies redirections from left to right: standard error first goes to the pipe,
    // then standard output is dropped. The other way round both would be dropped. The numeric ids
    // with cleared groups leave the program no rights through a group of root's.
    const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                std::string(binaryDir) + "/tidrak/tidrak '" + directory +
                                "' 2>&1 >/dev/null";
    FILE* const pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, "", "popen failed"};
    }
    std::string err;
    char chunk[256];
    // A read of 0 bytes ends the loop. Reading up to that point before pclose keeps the program
    // from blocking on a full pipe.
    while (const auto size = std::fread(chunk, 1, sizeof chunk, pipe)) {
        err.append(chunk, size);
    }
    // pclose returns a wait status, not the exit status, so it has to be unpacked. An end by a
    // signal becomes -1.
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", err};
}

// The error must name the folder and the reason; a folder that cannot be listed must not pass for
// one with nothing to clean.
TEST(TidrakCommandLine, AnUnreadableDirectoryIsAnError) {
    TemporaryFolder tree;
    tree.Write("proj/locked/a.obj");
    tree.SetMode("proj/locked", 0);
    const auto path = tree.Path("proj/locked");
    const auto expected = "tidrak: " + path + ": Permission denied\n";
    if (velmora::testing::RunningAsRoot()) {
        // The empty path is the tree's root. Without search permission on each folder above it,
        // the program would fail before it reached the locked one.
        tree.SetMode("", 0755);  // lets the ordinary user reach the locked folder
        tree.SetMode("proj", 0755);
        const auto run = RunTidrakAsNobody(path);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, expected);
    } else {
        const auto run = RunTidrak({"--type=c", path});
        EXPECT_EQ(run.status, ExitStatus::UsageError);
        EXPECT_EQ(run.err, expected);
        EXPECT_EQ(run.out, "");
    }
    // Looking up a file needs search permission on its folder, so the mode is restored before the
    // check below.
    tree.SetMode("proj/locked", 0755);
    EXPECT_TRUE(tree.Exists("proj/locked/a.obj"));
}

// The dry run's list is its result: one that never reached standard output is no success. A
// real run has done its work all the same; its statuses are only news.
TEST(TidrakCommandLine, ADryRunListThatCannotBeWrittenIsAFailure) {
    TemporaryFolder folder;
    folder.Write("a.obj", "");
    // A stream without a buffer starts in a bad state, so writes to it fail from the first one on.
    std::ostream unwritable(nullptr);
    std::ostringstream err;
    EXPECT_EQ(
        RunCommandLine({"--type=c", "--dry-run", folder.root()}, {unwritable, err, false}, "/"),
        ExitStatus::OutputFailed);
    EXPECT_THAT(err.str(), HasSubstr("tidrak: standard output: Input/output error\n"));
    EXPECT_TRUE(folder.Exists("a.obj"));

    // Works on the file the dry run left behind. The same unwritable output now leaves the status
    // at Cleaned, because the deletion is the result.
    EXPECT_EQ(RunCommandLine({"--type=c", folder.root()}, {unwritable, err, false}, "/"),
              ExitStatus::Cleaned);
    EXPECT_FALSE(folder.Exists("a.obj"));
}

// A run that finds nothing of its type's files, on a folder where --projects finds projects of
// other kinds, says so in one line after its summary, naming the command to type.
TEST(TidrakCommandLine, NothingFoundNamesTheProjectsOfOtherKinds) {
    // Content for the CACHEDIR.TAG files below. A target folder with it counts as an output,
    // whereas one with just notes.txt does not.
    const std::string tag = "Signature: 8a477f597d28d172789f06886806bc55\n";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> arguments;
        std::string hint;        // the line after the summary; "" for none
        bool committed = false;  // every file committed to a git repository made of the tree
    };
    // The second case finds three projects of two kinds: node is found twice but named once, and
    // the kinds are sorted, so cargo comes first. The folder is quoted in the command alone, where
    // the shell would split it. The other cases expect silence, for instance because a.obj gave
    // the run something to list, or because the project is of the run's own type.
    const Case cases[] = {
        {"a Cargo project",
         {{"rs/Cargo.toml", ""}, {"rs/target/CACHEDIR.TAG", tag}},
         {"rs"},
         "tidrak: rs holds a cargo project, whose outputs --projects lists: tidrak --projects "
         "rs\n"},
        {"projects below, in a folder whose name the shell would split",
         {{"my src/a/package.json", ""},
          {"my src/a/node_modules/x.js", "x"},
          {"my src/b/Cargo.toml", ""},
          {"my src/b/target/.rustc_info.json", "{}"},
          {"my src/c/package.json", ""},
          {"my src/c/node_modules/y.js", "y"}},
         {"--dry-run", "--type=c", "my src"},
         "tidrak: my src holds 3 projects of other kinds (cargo, node), which --projects lists: "
         "tidrak --projects 'my src'\n"},
        {"a marker whose output fails its proof",
         {{"rs/Cargo.toml", ""}, {"rs/target/notes.txt", "n"}},
         {"rs"},
         ""},
        {"a Visual C++ project already clean",
         {{"vc/App.sln", ""}, {"vc/Debug/notes.txt", "n"}},
         {"vc"},
         ""},
        {"a run that found files to delete",
         {{"mixed/a.obj", "o"}, {"mixed/Cargo.toml", ""}, {"mixed/target/CACHEDIR.TAG", tag}},
         {"--dry-run", "--type=c", "mixed"},
         ""},
        // The hint's walk is the one of the command it names: no hidden folder, no output git
        // tracks.
        {"a project in a hidden folder only",
         {{"home/.nvm/tool/package.json", ""}, {"home/.nvm/tool/node_modules/a.js", "a"}},
         {"home"},
         ""},
        {"an output git tracks",
         {{"action/package.json", ""}, {"action/node_modules/dep/index.js", "x"}},
         {"action"},
         "",
         true},
    };
    for (const auto& c : cases) {
        TemporaryFolder tree;
        for (const auto& [path, content] : c.files) {
            tree.Write(path, content);
        }
        // The files must be committed before the run, since this case is silent just because git
        // tracks the output; the same layout uncommitted gives a hint for folders a and c above.
        if (c.committed) {
            GIT_OK(tree.root(), {"init", "-q"});
            GIT_OK(tree.root(), {"add", "."});
            GIT_OK(tree.root(), {"commit", "-q", "-m", "tree"});
        }
        const auto run = RunTidrak(c.arguments, tree.root());
        const auto summary = run.err.rfind("could not be deleted\n");
        // Without a match, npos plus 21 would wrap round to 20 and the comparison would start
        // inside unrelated text.
        ASSERT_NE(summary, std::string::npos) << c.what << ": " << run.err;
        // The phrase searched for has 21 characters with its line end, so this takes what follows
        // the summary. With no hint the position equals the length, and substr gives an empty
        // string.
        EXPECT_EQ(run.err.substr(summary + 21), c.hint) << c.what;
    }
}

}  // namespace
}  // namespace tidrak
