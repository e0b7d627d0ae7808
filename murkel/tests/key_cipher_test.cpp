/*
 * Checks the XOR transform from the folding of the key to whole runs on real files, pipes and
 * devices. The small functions are tested with tables of values, while the TransformFile tests set
 * up a temporary folder, run the transform and compare the result code, the destination's bytes
 * and the names left in the folder. Expected content comes from Xored() with the key byte, and a
 * recording progress bar shows which calls reached the bar. Failures are provoked through the
 * operating system itself, with permissions, a file-size limit and an unreadable source, so some
 * tests change process-wide state and put it back or do so in a child process.
 */
#include "murkel/key_cipher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "velmora/testing/interrupted_feed.h"
#include "velmora/testing/temporary_folder.h"
#include "xored.h"

namespace murkel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Xored;
using velmora::testing::Exists;
using velmora::testing::ModeOf;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;
using velmora::testing::WriteFile;

// Records the calls in order, so both their sequence and their count can be checked.
class RecordingProgressBar : public velmora::ProgressBar {
  public:
    void SetRange(int lower, int upper) override {
        calls.push_back("range " + std::to_string(lower) + ".." + std::to_string(upper));
    }
    void SetStep(int step) override { calls.push_back("step " + std::to_string(step)); }
    void SetPos(int position) override { calls.push_back("pos " + std::to_string(position)); }
    void StepIt() override { calls.push_back("stepit"); }

    // Stays empty as long as nobody touched the bar, which is how tests tell that a run failed
    // before its preparation.
    std::vector<std::string> calls;
};

// Builds the whole log expected of one run: the three preparing calls, then one entry for each
// step. Two steps therefore give five entries.
std::vector<std::string> PreparedThenSteps(std::size_t steps) {
    std::vector<std::string> calls{"range 0..100", "step 10", "pos 0"};
    calls.insert(calls.end(), steps, "stepit");
    return calls;
}

std::string AllByteValues() {
    std::string bytes;
    // The counter is an int because an eight-bit one would wrap to 0 after 255 and never end the
    // loop.
    for (int value = 0; value < 256; ++value) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

TEST(KeyByte, FoldsTheKeyByExclusiveOr) {
    // An expected byte is the exclusive-or of the key's bytes, so "AB" gives 0x41 ^ 0x42 = 0x03.
    // The "\xff" row makes sure that a negative char still counts as 0xFF.
    const struct {
        const char* key;
        std::uint8_t expected;
    } cases[] = {
        {"", 0x00},          {"A", 0x41},
        {"AB", 0x41 ^ 0x42}, {"aa", 0x00},               // a pair of equal characters cancels out
        {"abba", 0x00},                                  // pairs anywhere
        {"xyzzyx", 0x00},                                // and in any order
        {"\xff", 0xFF},      {"\xc3\xa9", 0xC3 ^ 0xA9},  // "é" in UTF-8: both bytes count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyByte(c.key), c.expected) << '"' << c.key << '"';
    }
}

TEST(KeyByte, EveryReorderingGivesTheSameByte) {
    std::string key = "Secret9";
    // next_permutation ends after the highest ordering, so only a start from the sorted key visits
    // them all. With seven characters, one of them twice, that makes 7!/2 = 2520 orderings.
    std::sort(key.begin(), key.end());
    const auto expected = KeyByte(key);
    do {
        ASSERT_EQ(KeyByte(key), expected) << key;
    } while (std::next_permutation(key.begin(), key.end()));
}

TEST(XorBlock, MatchesBytewiseXorAcrossChunkBoundaries) {
    // The lengths cover an empty block, a tail alone (1 to 63), whole chunks without a tail (64,
    // 128, 192) and both together, up to 200 = 3 * 64 + 8.
    for (std::size_t length = 0; length <= 200; ++length) {
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i) {
            // The factor is odd, so the values repeat only after 256 bytes and a byte that ended
            // up in the wrong place shows.
            bytes += static_cast<char>(i * 37 + 11);
        }
        std::string transformed = bytes;
        XorBlock(reinterpret_cast<unsigned char*>(transformed.data()), transformed.size(), 0x5A);
        ASSERT_EQ(transformed, Xored(bytes, 0x5A)) << "length " << length;
    }
}

TEST(TransformFile, RoundTripsWithTheSameKeyAndItsReverse) {
    // Grows by 256 bytes at a time until it passes 3 MiB + 7, and so ends at 3 MiB + 256. That is
    // twelve full pieces of 256 KiB and a short one, which exercises both the repeated reads and a
    // last partial piece.
    const std::string bigContent = [] {
        std::string content;
        for (std::size_t i = 0; content.size() < (std::size_t{3} << 20) + 7; ++i) {
            content += AllByteValues();
        }
        return content;
    }();
    // The content is a std::string so that it can hold zero bytes; the row that starts with one
    // passes its length, as the text would otherwise end there. The decrypting keys only need to
    // hold the same characters, because the order does not change the key byte.
    const struct {
        const char* what;
        std::string content;
        const char* encryptKey;
        const char* decryptKey;
    } cases[] = {
        {"same key", "Hello, world!\n", "secret", "secret"},
        {"reversed key", AllByteValues(), "secret", "terces"},
        {"line ends are bytes like any other", "one\r\ntwo\nthree\r\n\x1a", "k3y", "yk3"},
        {"zero and 0xFF bytes", std::string("\x00\xff\x00\xff", 4), "K", "K"},
        {"larger than the transfer block", bigContent, "0123456789", "9876543210"},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        WriteFile(folder.Path("plain"), c.content);
        velmora::NullProgressBar progress;

        // The second run reads what the first one wrote, so both directions are the same function
        // and only the key's spelling differs.
        const auto encrypted =
            TransformFile(folder.Path("plain"), folder.Path("secret"), c.encryptKey, progress);
        const auto decrypted =
            TransformFile(folder.Path("secret"), folder.Path("back"), c.decryptKey, progress);

        EXPECT_EQ(encrypted, static_cast<std::int64_t>(c.content.size())) << c.what;
        EXPECT_EQ(decrypted, static_cast<std::int64_t>(c.content.size())) << c.what;
        // Compared inside EXPECT_TRUE, so a mismatch in the large case does not print megabytes of
        // content.
        EXPECT_TRUE(ReadFile(folder.Path("secret")) == Xored(c.content, KeyByte(c.encryptKey)))
            << c.what << ": every byte XOR the key byte, nothing added";
        EXPECT_TRUE(ReadFile(folder.Path("back")) == c.content) << c.what;
        // The exact list of names also shows that neither run left a temporary file behind.
        EXPECT_THAT(folder.Names(), ElementsAre("back", "plain", "secret")) << c.what;
    }
}

TEST(TransformFile, KeysThatFoldToZeroCopyTheFile) {
    // In "abab" both letters occur twice and cancel out, and a byte combined with 0 stays as it
    // is. The files are still read and written in full, hence the result of 256.
    for (const char* key : {"", "aa", "abab"}) {
        TemporaryFolder folder;
        WriteFile(folder.Path("source"), AllByteValues());
        velmora::NullProgressBar progress;
        EXPECT_EQ(TransformFile(folder.Path("source"), folder.Path("copy"), key, progress), 256);
        EXPECT_EQ(ReadFile(folder.Path("copy")), AllByteValues()) << '"' << key << '"';
    }
}

TEST(TransformFile, StepsTheBarEveryTenthOfTheFile) {
    // A step stands for size / 10 bytes rounded down, but at least 1, so small files can take more
    // than ten steps. 19 bytes give 1 byte a step and 19 steps, 29 bytes give 2 and 14, 99 bytes
    // give 9 and 11.
    const struct {
        std::size_t size;
        std::size_t steps;
    } cases[] = {
        {0, 0},     {1, 1},
        {5, 5},     {9, 9},
        {10, 10},   {15, 15},
        {19, 19},   {20, 10},
        {29, 14},   {99, 11},
        {100, 10},  {109, 10},
        {1000, 10}, {(std::size_t{1} << 20) * 3 + 1, 10},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        WriteFile(folder.Path("source"), std::string(c.size, 'x'));
        RecordingProgressBar progress;
        TransformFile(folder.Path("source"), folder.Path("destination"), "key", progress);
        // The number of steps does not depend on how the reads divide the file: each read adds
        // only the difference between the counts before and after it, and these add up to the
        // count for the whole.
        EXPECT_EQ(progress.calls, PreparedThenSteps(c.steps)) << c.size << " bytes";
    }
}

TEST(ProgressStepsAfter, CountsWithSixtyFourBitSizes) {
    constexpr std::int64_t kGiB = std::int64_t{1} << 30;
    // Sizes from 3 GiB up do not fit a signed 32-bit integer. For 29 bytes a step is 2 bytes, so
    // 17 processed bytes make 8 steps. In the row where the source grew, the processed count is
    // first limited to the size, which keeps the result at 10 where it would otherwise be 13.
    const struct {
        std::int64_t size;
        std::int64_t processed;
        std::int64_t steps;
    } cases[] = {
        {5, 3, 3},
        {29, 29, 14},
        {29, 17, 8},
        {3 * kGiB, 3 * kGiB, 10},
        {3 * kGiB, 3 * kGiB / 2, 5},
        {5 * kGiB + 9, 5 * kGiB + 9, 10},
        {3 * kGiB, 4 * kGiB, 10},  // a source that grew while it was read
        {0, 100, 0},               // no size known: no steps
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressStepsAfter(c.size, c.processed), c.steps)
            << c.processed << " of " << c.size;
    }
}

// Each result code together with what it leaves on disk and on the bar.
TEST(TransformFile, ResultCodesAndWhatTheyLeave) {
    // The source is opened before the destination, so a missing source leaves an old destination
    // alone. The bar is prepared only after both are open, which is why the rows that fail to open
    // leave it untouched while the empty source does not. On success the result is the number of
    // bytes, 11 for "source text".
    const struct {
        const char* what;
        const char* source;       // created with "source text" when not null
        const char* destination;  // relative to the folder
        const char* oldContent;   // written to the destination first when not null
        unsigned destinationMode;
        std::int64_t result;
        const char* leftContent;  // the destination afterwards; null: it does not exist
        bool progressTouched;
    } cases[] = {
        {"missing source", nullptr, "destination", "old", 0644, kSourceNotOpened, "old", false},
        {"missing source, no destination", nullptr, "destination", nullptr, 0, kSourceNotOpened,
         nullptr, false},
        {"missing folder", "source text", "no/such/destination", nullptr, 0, kDestinationNotOpened,
         nullptr, false},
        {"read-only destination", "source text", "destination", "old", 0444, kDestinationNotOpened,
         "old", false},
        {"replaced without a question", "source text", "destination", "a much longer old content",
         0644, 11, "source text", true},
        {"new destination", "source text", "destination", nullptr, 0, 11, "source text", true},
        {"empty source", "", "destination", "old", 0644, 0, "", true},
    };
    for (const auto& c : cases) {
        TemporaryFolder folder;
        if (c.source != nullptr) {
            WriteFile(folder.Path("source"), c.source);
        }
        const auto destination = folder.Path(c.destination);
        if (c.oldContent != nullptr) {
            // The content goes in before the mode is set, because a file with mode 0444 could no
            // longer be written by an ordinary user.
            WriteFile(destination, c.oldContent);
            ::chmod(destination.c_str(), c.destinationMode);
        }
        RecordingProgressBar progress;

        // With the empty key the key byte is 0, so the table can give the destination's content as
        // plain text.
        const auto result = TransformFile(folder.Path("source"), destination, "", progress);

        EXPECT_EQ(result, c.result) << c.what;
        if (c.leftContent != nullptr) {
            EXPECT_EQ(ReadFile(destination), c.leftContent) << c.what;
        } else {
            EXPECT_FALSE(Exists(destination)) << c.what;
        }
        EXPECT_EQ(!progress.calls.empty(), c.progressTouched) << c.what;
        if (c.source != nullptr) {
            EXPECT_EQ(ReadFile(folder.Path("source")), c.source) << c.what;
        }
        // Any further name would be something the run left behind, such as a temporary file.
        for (const auto& name : folder.Names()) {
            EXPECT_TRUE(name == "source" || name == "destination" || name == "no")
                << c.what << ": left " << name;
        }
    }
}

TEST(TransformFile, RefusesFoldersAndEmptyPaths) {
    TemporaryFolder folder;
    WriteFile(folder.Path("source"), "text");
    std::filesystem::create_directory(folder.Path("folder"));
    RecordingProgressBar progress;
    velmora::SystemError failure;

    // A folder can be opened for reading without an error, so TransformFile looks at the file type
    // itself and reports EISDIR before it touches the destination.
    EXPECT_EQ(TransformFile(folder.Path("folder"), folder.Path("out"), "k", progress, &failure),
              kSourceNotOpened);
    EXPECT_EQ(failure.errorNumber, EISDIR);
    EXPECT_EQ(failure.subject, folder.Path("folder"));
    // The failure argument may be left out; the result code alone then tells what went wrong.
    EXPECT_EQ(TransformFile("", folder.Path("out"), "k", progress), kSourceNotOpened);
    EXPECT_EQ(TransformFile(folder.Path("source"), folder.Path("folder"), "k", progress, &failure),
              kDestinationNotOpened);
    EXPECT_EQ(failure.errorNumber, EISDIR);
    EXPECT_EQ(failure.subject, folder.Path("folder"));
    EXPECT_EQ(TransformFile(folder.Path("source"), "", "k", progress), kDestinationNotOpened);

    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("folder")));
    // The folder given as destination must not have received a file inside it either.
    EXPECT_THAT(folder.Names("folder"), IsEmpty());
    EXPECT_THAT(folder.Names(), ElementsAre("folder", "source"));
    // None of the four runs got both files open, so the bar was never prepared.
    EXPECT_THAT(progress.calls, IsEmpty());
}

TEST(TransformFile, ReplacedDestinationKeepsItsModeAndANewOneFollowsTheUmask) {
    TemporaryFolder folder;
    WriteFile(folder.Path("source"), "text");
    // 0640 differs from the 0644 that a new file gets under the umask set below, so a destination
    // recreated with default rights would be noticed.
    WriteFile(folder.Path("existing"), "old");
    ::chmod(folder.Path("existing").c_str(), 0640);
    velmora::NullProgressBar progress;
    // The umask belongs to the whole process, so the old value is kept and put back. With 022 a
    // new file requested as 0666 ends up as 0644.
    const mode_t umask = ::umask(022);

    TransformFile(folder.Path("source"), folder.Path("existing"), "k", progress);
    TransformFile(folder.Path("source"), folder.Path("new"), "k", progress);

    ::umask(umask);
    EXPECT_EQ(ModeOf(folder.Path("existing")), 0640u);
    EXPECT_EQ(ModeOf(folder.Path("new")), 0644u);
}

// Naming the file being transformed as the destination, however spelled, transforms it in
// place: it is replaced only once the whole transformed copy exists.
TEST(TransformFile, SameFileUnderAnyNameIsTransformedInPlace) {
    const std::string content = AllByteValues() + "\r\n";
    const struct {
        const char* what;
        const char* destination;
        bool sourceChanges;  // false: the destination is a name of its own afterwards
    } cases[] = {
        {"the same path", "dir/file", true}, {"another spelling", "dir/./../dir//file", true},
        {"a symbolic link", "link", true},   {"a link to a link", "link-to-link", true},
        {"a hard link", "hard", false},
    };
    // Each row starts with a new folder, since a run changes the very files that the other rows
    // need.
    for (const auto& c : cases) {
        TemporaryFolder folder;
        std::filesystem::create_directory(folder.Path("dir"));
        const auto source = folder.Path("dir/file");
        WriteFile(source, content);
        // The relative target is resolved from the link's own folder, whereas the second link
        // holds an absolute path, so both kinds are followed.
        std::filesystem::create_symlink("dir/file", folder.Path("link"));
        std::filesystem::create_symlink(folder.Path("link"), folder.Path("link-to-link"));
        std::filesystem::create_hard_link(source, folder.Path("hard"));
        velmora::NullProgressBar progress;

        const auto result = TransformFile(source, folder.Path(c.destination), "pw", progress);

        EXPECT_EQ(result, static_cast<std::int64_t>(content.size())) << c.what;
        EXPECT_EQ(ReadFile(folder.Path(c.destination)), Xored(content, KeyByte("pw"))) << c.what;
        // Replacing "hard" gives that name a new file, so "dir/file" keeps the old bytes. Under
        // the other names the destination leads back to the source itself, which therefore
        // changes.
        EXPECT_EQ(ReadFile(source), c.sourceChanges ? Xored(content, KeyByte("pw")) : content)
            << c.what;
        // The links must survive as links: what gets replaced is the file at their end.
        EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link"))) << c.what;
        EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link-to-link"))) << c.what;
        EXPECT_THAT(folder.Names("dir"), ElementsAre("file")) << c.what;
    }
}

TEST(TransformFile, DanglingLinkCreatesItsTarget) {
    TemporaryFolder folder;
    WriteFile(folder.Path("source"), "text");
    std::filesystem::create_symlink("target", folder.Path("link"));
    velmora::NullProgressBar progress;

    // The link leads to a name that does not exist yet. The run has to create "target" there and
    // must not put a regular file in the link's place.
    EXPECT_EQ(TransformFile(folder.Path("source"), folder.Path("link"), "", progress), 4);

    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path("link")));
    EXPECT_EQ(ReadFile(folder.Path("target")), "text");
}

TEST(TransformFile, WritesThroughDevicesAndFifos) {
    TemporaryFolder folder;
    WriteFile(folder.Path("source"), "fifo content");
    velmora::NullProgressBar progress;

    EXPECT_EQ(TransformFile(folder.Path("source"), "/dev/null", "k", progress), 12);
    // The device must have been written to and not replaced by a regular file of that name.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    const auto fifo = folder.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO waits for the other end, so reader and transform need two threads. The join
    // comes before received is read, and it returns once the transform has closed its end.
    std::thread reader([&] { received = ReadFile(fifo); });
    const auto result = TransformFile(folder.Path("source"), fifo, "k", progress);
    reader.join();

    EXPECT_EQ(result, 12);
    EXPECT_EQ(received, Xored("fifo content", KeyByte("k")));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // /dev/stdout of a program in a pipeline: a link of /proc that names no path.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const auto writeEnd = "/proc/self/fd/" + std::to_string(pipeEnds[1]);
    // The 12 bytes fit into the pipe's buffer, so the run finishes although nobody reads yet.
    EXPECT_EQ(TransformFile(folder.Path("source"), writeEnd, "k", progress), 12);
    ::close(pipeEnds[1]);
    char piped[64] = {};
    EXPECT_EQ(::read(pipeEnds[0], piped, sizeof piped), 12);
    ::close(pipeEnds[0]);
    // The string ends at the first zero byte of the zero-filled array. The content holds no 'k',
    // so no transformed byte is zero and all 12 are compared.
    EXPECT_EQ(std::string(piped), Xored("fifo content", KeyByte("k")));
}

// A signal that interrupts a read part way through a slow source (a FIFO) changes nothing: the
// read is made again, and the copy is whole.
TEST(TransformFile, ASignalThatInterruptsAReadChangesNothing) {
    // 300,000 bytes are more than one 256 KiB piece, so the transform has to read the FIFO several
    // times. The changing values make a lost or repeated part visible.
    std::string bytes(300'000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    TemporaryFolder folder;
    const auto fifo = folder.MakeFifo("slow");
    velmora::NullProgressBar progress;
    // The feed has to be set up first, as opening the FIFO for reading waits for a writer.
    velmora::testing::InterruptedFeed feed(fifo, bytes);

    const auto result = TransformFile(fifo, folder.Path("copy"), "k", progress);

    // Comes before the comparison because an uninterrupted run would give the right copy as well
    // and prove nothing about the repeated read.
    ASSERT_TRUE(feed.Finish()) << "the read was not interrupted";
    EXPECT_EQ(result, static_cast<std::int64_t>(bytes.size()));
    EXPECT_TRUE(ReadFile(folder.Path("copy")) == Xored(bytes, KeyByte("k")));
}

// /proc/self/mem opens fine and fails its first read (offset 0 is never mapped): a real read
// error after the destination is open.
TEST(TransformFile, ReadErrorIsAFailureThatLeavesTheDestination) {
    TemporaryFolder folder;
    WriteFile(folder.Path("existing"), "previous content");
    RecordingProgressBar progress;
    velmora::SystemError failure;

    // The source passes the open and the file type check, so the run gets as far as its first read
    // with the destination already open. The failure must then name the source and carry the error
    // of the read, which is saved before the output is abandoned.
    const auto existing =
        TransformFile("/proc/self/mem", folder.Path("existing"), "k", progress, &failure);
    EXPECT_EQ(existing, kReadFailed);
    EXPECT_EQ(failure.errorNumber, EIO);
    EXPECT_EQ(failure.subject, "/proc/self/mem");
    EXPECT_EQ(TransformFile("/proc/self/mem", folder.Path("new"), "k", progress), kReadFailed);

    EXPECT_EQ(ReadFile(folder.Path("existing")), "previous content");
    // The second run had no old file to preserve, so its name must not exist at all.
    EXPECT_THAT(folder.Names(), ElementsAre("existing"));
}

// Runs the transform in a child process under a file-size limit, with SIGXFSZ ignored so the
// write fails with EFBIG instead of killing the child. Returns the child's result.
std::int64_t TransformUnderFileSizeLimit(const std::string& source, const std::string& destination,
                                         rlim_t limit) {
    // The result travels through a pipe because an exit status keeps only eight bits of it.
    int channel[2];
    if (::pipe(channel) != 0) {
        return 0;
    }
    // The limit and the ignored signal hold for a whole process, so a child takes them on and the
    // test program stays unaffected.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit concerns regular files only, so the child can still send its result through
        // the pipe.
        const struct rlimit fileSize { limit, limit };
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        velmora::NullProgressBar progress;
        const std::int64_t result = TransformFile(source, destination, "k", progress);
        // The child leaves through _exit, which runs no exit handlers and does not flush the
        // buffers it inherited from the test program a second time.
        const bool sent = ::write(channel[1], &result, sizeof result) == sizeof result;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::int64_t result = 0;
    // The parent has closed its own write end by now, so a child that dies early gives end of file
    // here and not an endless wait.
    const bool received = ::read(channel[0], &result, sizeof result) == sizeof result;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Trouble in the child or on the pipe gives 0, so only a result that arrived whole from a
    // child that ended normally is passed on.
    return received && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : 0;
}

TEST(TransformFile, WriteErrorIsAFailureAndNoPartialFilePosesAsTheResult) {
    TemporaryFolder folder;
    WriteFile(folder.Path("source"), std::string(std::size_t{3} << 20, 's'));  // three blocks
    WriteFile(folder.Path("existing"), "previous content");

    // 4096 bytes are used up within the first 256 KiB piece, so these two runs fail at the start.
    // The larger limit further down is 1.5 MiB, which has room for six pieces.
    EXPECT_EQ(TransformUnderFileSizeLimit(folder.Path("source"), folder.Path("existing"), 4096),
              kWriteFailed);
    EXPECT_EQ(TransformUnderFileSizeLimit(folder.Path("source"), folder.Path("new"), 4096),
              kWriteFailed);
    // Past the first block, so the failure comes in the middle of the file.
    EXPECT_EQ(TransformUnderFileSizeLimit(folder.Path("source"), folder.Path("new"),
                                          (std::size_t{3} << 20) / 2),
              kWriteFailed);

    // The old content is still there because the copy was not put in its place before it was
    // complete.
    EXPECT_EQ(ReadFile(folder.Path("existing")), "previous content");
    EXPECT_THAT(folder.Names(), ElementsAre("existing", "source"));
}

// Root may create files in any folder, so these only run for other users.
TEST(TransformFile, FolderWithoutNewFilesStillTakesAWritableDestination) {
    if (velmora::testing::RunningAsRoot()) {
        GTEST_SKIP() << "root may create files in a read-only folder";
    }
    TemporaryFolder folder;
    // The files in this folder are created before its mode becomes 0555. After that no name can be
    // added or removed there, but the files themselves can still be written.
    std::filesystem::create_directory(folder.Path("locked"));
    WriteFile(folder.Path("source"), "text");
    WriteFile(folder.Path("locked/destination"), "previous content");
    WriteFile(folder.Path("locked/itself"), "own content");
    ::chmod(folder.Path("locked").c_str(), 0555);
    velmora::NullProgressBar progress;

    EXPECT_EQ(TransformFile(folder.Path("source"), folder.Path("locked/destination"), "", progress),
              4);
    // The new content is shorter than the old, so writing in place has to cut the file as well;
    // otherwise "textious content" would remain.
    EXPECT_EQ(ReadFile(folder.Path("locked/destination")), "text");
    // Written in place, a failed copy cannot leave the old content: it leaves none.
    WriteFile(folder.Path("big"), std::string(std::size_t{1} << 20, 'b'));
    // The 1 MiB source is far above the limit, so the write fails after the destination has
    // already lost its old content.
    EXPECT_EQ(
        TransformUnderFileSizeLimit(folder.Path("big"), folder.Path("locked/destination"), 4096),
        kWriteFailed);
    EXPECT_EQ(ReadFile(folder.Path("locked/destination")), "");
    // In place would truncate the source before it is read: refused.
    EXPECT_EQ(
        TransformFile(folder.Path("locked/itself"), folder.Path("locked/itself"), "k", progress),
        kDestinationNotOpened);
    EXPECT_EQ(ReadFile(folder.Path("locked/itself")), "own content");
    // A new name would need an entry in the folder, and there is no existing file to write into
    // instead.
    EXPECT_EQ(TransformFile(folder.Path("source"), folder.Path("locked/new"), "", progress),
              kDestinationNotOpened);
    EXPECT_THAT(folder.Names("locked"), ElementsAre("destination", "itself"));
}

}  // namespace
}  // namespace murkel
