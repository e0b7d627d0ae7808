// The result writer through its own interface, without a tool: every way a result can end
// (committed, abandoned, a write that failed) in every kind of destination, and what the
// destination and its folder hold afterwards. Each case runs in a child process, so that a
// file-size limit, TMPDIR, the working folder and an ordinary user's identity stay its own.
#include "velmora/result_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "velmora/testing/deep_folder.h"
#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace velmora {
namespace {

using testing::DeepFolder;

using testing::FillFileSystem;
using testing::RunningAsRoot;
using testing::SmallFileSystem;
using testing::TemporaryFolder;

// Larger than both kFileSizeLimit and kSmallFileSystem, so the 256 KiB can fit neither under the
// 64 KiB limit nor on the 128 KiB file system. A smaller result could let the fault cases succeed.
constexpr std::size_t kResultSize = std::size_t{256} << 10;
// A write past this limit fails with EFBIG and also raises SIGXFSZ, whose default action ends the
// process. RunInChild fails a case whose child dies from a signal.
constexpr long long kFileSizeLimit = 64 << 10;
constexpr std::size_t kSmallFileSystem = std::size_t{128} << 10;
// Differs from 0644, which a file created with 0666 gets under a umask of 022, so the comparison
// of the mode bits at the end notices a replacement that did not take over the old file's bits.
constexpr mode_t kOldMode = 0640;
constexpr uid_t kNobody = 65534;
// The CR LF has to come back byte for byte, since whole contents are compared; a conversion of
// line ends would show.
const std::string kOld = "old content\r\n";

// Parent and child each build the same bytes, so the content need not travel through the pipe. The
// pattern repeats every 23 bytes, which divides no power of two: the byte at 4096 is 'c' (4096 %
// 23 is 2), not 'a', so a lost, doubled or swapped block changes the content.
std::string Result() {
    std::string bytes(kResultSize, '\0');
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        bytes[at] = static_cast<char>('a' + at % 23);
    }
    return bytes;
}

// The file itself is called "dst" in each kind. HardLinked adds a second name, "other", and
// LinkToExisting adds a symbolic link, "link", which is then the name handed to the writer.
enum class Destination { Missing, Existing, HardLinked, LinkToExisting };
// Plain: the user's own. ReadOnly: takes no new file (copy-in). Sticky: root's file in a sticky
// folder, so that the user may write it but not rename over it (copy-in). Deep: a folder whose
// path is longer than PATH_MAX, reached as the working folder.
enum class Folder { Plain, ReadOnly, Sticky, Deep };
// FileSizeLimit is set inside the child, just before it writes. The others are prepared by the
// parent, as a filled tmpfs or a TMPDIR that does not exist.
enum class Fault { None, FileSizeLimit, FullDisk, FullTemporaryFolder, MissingTemporaryFolder };
enum class Ending { Commit, Abandon };
// What reading the name given to the writer yields afterwards: kOld, Result(), kOld followed by
// Result(), or no such file.
enum class Content { Old, New, OldThenNew, Absent };

// One row of the table: how the destination is set up and ended, then what the child must report
// and the folder must hold. In a row where Open fails, writeError stays 0 and endingError carries
// the error of Open.
struct WriterCase {
    const char* name;
    Destination destination;
    Folder folder;
    ResultMode mode;
    Fault fault;
    Ending ending;  // after a failed write too: Commit then has to refuse
    // What is expected:
    bool opens;
    int writeError;   // errno of the failed write; 0: it succeeds
    int endingError;  // errno of the failed Open or Commit; 0: it succeeds
    // Compared in every row, also when nothing fails, so the rows that succeed have to expect
    // Dest.
    ResultFailure::About about;
    Content content;
};

constexpr auto Replace = ResultMode::Replace;
constexpr auto Append = ResultMode::Append;
constexpr auto Dest = ResultFailure::About::Destination;
// A row with this value also has the folder named in the failure compared with the TMPDIR of the
// child.
constexpr auto Temp = ResultFailure::About::TemporaryFolder;

// clang-format off
const WriterCase kCases[] = {
    {"ReplacesAnExistingFile", Destination::Existing, Folder::Plain, Replace, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::New},
    {"CreatesAMissingFile", Destination::Missing, Folder::Plain, Replace, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::New},
    {"AppendsToAnExistingFile", Destination::Existing, Folder::Plain, Append, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::OldThenNew},
    {"AppendCreatesAMissingFile", Destination::Missing, Folder::Plain, Append, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::New},
    {"ReplacesOnlyTheNameOfAHardLinkedFile", Destination::HardLinked, Folder::Plain, Replace, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::New},
    {"ReplacesTheTargetOfASymbolicLink", Destination::LinkToExisting, Folder::Plain, Replace, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::New},
    {"AbandonedReplacementLeavesTheOldFile", Destination::Existing, Folder::Plain, Replace, Fault::None, Ending::Abandon, true, 0, 0, Dest, Content::Old},
    {"AbandonedNewFileLeavesNothing", Destination::Missing, Folder::Plain, Replace, Fault::None, Ending::Abandon, true, 0, 0, Dest, Content::Absent},
    {"AbandonedAppendIsCutBack", Destination::Existing, Folder::Plain, Append, Fault::None, Ending::Abandon, true, 0, 0, Dest, Content::Old},
    {"AbandonedNewAppendLeavesNothing", Destination::Missing, Folder::Plain, Append, Fault::None, Ending::Abandon, true, 0, 0, Dest, Content::Absent},
    {"CopiesIntoAFolderWithoutNewFiles", Destination::Existing, Folder::ReadOnly, Replace, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::New},
    {"AppendsInAFolderWithoutNewFiles", Destination::Existing, Folder::ReadOnly, Append, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::OldThenNew},
    {"AbandonedCopyInLeavesTheOldFile", Destination::Existing, Folder::ReadOnly, Replace, Fault::None, Ending::Abandon, true, 0, 0, Dest, Content::Old},
    {"NoMissingFileInAFolderWithoutNewFiles", Destination::Missing, Folder::ReadOnly, Replace, Fault::None, Ending::Commit, false, 0, EACCES, Dest, Content::Absent},
    {"CopiesInWhereTheRenameIsRefused", Destination::Existing, Folder::Sticky, Replace, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::New},
    {"ReplacesInAFolderDeeperThanPathMax", Destination::Existing, Folder::Deep, Replace, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::New},
    {"CreatesInAFolderDeeperThanPathMax", Destination::Missing, Folder::Deep, Replace, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::New},
    {"AppendsInAFolderDeeperThanPathMax", Destination::Existing, Folder::Deep, Append, Fault::None, Ending::Commit, true, 0, 0, Dest, Content::OldThenNew},
    {"MissingTemporaryFolderIsNamed", Destination::Existing, Folder::ReadOnly, Replace, Fault::MissingTemporaryFolder, Ending::Commit, false, 0, ENOENT, Temp, Content::Old},
    {"FullTemporaryFolderIsNamed", Destination::Existing, Folder::ReadOnly, Replace, Fault::FullTemporaryFolder, Ending::Abandon, true, ENOSPC, 0, Temp, Content::Old},
    {"FileSizeLimitThenAbandon", Destination::Existing, Folder::Plain, Replace, Fault::FileSizeLimit, Ending::Abandon, true, EFBIG, 0, Dest, Content::Old},
    {"FileSizeLimitThenCommit", Destination::Existing, Folder::Plain, Replace, Fault::FileSizeLimit, Ending::Commit, true, EFBIG, EFBIG, Dest, Content::Old},
    {"FileSizeLimitIntoANewFileThenCommit", Destination::Missing, Folder::Plain, Replace, Fault::FileSizeLimit, Ending::Commit, true, EFBIG, EFBIG, Dest, Content::Absent},
    {"FileSizeLimitAppendingThenCommit", Destination::Existing, Folder::Plain, Append, Fault::FileSizeLimit, Ending::Commit, true, EFBIG, EFBIG, Dest, Content::Old},
    {"FileSizeLimitAppendingThenAbandon", Destination::Existing, Folder::Plain, Append, Fault::FileSizeLimit, Ending::Abandon, true, EFBIG, 0, Dest, Content::Old},
    {"FullDiskThenCommit", Destination::Existing, Folder::Plain, Replace, Fault::FullDisk, Ending::Commit, true, ENOSPC, ENOSPC, Dest, Content::Old},
    {"FullDiskAppendingThenCommit", Destination::Existing, Folder::Plain, Append, Fault::FullDisk, Ending::Commit, true, ENOSPC, ENOSPC, Dest, Content::Old},
    // The result waits whole in TMPDIR; the copy-in finds no room for it and leaves the old file.
    {"FullDiskRefusesTheCopyIn", Destination::Existing, Folder::ReadOnly, Replace, Fault::FullDisk, Ending::Commit, true, 0, ENOSPC, Dest, Content::Old},
};
// clang-format on

// What the child saw, passed back through a pipe as numbers and one line.
struct Attempt {
    // WriteResult prints these fields in this order and RunInChild reads them back in the same
    // order, so the three places change together.
    bool opened = false;
    int writeError = 0;
    int endingError = 0;
    int about = 0;
    // Comes last in the report and takes the rest of the line, so a path with blanks survives. It
    // stays empty when no folder was named.
    std::string folder;
};

// Works from the folder's descriptor, because a path to the Deep folder would exceed PATH_MAX.
// Symbolic links are followed, so reading "link" gives the content of "dst". A name that cannot be
// opened gives nullopt, which differs from an empty file.
std::optional<std::string> ReadAt(int folder, const char* name) {
    const int file = openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return std::nullopt;
    }
    std::string bytes;
    std::vector<char> block(1 << 16);
    for (ssize_t count = 0; (count = read(file, block.data(), block.size())) > 0;) {
        bytes.append(block.data(), static_cast<std::size_t>(count));
    }
    close(file);
    return bytes;
}

// Returns void because the ASSERT macros leave the function with a plain return. They end only
// this helper, not the test that called it.
void WriteAt(int folder, const char* name, const std::string& bytes, mode_t mode) {
    const int file = openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(file, 0) << std::strerror(errno);
    ASSERT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The mode given to openat is reduced by the umask: 0666 under 022 would become 0644, and the
    // child running as nobody could then not write the file. fchmod sets the exact bits.
    fchmod(file, mode);
    close(file);
}

std::vector<std::string> NamesAt(int folder) {
    std::vector<std::string> names;
    // closedir closes the descriptor that fdopendir took over, so the listing gets one of its own.
    // The caller's descriptor stays open, and each listing starts from the first entry.
    const int copy = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fdopendir(copy);
    while (const dirent* entry = listing != nullptr ? readdir(listing) : nullptr) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    if (listing != nullptr) {
        closedir(listing);
    }
    // readdir promises no order, while the caller compares against a sorted list.
    std::sort(names.begin(), names.end());
    return names;
}

// The order matters: changing the groups and the group id needs the privilege that setresuid gives
// up. Setting the real, effective and saved ids together leaves no way back to root, so this
// belongs in the child only.
bool BecomeNobody() {
    return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
           setresuid(kNobody, kNobody, kNobody) == 0;
}

// Opens, writes and ends the result in the child; what happened, as the parent reads it.
std::string WriteResult(const WriterCase& test, const std::string& path) {
    std::ostringstream report;
    int error = 0;
    auto file = ResultFile::Open(path, test.mode, error);
    report << (file ? 1 : 0) << ' ';
    int writeError = 0;
    // A failed Open leaves nothing to write or end, so its error is reported in the same field as
    // that of a failed Commit.
    int endingError = file ? 0 : error;
    if (file) {
        const std::string result = Result();
        // A failed write does not stop the sequence. The ending still runs, which is how the rows
        // check that Commit refuses after a failure and that Abandon leaves the old state.
        if (!file->Write(result.data(), result.size())) {
            writeError = file->writeError();
        }
        if (test.ending == Ending::Commit) {
            if (!file->Commit(error)) {
                endingError = error;
            }
        } else {
            file->Abandon();
        }
    }
    // One line, read back field by field in RunInChild. FullDiskThenCommit, for example, starts
    // with "1 28 28 " on Linux, where ENOSPC is 28; the number of the About value and the folder
    // follow.
    report << writeError << ' ' << endingError << ' ' << static_cast<int>(LastResultFailure().about)
           << ' ' << LastResultFailure().folder;
    return report.str();
}

// Runs the case in a child process: its own limit, TMPDIR, working folder and user.
Attempt RunInChild(const WriterCase& test, const std::string& path, int workingFolder,
                   const std::string& temporaryFolder) {
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // Root is not held back by permission bits, so these two folders would refuse nothing to
        // it. An ordinary user is already stopped by mode 0555 and keeps its own identity.
        const bool asNobody = test.folder == Folder::Sticky || test.folder == Folder::ReadOnly;
        // Sets the soft and the hard limit alike. An ordinary process cannot raise its hard limit
        // again, one more reason to do this in the child.
        const rlimit limit{static_cast<rlim_t>(kFileSizeLimit),
                           static_cast<rlim_t>(kFileSizeLimit)};
        // The chain stops at the first step that fails, and the child then sends "setup failed"
        // instead of numbers, which the parsing in the parent turns into a test failure. Giving up
        // root comes last, after the steps that may still need it.
        const bool ready =
            (workingFolder < 0 || fchdir(workingFolder) == 0) &&
            (temporaryFolder.empty() || setenv("TMPDIR", temporaryFolder.c_str(), 1) == 0) &&
            (test.fault != Fault::FileSizeLimit || setrlimit(RLIMIT_FSIZE, &limit) == 0) &&
            (!asNobody || !RunningAsRoot() || BecomeNobody());
        const std::string report = ready ? WriteResult(test, path) : "setup failed";
        const auto written = write(pipeEnds[1], report.data(), report.size());
        // Leaves without exit handlers and without flushing the stdio buffers copied by fork,
        // which could print the parent's pending output twice. It also keeps the child from
        // returning into the test and removing the parent's folders.
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    // The read below sees the end of the report only when no write end is open any more, so the
    // parent has to close its own copy first or it would wait for ever.
    close(pipeEnds[1]);
    std::string report;
    char block[256];
    for (ssize_t count = 0; (count = read(pipeEnds[0], block, sizeof block)) > 0;) {
        report.append(block, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);
    int status = -1;
    // Collected only after the pipe has been read to its end, so the child cannot be stuck writing
    // while the parent waits for it.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    Attempt attempt;
    std::istringstream fields(report);
    fields >> attempt.opened >> attempt.writeError >> attempt.endingError >> attempt.about;
    std::getline(fields >> std::ws, attempt.folder);
    // An empty folder is normal: std::ws then reaches the end of the report, and getline fails
    // with both failbit and eofbit set. "setup failed" stops at its first letter, with failbit but
    // not eofbit, and is caught here.
    EXPECT_FALSE(fields.fail() && !fields.eof()) << report;
    return attempt;
}

// GoogleTest finds this by argument-dependent lookup and shows the name of the case; without it,
// the parameter would be printed as raw bytes.
void PrintTo(const WriterCase& test, std::ostream* out) {
    *out << test.name;
}

class ResultWriter : public ::testing::TestWithParam<WriterCase> {};

TEST_P(ResultWriter, LeavesTheOldOrTheWholeResultAndNothingElse) {
    const WriterCase& test = GetParam();
    // Sticky needs a file owned by one user and written by another, which takes root to arrange.
    // ReadOnly works for an ordinary user too, whose own folder refuses new files at mode 0555.
    const bool needsAnotherUser = test.folder == Folder::Sticky;
    const bool needsAMount =
        test.fault == Fault::FullDisk || test.fault == Fault::FullTemporaryFolder;
    if ((needsAnotherUser || needsAMount) && !RunningAsRoot()) {
        GTEST_SKIP() << "needs root to set up";
    }
    TemporaryFolder scratch;
    // The child may run as nobody and has to pass through this folder to reach the destination; a
    // private folder of mode 0700 would stop it before the case begins.
    chmod(scratch.root().c_str(), 0755);
    const std::string work = scratch.MakeFolder("work");
    // Declared after scratch, so both are destroyed before it, while the folders they were mounted
    // on still exist.
    std::unique_ptr<SmallFileSystem> small;
    std::unique_ptr<SmallFileSystem> smallTemporary;
    std::string temporaryFolder;
    if (test.fault == Fault::FullDisk) {
        // Has to come before work is opened below: a descriptor opened earlier would refer to the
        // folder underneath the mount, not to the small file system.
        small = std::make_unique<SmallFileSystem>(work, kSmallFileSystem);
    } else if (test.fault == Fault::FullTemporaryFolder) {
        temporaryFolder = scratch.MakeFolder("spool");
        smallTemporary = std::make_unique<SmallFileSystem>(temporaryFolder, kSmallFileSystem);
    } else if (test.fault == Fault::MissingTemporaryFolder) {
        // Only the path is formed and the folder is not made, so the writer meets ENOENT there.
        temporaryFolder = scratch.Path("missing");
    }
    if ((small && !small->mounted()) || (smallTemporary && !smallTemporary->mounted())) {
        GTEST_SKIP() << "no private mount namespace for a small tmpfs here";
    }
    if (smallTemporary) {
        // Set after mounting, so that it applies to the root of the small file system. Nobody may
        // create files in it, as in /tmp, and the only obstacle left is the missing room.
        chmod(temporaryFolder.c_str(), 01777);
        FillFileSystem(temporaryFolder + "/filler");
    }

    std::unique_ptr<DeepFolder> deep;
    int folder = open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (test.folder == Folder::Deep) {
        deep = std::make_unique<DeepFolder>(work);
        ASSERT_TRUE(deep->deep());
        close(folder);
        // A duplicate, so the close at the end of the test leaves the descriptor held by deep
        // alone.
        folder = dup(deep->fd());
    }
    const char* name = test.destination == Destination::LinkToExisting ? "link" : "dst";
    // Collects every name the folder may hold at the end. The comparison is exact, so a temporary
    // file left behind fails the case.
    std::vector<std::string> expectedNames;
    if (test.destination != Destination::Missing) {
        // Outside Plain the file is writable for everyone: in Sticky and ReadOnly the child may be
        // nobody, and copying in needs write permission on the file itself.
        WriteAt(folder, "dst", kOld, test.folder == Folder::Plain ? kOldMode : 0666);
        expectedNames.push_back("dst");
    }
    if (test.destination == Destination::HardLinked) {
        ASSERT_EQ(linkat(folder, "dst", folder, "other", 0), 0);
        expectedNames.push_back("other");
    }
    if (test.destination == Destination::LinkToExisting) {
        ASSERT_EQ(symlinkat("dst", folder, "link"), 0);
        expectedNames.push_back("link");
    }
    struct stat before {};
    const bool existed = fstatat(folder, "dst", &before, 0) == 0;
    // The folder's mode changes only after its files are made. An ordinary user running a ReadOnly
    // case could not create "dst" in a folder of mode 0555.
    if (test.folder == Folder::Sticky) {
        fchmod(folder, 01777);
    } else if (test.folder == Folder::ReadOnly) {
        fchmod(folder, 0555);
    }
    if (test.fault == Fault::FullDisk) {
        // Filled after "dst" was written, so the old content has its room and only the new result
        // finds none. Root, which this fault requires, can add the filler even to a folder of mode
        // 0555.
        FillFileSystem(work + "/filler");
        expectedNames.push_back("filler");
    }

    // The Deep folder is reached by a relative name, with the child moved there through the
    // descriptor; its absolute path would be refused with ENAMETOOLONG.
    const std::string path = test.folder == Folder::Deep ? name : work + "/" + name;
    const Attempt attempt =
        RunInChild(test, path, test.folder == Folder::Deep ? folder : -1, temporaryFolder);
    // Gives the owner write permission again, without which an ordinary user could not remove the
    // files in the folder during cleanup.
    fchmod(folder, 0755);

    EXPECT_EQ(attempt.opened, test.opens);
    EXPECT_EQ(attempt.writeError, test.writeError) << std::strerror(attempt.writeError);
    EXPECT_EQ(attempt.endingError, test.endingError) << std::strerror(attempt.endingError);
    EXPECT_EQ(attempt.about, static_cast<int>(test.about));
    if (test.about == Temp) {
        EXPECT_EQ(attempt.folder, temporaryFolder);
    }

    const std::string result = Result();
    const auto content = ReadAt(folder, name);
    switch (test.content) {
        case Content::Old:
            EXPECT_EQ(content, kOld);
            break;
        case Content::New:
            EXPECT_EQ(content, result);
            break;
        case Content::OldThenNew:
            EXPECT_EQ(content, kOld + result);
            break;
        case Content::Absent:
            EXPECT_EQ(content, std::nullopt);
            break;
    }
    // A missing destination that was committed adds its name here; an abandoned or refused one
    // must not. An append that creates the file also expects Content::New and so is covered.
    if (test.content == Content::New && test.destination == Destination::Missing) {
        expectedNames.push_back("dst");
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(NamesAt(folder), expectedNames);

    struct stat after {};
    // A replacement may be a different inode, so the bits are looked up anew by name. The mask
    // 07777 includes set-user-ID, set-group-ID and sticky, and the check applies to abandoned and
    // failed results as well.
    if (existed && fstatat(folder, "dst", &after, 0) == 0) {
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << "the old file's bits are kept";
    }
    if (test.destination == Destination::HardLinked) {
        // The other name still leads to the old inode. Writing the result in place would have
        // changed the content under both names.
        EXPECT_EQ(ReadAt(folder, "other"), kOld);
    }
    if (test.destination == Destination::LinkToExisting) {
        struct stat link {};
        // Without AT_SYMLINK_NOFOLLOW the status would be that of "dst", and a link replaced by a
        // regular file would go unnoticed.
        EXPECT_EQ(fstatat(folder, "link", &link, AT_SYMLINK_NOFOLLOW), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";
    }
    close(folder);
}

// The name of the case becomes part of the test name, so names in the table must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Common, ResultWriter, ::testing::ValuesIn(kCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

// --- Refused: nothing is opened, nothing changes -------------------------------------------

struct RefusalCase {
    const char* name;
    const char* destination;  // in the folder; "" is the empty path
    int error;
};

const RefusalCase kRefusals[] = {
    {"AFolder", "folder", EISDIR},
    {"TheEmptyPath", "", ENOENT},
    {"AMissingFolder", "missing/dst", ENOENT},
    {"AFileWithoutWriteBits", "read-only", EACCES},  // root included
};

class ResultWriterRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ResultWriterRefuses, LeavesTheFolderAsItWas) {
    TemporaryFolder folder;
    folder.MakeFolder("folder");
    folder.Write("read-only", kOld);
    folder.SetMode("read-only", 0444);
    const auto before = folder.Names();
    // The empty path goes to Open as it is; joined to the folder, it would no longer be empty.
    const std::string path =
        *GetParam().destination == '\0' ? "" : folder.Path(GetParam().destination);
    for (const auto mode : {Replace, Append}) {
        // Starts from 0 for each mode, so an error left by the first round cannot satisfy the
        // second.
        int error = 0;
        EXPECT_FALSE(ResultFile::Open(path, mode, error).has_value());
        EXPECT_EQ(error, GetParam().error) << std::strerror(error);
    }
    EXPECT_EQ(folder.Names(), before);
    EXPECT_EQ(testing::ReadFile(folder.Path("read-only")), kOld);
}

INSTANTIATE_TEST_SUITE_P(Common, ResultWriterRefuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& entry) { return std::string(entry.param.name); });

// --- Written through: a device or FIFO stays what it is ------------------------------------

class ResultWriterThrough : public ::testing::TestWithParam<ResultMode> {};

TEST_P(ResultWriterThrough, AFifoGetsTheBytesAndStaysAFifo) {
    TemporaryFolder folder;
    const std::string fifo = folder.MakeFifo("fifo");
    // The reader comes first: opening a FIFO for writing blocks until someone reads it, or fails
    // with ENXIO when non-blocking. O_NONBLOCK lets this open return although there is no writer
    // yet.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    int error = 0;
    auto file = ResultFile::Open(fifo, GetParam(), error);
    ASSERT_TRUE(file.has_value()) << std::strerror(error);
    ASSERT_TRUE(file->Write("through", 7));
    EXPECT_TRUE(file->Commit(error)) << std::strerror(error);
    // Zeroed and longer than the 7 bytes expected, so the text ends in a NUL for the std::string
    // below.
    char bytes[16] = {};
    EXPECT_EQ(read(reader, bytes, sizeof bytes), 7);
    EXPECT_EQ(std::string(bytes), "through");
    close(reader);
    struct stat status {};
    ASSERT_EQ(lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"fifo"});
}

// A writer that renamed a new file over its destination would, when run as root, leave a regular
// file in place of the device.
TEST_P(ResultWriterThrough, DevNullStaysADevice) {
    int error = 0;
    auto file = ResultFile::Open("/dev/null", GetParam(), error);
    ASSERT_TRUE(file.has_value()) << std::strerror(error);
    ASSERT_TRUE(file->Write("gone", 4));
    EXPECT_TRUE(file->Commit(error)) << std::strerror(error);
    struct stat status {};
    ASSERT_EQ(lstat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Common, ResultWriterThrough, ::testing::Values(Replace, Append),
                         [](const auto& entry) {
                             return std::string(entry.param == Replace ? "Replacing" : "Appending");
                         });

// --- A failed sync of the folder: reported, the result in place ----------------------------

struct FolderSyncCase {
    const char* name;
    const char* mode;  // the probe's argument
    bool destinationExists;
    bool syncsTheFolder;  // an append to an existing file gives no new name to sync
};

const FolderSyncCase kFolderSyncs[] = {
    {"ReplacingAnExistingFile", "replace", true, true},
    {"CreatingAFile", "replace", false, true},
    {"AppendCreatingAFile", "append", false, true},
    {"AppendingToAnExistingFile", "append", true, false},
};

class ResultWriterFolderSync : public ::testing::TestWithParam<FolderSyncCase> {};

TEST_P(ResultWriterFolderSync, FailsTheCommitButLeavesTheResult) {
    const FolderSyncCase& test = GetParam();
    TemporaryFolder folder;
    const std::string work = folder.MakeFolder("work");
    const std::string destination = work + "/dst";
    if (test.destinationExists) {
        testing::WriteFile(destination, kOld);
    }
    testing::ProgramOptions options;
    options.arguments = {test.mode, destination};
    // Kept outside work, so that the listing of work at the end can demand "dst" alone.
    options.error = folder.Path("stderr");
    // The error number travels as text; with EIO being 5 on Linux, the entry ends in "=5".
    options.shim = {"VELMORA_SHIM_FOLDER_SYNC_ERROR=" + std::to_string(EIO)};
    const int status = testing::RunProgram(VELMORA_RESULT_PROBE, options);

    const std::string expectedLine =
        test.syncsTheFolder ? "result_file_probe: cannot sync the folder '" + work +
                                  "': Input/output error; the result is in place but may not "
                                  "survive a crash\n"
                            : "";
    // The exit status is 1 although the content check below still finds the result: the failed
    // sync is reported but takes nothing back.
    EXPECT_EQ(status, test.syncsTheFolder ? 1 : 0);
    EXPECT_EQ(testing::ReadFile(folder.Path("stderr")), expectedLine);
    // Only an append to an existing file keeps the old bytes, giving "old content\r\nprobe
    // result\n"; the other three rows end with the probe's line alone.
    const bool appended = std::string(test.mode) == "append" && test.destinationExists;
    EXPECT_EQ(testing::ReadFile(destination), (appended ? kOld : "") + "probe result\n");
    EXPECT_EQ(folder.Names("work"), std::vector<std::string>{"dst"});
}

INSTANTIATE_TEST_SUITE_P(Common, ResultWriterFolderSync, ::testing::ValuesIn(kFolderSyncs),
                         [](const auto& entry) { return std::string(entry.param.name); });

}  // namespace
}  // namespace velmora
