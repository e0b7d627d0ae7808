// The frame every scanner shares: the order of its calls, the progress steps, the result, and
// what each failure shows and leaves on disk.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "comment/scanners.h"
#include "recording_host.h"
#include "velmora/testing/interrupted_feed.h"
#include "velmora/testing/temporary_folder.h"

namespace comment {
namespace {

using testing::RecordingHost;
using testing::ScanOne;
using velmora::testing::Exists;
using velmora::testing::ModeOf;
using velmora::testing::ReadFile;
using velmora::testing::RunningAsRoot;
using velmora::testing::TemporaryFolder;
using Calls = std::vector<std::string>;

// RecordingHost joins "message ", the title, ": " and the text, so these constants pin the title
// "Error" as well as the wording. A change of title fails the tests as a change of text does.
const std::string kSourceMessage = std::string("message Error: ") + kSourceNotOpenedText;
const std::string kDestinationMessage = std::string("message Error: ") + kDestinationNotOpenedText;
const std::string kSameFileMessage = std::string("message Error: ") + kSameFileText;
const std::string kReadMessage = std::string("message Error: ") + kReadFailedText;
const std::string kWriteMessage = std::string("message Error: ") + kWriteFailedText;
// The calls that set up the bar, in the order a scan must make them. A run refused before the scan
// starts shows none of these.
const Calls kPrepare = {"range 0 100", "step 10", "pos 0"};

// The type bits of what the path names itself, a link included.
mode_t FileTypeOf(const std::string& path) {
    // Zeroed first, so when lstat fails the type bits are 0. That matches neither S_ISLNK nor
    // S_ISCHR, and the caller's expectation fails instead of judging leftover memory.
    struct stat status {};
    lstat(path.c_str(), &status);
    return status.st_mode & S_IFMT;
}

// The source has 7 characters: two slashes, a blank, three letters and the line end. ScanOne hands
// back that count because no failure was recorded. With q = 7 / 10 = 0 the bar steps once for each
// character and once at the end, 7 + 1 = 8.
TEST(Frame, PreparesTheBarThenStepsIt) {
    TemporaryFolder folder;
    const auto source = folder.Write("a.cpp", "// abc\n");
    RecordingHost host;

    EXPECT_EQ(ScanOne(source, folder.Path("out.txt"), false, host), 7);

    Calls expected = kPrepare;
    expected.insert(expected.end(), 8, "stepit");  // q = 0: every character, then the last
    EXPECT_EQ(host.calls, expected);
}

// The notice belongs to the C scanner when it appends, and it is shown before the source is
// opened: with a.c missing it still precedes the error message. The .cpp, .frm and .htm sources
// append without it.
TEST(Frame, NoticeComesFirstForCAppendOnly) {
    struct Case {
        const char* sourceName;  // its extension picks the scanner
        bool append;
        bool sourceExists;
        Calls expectedWithoutSteps;
    };
    // The full list for a C append that succeeds: the notice, then the bar's set-up. It is built
    // here because kPrepare has to be joined on behind the notice.
    Calls appendedC = {"notice APPEND !"};
    appendedC.insert(appendedC.end(), kPrepare.begin(), kPrepare.end());
    const Case cases[] = {
        {"a.c", true, true, appendedC},
        {"a.c", false, true, kPrepare},
        {"a.c", true, false, {"notice APPEND !", kSourceMessage}},
        {"a.c", false, false, {kSourceMessage}},
        {"a.cpp", true, true, kPrepare},
        {"a.cpp", true, false, {kSourceMessage}},
        {"a.frm", true, false, {kSourceMessage}},
        {"a.htm", true, false, {kSourceMessage}},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto source = folder.Path(c.sourceName);
        // The path is formed either way, but the file is written only for the cases that need it,
        // so the others meet a source that does not exist.
        if (c.sourceExists) {
            folder.Write(c.sourceName, "/* x */");
        }
        // The destination has content beforehand, so a run that emptied it before finding the
        // source missing would be noticed below.
        const auto destination = folder.Write("out.txt", "kept");
        RecordingHost host;

        const ScanResult result = ScanOne(source, destination, c.append, host);

        // The steps are left out because their number depends on the source's length, which is not
        // the subject here.
        EXPECT_EQ(host.CallsWithoutSteps(), c.expectedWithoutSteps) << c.sourceName;
        if (!c.sourceExists) {
            EXPECT_EQ(result, kSourceNotOpened);
            EXPECT_EQ(ReadFile(destination), "kept") << "a missing source empties nothing";
        }
    }
}

// The step size q is the source's size in bytes divided by 10, rounded down. The bar steps after
// each q characters and once more at the end, so 25 bytes give q = 2 and 25 / 2 + 1 = 13 steps.
// With q = 0 each character steps.
TEST(Frame, StepsAboutTenTimesPerFile) {
    struct Case {
        const char* note;
        std::string source;
        long long steps;
        ScanResult characters;
    };
    // A CR LF pair counts as one character while q still comes from the bytes: q = 1000 / 10 =
    // 100, and 900 / 100 + 1 = 10 steps, one fewer than for 1000 plain bytes.
    std::string crlfLines;  // 100 lines of 10 bytes: 1000 bytes, 900 characters
    for (int i = 0; i < 100; ++i) {
        crlfLines += "12345678\r\n";
    }
    const std::string big(3'000'000, 'x');  // many reads
    // Ctrl-Z ends the text but not the size that q is taken from. Of 1000 bytes 500 characters are
    // counted, q stays 100, and the steps are 500 / 100 + 1 = 6. The 3 MB source gives q = 300,000
    // and 10 + 1 = 11 steps, however many reads it takes.
    const Case cases[] = {
        {"empty", "", 1, 0},
        {"5 characters", "abcde", 6, 5},
        {"15 bytes: q = 1", std::string(15, 'x'), 16, 15},
        {"25 bytes: q = 2", std::string(25, 'x'), 13, 25},
        {"99 bytes: q = 9", std::string(99, 'x'), 12, 99},
        {"1000 bytes", std::string(1000, 'x'), 11, 1000},
        {"1000 bytes in CR LF lines", crlfLines, 10, 900},
        {"Ctrl-Z in the middle", std::string(500, 'x') + "\x1A" + std::string(499, 'y'), 6, 500},
        {"3 MB", big, 11, 3'000'000},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto source = folder.Write("a.c", c.source);
        RecordingHost host;

        EXPECT_EQ(ScanOne(source, folder.Path("out.txt"), false, host), c.characters) << c.note;
        EXPECT_EQ(host.steps, c.steps) << c.note;
    }
}

// Zero characters is a success, not a failure. Replacing still empties the old file, while
// appending adds nothing, not even a line end.
TEST(Frame, EmptySourceLeavesAnEmptyOrUnchangedDestination) {
    TemporaryFolder folder;
    const auto source = folder.Write("a.cpp", "");
    const auto replaced = folder.Write("replaced.txt", "old");
    const auto appended = folder.Write("appended.txt", "old");
    RecordingHost host;

    EXPECT_EQ(ScanOne(source, replaced, false, host), 0);
    EXPECT_EQ(ScanOne(source, appended, true, host), 0);

    EXPECT_EQ(ReadFile(replaced), "");
    EXPECT_EQ(ReadFile(appended), "old");
}

// The source has 10 bytes, but each CR LF pair counts as one character: 4 for each of the two
// lines, 8 in all.
TEST(Frame, CountsCharactersNotBytes) {
    TemporaryFolder folder;
    const auto source = folder.Write("a.frm", "one\r\ntwo\r\n");
    RecordingHost host;
    EXPECT_EQ(ScanOne(source, folder.Path("out.txt"), false, host), 8);
}

TEST(Frame, SourceThatCannotBeOpened) {
    TemporaryFolder folder;
    // A folder whose name ends in .c still gets a scanner by its extension, so the refusal comes
    // from opening it and not from a missing scanner.
    std::filesystem::create_directory(folder.Path("folder.c"));
    const std::string sources[] = {folder.Path("missing.c"), folder.Path("folder.c")};
    for (const auto& source : sources) {
        const auto destination = folder.Write("out.txt", "kept");
        RecordingHost host;

        EXPECT_EQ(ScanOne(source, destination, false, host), kSourceNotOpened) << source;

        // The message is the one call made: the source is opened before the bar is prepared, and
        // before the destination is touched.
        EXPECT_EQ(host.calls, Calls{kSourceMessage}) << source;
        EXPECT_EQ(ReadFile(destination), "kept") << source;
    }
}

// Five ways a destination can be refused: an empty path, a missing parent folder, a folder, a file
// without write bits, and a path that uses a file as a folder. Each must be refused before the bar
// is set up, when replacing and when appending.
TEST(Frame, DestinationThatCannotBeOpened) {
    TemporaryFolder folder;
    const auto source = folder.Write("a.cpp", "// x\n");
    std::filesystem::create_directory(folder.Path("folder"));
    const auto readOnly = folder.Write("read-only.txt", "kept");
    chmod(readOnly.c_str(), 0444);  // refused by its mode, even for root
    const std::string destinations[] = {"", folder.Path("missing/out.txt"), folder.Path("folder"),
                                        readOnly, folder.Path("read-only.txt/x")};
    // The source is a .cpp file, so appending shows no notice and both rounds can expect the same
    // single message.
    for (const bool append : {false, true}) {
        for (const auto& destination : destinations) {
            RecordingHost host;

            EXPECT_EQ(ScanOne(source, destination, append, host), kDestinationNotOpened)
                << destination;

            EXPECT_EQ(host.calls, Calls{kDestinationMessage}) << "no progress: " << destination;
        }
    }
    // Checked once after all ten runs: the protected file keeps its content and its mode, and no
    // run left a temporary file in the folder.
    EXPECT_EQ(ReadFile(readOnly), "kept");
    EXPECT_EQ(ModeOf(readOnly) & 0777, 0444u);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.cpp", "folder", "read-only.txt"}));
}

// The kernel judges the owner by the owner's bits alone, so the group's write bit does not help
// the user who owns the file. Unlike mode 0444 in the test above, this mode does have a write bit;
// a test for just any write bit would let it through.
TEST(Frame, DestinationTheUserMayNotWrite) {
    if (RunningAsRoot()) {
        GTEST_SKIP() << "root may write any file whose mode has a write bit";
    }
    TemporaryFolder folder;
    const auto source = folder.Write("a.c", "/* x */");
    const auto destination = folder.Write("theirs.txt", "kept");
    chmod(destination.c_str(), 0464);  // writable by the group only, and we own it
    RecordingHost host;

    EXPECT_EQ(ScanOne(source, destination, false, host), kDestinationNotOpened);
    EXPECT_EQ(ReadFile(destination), "kept");
}

// What counts is the file reached, not the spelling of its path. Replacing would destroy the
// source and appending would change it during the read, so both are refused with the content
// intact.
TEST(Frame, RefusesTheSameFileUnderAnyName) {
    TemporaryFolder folder;
    const std::string content = "/* keep me */ // and me\n";
    const auto source = folder.Write("a.cpp", content);
    // The folder must exist, because the system looks up "sub" before it follows the ".." in
    // sub/../a.cpp.
    std::filesystem::create_directory(folder.Path("sub"));
    std::filesystem::create_symlink(source, folder.Path("link.txt"));
    // A hard link has a path of its own that resolves to nothing else, so comparing resolved paths
    // would miss it; only the identity of the file shows that the two are one.
    std::filesystem::create_hard_link(source, folder.Path("hard.txt"));
    const std::string destinations[] = {source, folder.Path("sub/../a.cpp"),
                                        folder.root() + "//./a.cpp", folder.Path("link.txt"),
                                        folder.Path("hard.txt")};
    for (const bool append : {false, true}) {
        for (const auto& destination : destinations) {
            RecordingHost host;

            EXPECT_EQ(ScanOne(source, destination, append, host), kSameFile) << destination;

            EXPECT_EQ(host.calls, Calls{kSameFileMessage}) << destination;
            // Read again after each run, so a damaged source is reported with the destination that
            // caused it.
            EXPECT_EQ(ReadFile(source), content) << destination;
        }
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.cpp", "hard.txt", "link.txt", "sub"}));
}

// For a C append the notice comes before the check for the same file, so the user sees both the
// notice and the refusal. The order matches the missing source case above.
TEST(Frame, SameFileRefusedAfterTheAppendNotice) {
    TemporaryFolder folder;
    const auto source = folder.Write("a.c", "/* x */");
    RecordingHost host;

    EXPECT_EQ(ScanOne(source, source, true, host), kSameFile);

    EXPECT_EQ(host.calls, (Calls{"notice APPEND !", kSameFileMessage}));
    EXPECT_EQ(ReadFile(source), "/* x */");
}

// Replacing must look like a write into the old file where mode and symbolic links are concerned.
// A hard link is the exception: the destination's name gets a new file, and the other name stays
// with the old one.
TEST(Frame, ReplacingKeepsTheModeAndSymbolicLinksAndGivesHardLinksTheOldContent) {
    TemporaryFolder folder;
    const auto source = folder.Write("a.c", "/* new */");
    const auto plain = folder.Write("plain.txt", "old");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a mode
    // that was not carried over shows up.
    chmod(plain.c_str(), 0640);
    const auto target = folder.Write("target.txt", "old");
    std::filesystem::create_symlink(target, folder.Path("link.txt"));
    const auto shared = folder.Write("shared.txt", "old");
    std::filesystem::create_hard_link(shared, folder.Path("other-name.txt"));
    RecordingHost host;

    EXPECT_EQ(ScanOne(source, plain, false, host), 9);
    EXPECT_EQ(ScanOne(source, folder.Path("link.txt"), false, host), 9);
    EXPECT_EQ(ScanOne(source, shared, false, host), 9);

    // The comment's text is " new " with a blank on either side. The closing mark becomes two more
    // blanks and a CR LF ends the line, which makes three blanks after the word.
    EXPECT_EQ(ReadFile(plain), " new   \r\n");
    EXPECT_EQ(ModeOf(plain), 0640u);
    // The link must still be a link, with the new content in its target. A file renamed over
    // link.txt would leave target.txt old.
    EXPECT_TRUE(S_ISLNK(FileTypeOf(folder.Path("link.txt"))));
    EXPECT_EQ(ReadFile(target), " new   \r\n");
    EXPECT_EQ(ReadFile(shared), " new   \r\n");
    EXPECT_EQ(ReadFile(folder.Path("other-name.txt")), "old") << "the other name is not replaced";
    // The list holds just the files set up above, so none of the three runs left a temporary file
    // behind.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.c", "link.txt", "other-name.txt",
                                                        "plain.txt", "shared.txt", "target.txt"}));
}

// A device must be written in place: a finished file renamed over it would turn /dev/null into a
// regular file for the whole system. The type is checked after the run for that reason.
TEST(Frame, DeviceDestinationIsWrittenNotReplaced) {
    if (!Exists("/dev/null")) {
        GTEST_SKIP() << "no /dev/null";
    }
    TemporaryFolder folder;
    const auto source = folder.Write("a.c", "/* x */");
    RecordingHost host;

    EXPECT_EQ(ScanOne(source, "/dev/null", false, host), 7);

    EXPECT_TRUE(S_ISCHR(FileTypeOf("/dev/null")));
}

// Opening /dev/full succeeds and writing to it fails with ENOSPC, so the failure comes after the
// bar was prepared. That is why only the last call is compared.
TEST(Frame, WriteErrorIsReported) {
    if (!Exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    TemporaryFolder folder;
    const auto source = folder.Write("a.c", "/* x */");
    RecordingHost host;

    EXPECT_EQ(ScanOne(source, "/dev/full", false, host), kWriteFailed);

    EXPECT_EQ(host.calls.back(), kWriteMessage);
    EXPECT_TRUE(S_ISCHR(FileTypeOf("/dev/full")));
}

// Limits the size of the files this process may write, as a full disk would.
class FileSizeLimit {
  public:
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        signal(SIGXFSZ, SIG_IGN);  // write() then fails with EFBIG instead of killing us
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the signal gets its default action back. In the other order a
    // write past the limit in between would kill the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_DFL);
    }

  private:
    rlimit saved_{};
};

// The source's comment is about 3 MB and the limit 100,000 bytes, so the write fails when part of
// the extract is already out. An existing destination must then hold its old content, and one that
// did not exist must not appear.
TEST(Frame, WriteErrorMidwayLeavesTheDestinationAsItWas) {
    struct Case {
        const char* note;
        bool append;
        bool destinationExists;
    };
    const Case cases[] = {
        {"replacing", false, true},
        {"appending", true, true},
        {"creating", false, false},
        {"creating by appending", true, false},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto source = folder.Write("big.c", "/*" + std::string(3'000'000, 'x') + "*/");
        const auto destination = folder.Path("out.txt");
        if (c.destinationExists) {
            folder.Write("out.txt", "old content");
        }
        RecordingHost host;
        ScanResult result = 0;
        {
            // The limit covers the whole process, so it is set after the 3 MB source has been
            // written and ends with this block, before the expectations run. The result is
            // declared outside for the same reason.
            FileSizeLimit limit(100'000);
            result = ScanOne(source, destination, c.append, host);
        }

        EXPECT_EQ(result, kWriteFailed) << c.note;
        EXPECT_EQ(host.calls.back(), kWriteMessage) << c.note;
        if (c.destinationExists) {
            EXPECT_EQ(ReadFile(destination), "old content") << c.note;
            EXPECT_EQ(folder.Names(), (std::vector<std::string>{"big.c", "out.txt"})) << c.note;
        } else {
            // Neither a partly written destination nor a temporary file may remain beside the
            // source.
            EXPECT_EQ(folder.Names(), std::vector<std::string>{"big.c"}) << c.note;
        }
    }
}

TEST(Frame, ReadErrorIsReportedAndTheDestinationKept) {
    // Reading the first page of a process's own memory fails with EIO.
    const int probe = open("/proc/self/mem", O_RDONLY);
    if (probe < 0) {
        GTEST_SKIP() << "no /proc/self/mem";
    }
    char byte = 0;
    // The system is tried first, because a system where this read succeeds cannot produce the
    // failure the test needs.
    const bool fails = read(probe, &byte, 1) < 0;
    close(probe);
    if (!fails) {
        GTEST_SKIP() << "/proc/self/mem reads at offset 0 here";
    }
    TemporaryFolder folder;
    const auto source = folder.Path("memory.c");
    // The link gives the memory file a name ending in .c, which selects a scanner. The scan runs
    // inside this process, so it reads the same memory the probe did.
    std::filesystem::create_symlink("/proc/self/mem", source);
    for (const bool append : {false, true}) {
        const auto destination = folder.Write("out.txt", "old content");
        RecordingHost host;

        EXPECT_EQ(ScanOne(source, destination, append, host), kReadFailed);

        // The source opens without trouble and fails only when read, so other calls may come
        // before the message.
        EXPECT_EQ(host.calls.back(), kReadMessage);
        EXPECT_EQ(ReadFile(destination), "old content");
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"memory.c", "out.txt"}));
    }
}

// A signal that interrupts a read part way through a slow source (a FIFO) changes nothing: the
// read is made again, and the extract is the one the same bytes give from a regular file.
TEST(Frame, ASignalThatInterruptsAReadChangesNothing) {
    std::string bytes;
    // More than 300,000 bytes do not fit a pipe's usual buffer of 64 KiB, so the source cannot
    // arrive in one piece. The repeated line mixes code, a block comment over a line end, a
    // division and a line comment.
    while (bytes.size() < 300'000) {
        bytes += "int a; /* block\r\n comment */ b = c / d; // line\r\n";
    }
    TemporaryFolder folder;
    RecordingHost plainHost;
    const ScanResult plain =
        ScanOne(folder.Write("plain.cpp", bytes), folder.Path("plain.txt"), false, plainHost);
    const auto fifo = folder.MakeFifo("slow.cpp");
    RecordingHost host;
    // The feed is set up before the scan because opening a FIFO for reading waits until something
    // opens it for writing.
    velmora::testing::InterruptedFeed feed(fifo, bytes);

    const ScanResult result = ScanOne(fifo, folder.Path("slow.txt"), false, host);

    // Without a real interruption the comparison below would prove nothing, so the test stops
    // here.
    ASSERT_TRUE(feed.Finish()) << "the read was not interrupted";
    EXPECT_EQ(result, plain);
    // Compared inside EXPECT_TRUE, so a mismatch does not print both long extracts. The steps are
    // not compared, since a FIFO has no file size to derive q from.
    EXPECT_TRUE(ReadFile(folder.Path("slow.txt")) == ReadFile(folder.Path("plain.txt")));
}

// Each failure hands back the errno of the call that failed and the file it was about.
TEST(Frame, FailuresCarryTheirErrnoAndFile) {
    TemporaryFolder folder;
    const auto source = folder.Write("a.c", "/* x */");
    std::filesystem::create_directory(folder.Path("folder.c"));
    const auto readOnly = folder.Write("read-only.txt", "kept");
    chmod(readOnly.c_str(), 0444);
    struct Case {
        std::string source;
        std::string destination;
        ScanResult result;
        // For the same file this is 0 and the subject is empty: the refusal is a decision of the
        // program, and no system call failed.
        int errorNumber;
        std::string subject;
    };
    // A plain open() for reading accepts a folder on Linux, yet the result must be EISDIR at the
    // opening stage. The file of mode 0444 must give EACCES even when the tests run as root.
    std::vector<Case> cases = {
        {folder.Path("missing.c"), folder.Path("out.txt"), kSourceNotOpened, ENOENT,
         folder.Path("missing.c")},
        {folder.Path("folder.c"), folder.Path("out.txt"), kSourceNotOpened, EISDIR,
         folder.Path("folder.c")},
        {source, folder.Path("missing/out.txt"), kDestinationNotOpened, ENOENT,
         folder.Path("missing/out.txt")},
        {source, readOnly, kDestinationNotOpened, EACCES, readOnly},
        {source, folder.Path("folder.c"), kDestinationNotOpened, EISDIR, folder.Path("folder.c")},
        {source, source, kSameFile, 0, ""},
    };
    if (Exists("/dev/full")) {
        cases.push_back({source, "/dev/full", kWriteFailed, ENOSPC, "/dev/full"});
    }
    for (const auto& c : cases) {
        RecordingHost host;

        EXPECT_EQ(ScanOne(c.source, c.destination, false, host), c.result) << c.destination;

        // Exactly one failure for each run, and an assertion because the next lines index the
        // first entry.
        ASSERT_EQ(host.errors.size(), 1u) << c.destination;
        EXPECT_EQ(host.errors[0].errorNumber, c.errorNumber) << c.destination;
        EXPECT_EQ(host.errors[0].subject, c.subject) << c.destination;
    }
}

TEST(Frame, MissingDestinationIsCreated) {
    TemporaryFolder folder;
    const auto source = folder.Write("a.htm", "<!x>");
    for (const bool append : {false, true}) {
        // Each mode gets a name of its own, so the second round does not find the file that the
        // first one created.
        const auto destination = folder.Path(append ? "appended.txt" : "replaced.txt");
        RecordingHost host;
        EXPECT_EQ(ScanOne(source, destination, append, host), 4);
        EXPECT_EQ(ReadFile(destination), "x\r\n");
    }
}

// When appending, the closing mark stays and two blanks follow it. Each run adds the same 9 bytes,
// so the second must start right behind the first and keep it whole.
TEST(Frame, AppendingTwiceAddsTwice) {
    TemporaryFolder folder;
    const auto source = folder.Write("a.c", "/* x */");
    const auto destination = folder.Path("out.txt");
    RecordingHost host;
    ScanOne(source, destination, true, host);
    ScanOne(source, destination, true, host);
    EXPECT_EQ(ReadFile(destination), " x */  \r\n x */  \r\n");
}

}  // namespace
}  // namespace comment
