// The trash by descriptor, on real folders: a home trash in a temporary data folder on the
// file system of the entries, $topdir trashes on a tmpfs (and on a bind mount) mounted in a
// namespace of the test's own where the test may mount. Every .trashinfo is read back as the
// Trash specification gives it: its Path percent-decoded, and followed back to where the entry
// was.
#include "tidrak/fs/freedesktop_trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tidrak/fs/folder.h"
#include "trash_info.h"
#include "velmora/testing/named_cases.h"
#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using testing::PercentDecoded;
using testing::ReadTrashInfo;
using velmora::testing::CaseName;
using velmora::testing::PrintTo;

namespace fs = std::filesystem;
using velmora::testing::Exists;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;

// YYYY-MM-DDThh:mm:ss, in the local time of the process, within a minute of now.
::testing::AssertionResult IsLocalTimeNow(const std::string& date) {
    // The shape is checked before strptime gets the text, because the result of strptime is not
    // looked at; a date cut short or followed by a zone stops here. The pattern is static, so it
    // is compiled once for all calls.
    static const std::regex kFormat(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})");
    if (!std::regex_match(date, kFormat)) {
        return ::testing::AssertionFailure() << "not YYYY-MM-DDThh:mm:ss: " << date;
    }
    struct tm local {};
    strptime(date.c_str(), "%Y-%m-%dT%H:%M:%S", &local);
    // strptime leaves the daylight saving flag at the 0 it was given, which would mean standard
    // time. With -1, mktime works out from the zone's rules whether summer time applies; otherwise
    // a date in summer could come out an hour off.
    local.tm_isdst = -1;
    // Positive when the date lies in the past. A date read back at once gives a second or so at
    // most, and the 60 s on either side leave room for a slow machine.
    const double off = std::difftime(std::time(nullptr), std::mktime(&local));
    if (off < -60 || off > 60) {
        return ::testing::AssertionFailure() << date << " is " << off << " s from local now";
    }
    return ::testing::AssertionSuccess();
}

// What `du -B1 -s` says the folder takes.
std::string DiskUsage(const std::string& path) {
    // The shell gets the path between single quotes, so spaces and dollar signs reach du
    // unchanged, but the path itself must hold no single quote. With -B1 the figure is in bytes.
    const std::string command = "du -B1 -s '" + path + "'";
    FILE* const pipe = popen(command.c_str(), "r");
    std::string output;
    char c = 0;
    // du prints the size, a tab and the path. Reading stops at the tab, so "12288", tab, "build"
    // gives "12288". If popen fails, the loop is skipped and the result is an empty string.
    while (pipe != nullptr && std::fread(&c, 1, 1, pipe) == 1 && c != '\t') {
        output += c;
    }
    if (pipe != nullptr) {
        pclose(pipe);
    }
    return output;
}

// The lines of a trash's directorysizes, split into their three fields.
std::vector<std::vector<std::string>> DirectorySizes(const std::string& trash) {
    std::vector<std::vector<std::string>> lines;
    // A trash without the file gives no lines, so the callers can ask about a trash that has
    // received no folder yet.
    if (!Exists(trash + "/directorysizes")) {
        return lines;
    }
    const std::string text = ReadFile(trash + "/directorysizes");
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        // On a last line without a newline, end is npos and the count is far too large, but substr
        // cuts it to what is left of the text.
        const std::string line = text.substr(start, end - start);
        // "4096 1 gone%20before" has its spaces at 4 and 6 and is split into "4096", "1" and
        // "gone%20before". The name stays percent-encoded here; a caller that wants the plain name
        // decodes it.
        const std::size_t first = line.find(' ');
        const std::size_t second = line.find(' ', first + 1);
        lines.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                         line.substr(second + 1)});
        // Steps past the newline, or to the end of the text when there is none, which ends the
        // loop. Adding 1 to npos would give 0 and start over for ever.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Puts the variables back as they were when the test ends.
class SavedVariable {
  public:
    // Only the pointer to the name is kept, so the name has to outlive the object, as a string
    // literal does. The value is copied, because a later setenv may overwrite what getenv points
    // to.
    explicit SavedVariable(const char* name) : name_(name) {
        const char* const value = std::getenv(name);
        // An unset variable is kept apart from one set to an empty string, so that the destructor
        // can unset the first and set the second.
        saved_ = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    // Runs on every normal way out of the scope, a failed ASSERT that returns early included. It
    // changes the environment only: after TZ, tzset() must still be called for the C library to
    // take the old zone up again.
    ~SavedVariable() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would put the variable back as soon as it went away itself, while the test still
    // needs the changed value.
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The permission bits together with the setuid, setgid and sticky bits. lstat looks at a link
// itself and not at what it leads to. If it fails, the zeroed status gives 0, which differs from
// the 0700 the tests expect.
unsigned ModeBits(const std::string& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// ---- A home trash in a sandbox

struct Sandbox {
    // Has to stand before settings: members are initialised in the order they are declared, and
    // settings takes its path from tree.
    TemporaryFolder tree;
    // The data folder is named but not made, so a test can see whether a mere check creates
    // anything. A test that needs it beforehand makes it itself.
    TrashSettings settings{tree.Path("home/.local/share"), geteuid()};

    // Without an argument this is the trash folder itself, with no slash at the end, so that it
    // can be compared directly with the trashFolder of a result.
    std::string Trash(const std::string& relative = "") const {
        return tree.Path("home/.local/share/Trash") + (relative.empty() ? "" : "/" + relative);
    }
};

// Moves `name` of the folder `folder` (below the sandbox) and checks the trash holds it as the
// specification says; the trashed name, or "" after a failure already reported.
std::string MoveAndRead(FreedesktopTrash& trash, const TemporaryFolder& tree,
                        const std::string& folder, const std::string& name,
                        const std::string& trashFolder) {
    // Move is given the open folder, the entry's name in it and the path it was listed at. The
    // three have to agree: the path must end in the name and its parent must lead to this same
    // folder.
    const Folder parent = Folder::OpenNamed(tree.Path(folder));
    const std::string listed = tree.Path(folder) + "/" + name;
    const TrashResult result = trash.Move(parent, name, listed);
    // EXPECT instead of ASSERT, because a failed ASSERT returns without a value and can't be used
    // in a function that returns a string. Hence the separate return below.
    EXPECT_TRUE(result) << result.reason;
    if (!result) {
        return "";
    }
    EXPECT_EQ(result.trashFolder, trashFolder);
    EXPECT_FALSE(Exists(listed));
    // The trashed name links the two halves of an entry: files/x.obj.2 has its record in
    // info/x.obj.2.trashinfo.
    const auto info = ReadTrashInfo(trashFolder + "/info/" + result.trashedName + ".trashinfo");
    EXPECT_TRUE(info.has_value());
    if (info) {
        EXPECT_EQ(info->path, listed);
        EXPECT_TRUE(IsLocalTimeNow(info->deletionDate));
        // Checked on the raw text, since a space left unencoded would decode to the same path and
        // pass the comparison above. "a b%c" has to stand there as "a%20b%25c".
        EXPECT_TRUE(std::regex_match(info->rawPath, std::regex("[A-Za-z0-9%/._~-]*")))
            << info->rawPath;
    }
    return result.trashedName;
}

// Decides how the entry is made and how it is looked at in the trash. A folder is the only kind
// expected to leave a line in directorysizes.
enum class Kind { File, Folder, Link };

// The test body reads entryName and kind only. entryName is a single name below project, without a
// slash.
struct EntryCase {
    const char* name;
    std::string entryName;
    Kind kind;
};

// NameToEncode joins a space, a percent sign, a newline and a character of two bytes. Written raw,
// the newline would end the Path line early and the percent sign would be taken for the start of
// an escape.
const EntryCase kEntryCases[] = {
    {"PlainFile", "main.obj", Kind::File},
    {"HiddenFile", ".cache", Kind::File},
    {"NameToEncode", "a b%c#d?e\nf\xC3\xA9", Kind::File},
    {"Folder", "node_modules", Kind::Folder},
    {"LinkMovedItself", "link", Kind::Link},
};

// Empty on purpose: each case makes its own Sandbox in the test body, so the cases share no files
// and can run in any order.
class HomeTrashEntry : public ::testing::TestWithParam<EntryCase> {};

// The same object first checks and then moves the same entry. Both have to name the same trash,
// but only the move may create it.
TEST_P(HomeTrashEntry, MovesIntoTheHomeTrashAndRecordsWhereItWas) {
    const EntryCase& entryCase = GetParam();
    Sandbox sandbox;
    // This is the entry's own path below the sandbox, such as project/node_modules, and not the
    // folder it lies in, which is opened as parent further down.
    const std::string folder = "project/" + entryCase.entryName;
    switch (entryCase.kind) {
        case Kind::File:
            sandbox.tree.Write(folder, "content");
            break;
        case Kind::Folder:
            // With blocks of 4096 bytes, these 10000 bytes take 12288 on disk, so a size added up
            // from the lengths of the files would not agree with du.
            sandbox.tree.Write(folder + "/a.js", std::string(10000, 'a'));
            sandbox.tree.Write(folder + "/pkg/b.js", "b");
            break;
        case Kind::Link:
            sandbox.tree.Write("target", "content");
            // The link holds an absolute path, so its text still leads to the target after the
            // link has moved to another folder.
            sandbox.tree.MakeSymlink(folder, sandbox.tree.Path("target"));
            break;
    }
    FreedesktopTrash trash(sandbox.settings);
    const Folder parent = Folder::OpenNamed(sandbox.tree.Path("project"));

    const TrashResult check = trash.Check(parent, entryCase.entryName, sandbox.tree.Path(folder));
    EXPECT_TRUE(check) << check.reason;
    EXPECT_EQ(check.trashFolder, sandbox.Trash());
    EXPECT_FALSE(Exists(sandbox.tree.Path("home")));  // the check made nothing

    const std::string trashed =
        MoveAndRead(trash, sandbox.tree, "project", entryCase.entryName, sandbox.Trash());
    // An empty name means that the move failed and was reported. Going on would look at "files/"
    // itself instead of an entry in it.
    ASSERT_EQ(trashed, entryCase.entryName);
    for (const char* made : {"", "files", "info"}) {
        // The move made all three folders, since the check before it left no home at all. Each has
        // to be open to its owner alone; the empty string stands for the trash folder itself.
        EXPECT_EQ(ModeBits(sandbox.Trash(made)), 0700u) << made;
    }
    const std::string moved = sandbox.Trash("files/" + trashed);
    switch (entryCase.kind) {
        case Kind::File:
            EXPECT_EQ(ReadFile(moved), "content");
            break;
        // The braces give sizes and info a scope of their own, as a jump to the Link case below
        // may not pass over their initialisation.
        case Kind::Folder: {
            EXPECT_EQ(ReadFile(moved + "/pkg/b.js"), "b");
            const auto sizes = DirectorySizes(sandbox.Trash());
            ASSERT_EQ(sizes.size(), 1u);
            // Measured on the folder where it now lies in the trash. Both sides are compared as
            // text, so the recorded size has to be a plain decimal number of bytes.
            EXPECT_EQ(sizes[0][0], DiskUsage(moved));
            struct stat info {};
            ASSERT_EQ(stat(sandbox.Trash("info/" + trashed + ".trashinfo").c_str(), &info), 0);
            // The second field repeats the modification time of the .trashinfo, so a reader can
            // tell a current line from one left by an earlier entry of the same name.
            EXPECT_EQ(sizes[0][1], std::to_string(info.st_mtime));
            EXPECT_EQ(PercentDecoded(sizes[0][2]), trashed);
            // The whole list is compared, so a work file left beside directorysizes after writing
            // it would fail the test.
            EXPECT_EQ(sandbox.tree.Names("home/.local/share/Trash"),
                      (std::vector<std::string>{"directorysizes", "files", "info"}));
            break;
        }
        case Kind::Link:
            // Reads the moved entry as a link, which throws if a copy of the target had been put
            // there instead. The target itself has to stay where it was.
            EXPECT_EQ(fs::read_symlink(moved), sandbox.tree.Path("target"));
            EXPECT_EQ(ReadFile(sandbox.tree.Path("target")), "content");
            break;
    }
    if (entryCase.kind != Kind::Folder) {
        EXPECT_TRUE(DirectorySizes(sandbox.Trash()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, HomeTrashEntry, ::testing::ValuesIn(kEntryCases), CaseName);

TEST(HomeTrash, DeletionDateIsInTheLocalTimeZone) {
    {
        // A minus sign in TZ means east of UTC. A date written in UTC by mistake would be 19800 s
        // off in IsLocalTimeNow; on a machine whose own zone is UTC, the mistake would not show
        // without this change.
        const SavedVariable zone("TZ");
        setenv("TZ", "XST-5:30", 1);  // no zone database needed; 5.5 hours east of UTC
        // Makes the C library take up the new zone now: localtime_r, unlike localtime, is not
        // bound to look at TZ again.
        tzset();
        Sandbox sandbox;
        sandbox.tree.Write("project/main.obj");
        FreedesktopTrash trash(sandbox.settings);
        // The date is read back in the same zone.
        EXPECT_EQ(MoveAndRead(trash, sandbox.tree, "project", "main.obj", sandbox.Trash()),
                  "main.obj");
    }
    // Stands after the inner block, where zone has already put TZ back. Called inside the block,
    // it would leave the process in the test's zone for the tests that follow.
    tzset();
}

TEST(HomeTrash, FoldersTrashedOneAfterAnotherEachKeepTheirSizeLine) {
    Sandbox sandbox;
    // A line that was there before, for an entry that files/ does not hold. It has to come through
    // both moves unchanged, its escape %20 included.
    sandbox.tree.Write("home/.local/share/Trash/directorysizes", "4096 1 gone%20before\n");
    sandbox.tree.Write("a/build/x.o", std::string(5000, 'x'));
    // Both folders are named build, so the second one gets another name in the trash, and its size
    // line has to carry that name and not the original one.
    sandbox.tree.Write("b/build/y.o", "y");
    FreedesktopTrash trash(sandbox.settings);
    EXPECT_EQ(MoveAndRead(trash, sandbox.tree, "a", "build", sandbox.Trash()), "build");
    EXPECT_EQ(MoveAndRead(trash, sandbox.tree, "b", "build", sandbox.Trash()), "build.2");

    const auto sizes = DirectorySizes(sandbox.Trash());
    // The old line stays first and the new ones follow in the order of the moves. The ASSERT
    // guards the indexes 0 to 2 used below.
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], (std::vector<std::string>{"4096", "1", "gone%20before"}));
    EXPECT_EQ(sizes[1][2], "build");
    // With blocks of 4096 bytes, x.o takes 8192 and y.o 4096, so sizes written to the wrong lines
    // would not match.
    EXPECT_EQ(sizes[1][0], DiskUsage(sandbox.Trash("files/build")));
    EXPECT_EQ(sizes[2][2], "build.2");
    EXPECT_EQ(sizes[2][0], DiskUsage(sandbox.Trash("files/build.2")));
}

// ---- Names made unique

struct NameCase {
    // The test reads inTrash and trashedAs. A path in inTrash starts with files/ or info/, so a
    // case can take a name in either folder alone or in both.
    const char* name;
    std::vector<std::string> inTrash;  // below the trash, each made as a file
    std::string trashedAs;
};

// clang-format off
const NameCase kNameCases[] = {
    {"FreeName", {}, "x.obj"},
    {"TakenByAnEntry", {"files/x.obj", "info/x.obj.trashinfo"}, "x.obj.2"},
    {"ReservedByAnotherTrasher", {"info/x.obj.trashinfo"}, "x.obj.2"},
    {"FileWithoutItsInfoIsNotReplaced", {"files/x.obj"}, "x.obj.2"},
    {"SeveralTaken", {"files/x.obj", "info/x.obj.trashinfo", "info/x.obj.2.trashinfo",
                      "files/x.obj.3"}, "x.obj.4"},
};
// clang-format on

class TrashNames : public ::testing::TestWithParam<NameCase> {};

// A name is free only when neither files/ nor info/ has it, and the numbers start at 2. In
// SeveralTaken, x.obj is taken in both, x.obj.2 by a record alone and x.obj.3 by an entry alone,
// so x.obj.4 is the first one left.
TEST_P(TrashNames, TakeTheFirstNameNothingInTheTrashHas) {
    const NameCase& nameCase = GetParam();
    Sandbox sandbox;
    for (const auto& existing : nameCase.inTrash) {
        // The old files say "there before" and the moved one "new", so that an overwritten file
        // shows in its content.
        sandbox.tree.Write("home/.local/share/Trash/" + existing, "there before");
    }
    sandbox.tree.Write("project/x.obj", "new");
    FreedesktopTrash trash(sandbox.settings);
    EXPECT_EQ(MoveAndRead(trash, sandbox.tree, "project", "x.obj", sandbox.Trash()),
              nameCase.trashedAs);
    EXPECT_EQ(ReadFile(sandbox.Trash("files/" + nameCase.trashedAs)), "new");
    for (const auto& existing : nameCase.inTrash) {
        // The records are compared too: a .trashinfo without an entry may be the claim of another
        // program that is about to move its file in.
        EXPECT_EQ(ReadFile(sandbox.Trash(existing)), "there before") << existing;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, TrashNames, ::testing::ValuesIn(kNameCases), CaseName);

TEST(TrashNames, ALongNameIsShortenedBetweenCharacters) {
    Sandbox sandbox;
    std::string name;
    // 127 characters of two bytes make 254 bytes. Every even position is a boundary between
    // characters and every odd one falls inside a character, so a cut at an arbitrary byte can be
    // noticed.
    for (int i = 0; i < 127; ++i) {
        name += "\xC3\xA9";  // é, two bytes
    }
    name += "x";  // 255 bytes, the longest a name may be
    sandbox.tree.Write("project/" + name, "long");
    sandbox.tree.Write("other/" + name, "long too");
    FreedesktopTrash trash(sandbox.settings);
    const std::string first = MoveAndRead(trash, sandbox.tree, "project", name, sandbox.Trash());
    const std::string second = MoveAndRead(trash, sandbox.tree, "other", name, sandbox.Trash());
    for (const std::string& trashed : {first, second}) {
        // The ending .trashinfo takes 10 of the 255 bytes and leaves 245. That is odd, so a plain
        // cut there would split a character: 122 whole ones, 244 bytes, are the most that fit.
        // With ".2" added it is 121, as 242 + 2 makes 244.
        EXPECT_LE(trashed.size() + std::string_view(".trashinfo").size(), 255u);
        // The expression works on bytes. A lone first byte at the end would not match, nor would
        // the x, which has to be gone; the number has to come after the shortening, or it would be
        // cut off.
        EXPECT_TRUE(std::regex_search(trashed, std::regex("^(\xC3\xA9)+(\\.2)?$"))) << trashed;
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadFile(sandbox.Trash("files/" + second)), "long too");
}

// ---- What moves is what was listed

// The folder the entry was listed in is swapped for a link to another's folder just before the
// rename: the listed entry goes to the trash, the other folder's file of the same name stays.
TEST(TrashByDescriptor, AParentSwappedForALinkMovesNothingFromWhereTheLinkLeads) {
    Sandbox sandbox;
    sandbox.tree.Write("project/debug/main.obj", "listed");
    sandbox.tree.Write("victim/main.obj", "the victim's");
    FreedesktopTrash trash(sandbox.settings);
    const std::string listed = sandbox.tree.Path("project/debug/main.obj");
    // Only stored here and run inside Move, after the listed path has been found to lead to the
    // open folder. A swap made any earlier would be refused, as the next test shows.
    trash.SetBeforeRenameForTesting([&] {
        fs::rename(sandbox.tree.Path("project/debug"), sandbox.tree.Path("project/debug.old"));
        fs::create_directory_symlink(sandbox.tree.Path("victim"),
                                     sandbox.tree.Path("project/debug"));
    });
    // Opened before the swap, so the descriptor stays with the folder that is later called
    // debug.old, whatever project/debug leads to by then.
    const Folder debug = Folder::OpenNamed(sandbox.tree.Path("project/debug"));

    const TrashResult result = trash.Move(debug, "main.obj", listed);

    ASSERT_TRUE(result) << result.reason;
    EXPECT_EQ(ReadFile(sandbox.tree.Path("victim/main.obj")), "the victim's");
    // The entry left the folder that was held open, under its new name. A rename by path would
    // have taken the victim's file and left this one.
    EXPECT_FALSE(Exists(sandbox.tree.Path("project/debug.old/main.obj")));
    EXPECT_EQ(ReadFile(sandbox.Trash("files/main.obj")), "listed");
    const auto info = ReadTrashInfo(sandbox.Trash("info/main.obj.trashinfo"));
    ASSERT_TRUE(info.has_value());
    // The record keeps the path that was checked, project/debug/main.obj, although that path leads
    // into victim once the hook has run.
    EXPECT_EQ(info->path, listed);
    EXPECT_EQ(sandbox.tree.Names("home/.local/share/Trash/files"),
              std::vector<std::string>{"main.obj"});
}

// A path that no longer leads to the opened folder would make the .trashinfo name another
// place: refused before anything is written, by the check and the move alike.
TEST(TrashByDescriptor, AFolderNoLongerAtItsListedPathIsRefused) {
    Sandbox sandbox;
    sandbox.tree.Write("project/debug/main.obj", "listed");
    sandbox.tree.Write("victim/main.obj", "the victim's");
    // The folder has to be opened before it is renamed. Opened afterwards, the path would lead to
    // victim, and folder and path would agree again.
    const Folder debug = Folder::OpenNamed(sandbox.tree.Path("project/debug"));
    fs::rename(sandbox.tree.Path("project/debug"), sandbox.tree.Path("project/debug.old"));
    fs::create_directory_symlink(sandbox.tree.Path("victim"), sandbox.tree.Path("project/debug"));
    FreedesktopTrash trash(sandbox.settings);
    const std::string listed = sandbox.tree.Path("project/debug/main.obj");

    const TrashResult check = trash.Check(debug, "main.obj", listed);
    const TrashResult move = trash.Move(debug, "main.obj", listed);

    // The check has to refuse with the same error and the same words as the move; otherwise it
    // would promise a move that then fails.
    for (const TrashResult* result : {&check, &move}) {
        EXPECT_FALSE(*result);
        EXPECT_EQ(result->error, ESTALE);
        EXPECT_EQ(result->reason, "its folder is no longer at the path it was listed at");
    }
    EXPECT_EQ(ReadFile(sandbox.tree.Path("project/debug.old/main.obj")), "listed");
    EXPECT_EQ(ReadFile(sandbox.tree.Path("victim/main.obj")), "the victim's");
    EXPECT_FALSE(Exists(sandbox.tree.Path("home")));  // nothing was made
}

struct ListedCase {
    const char* name;
    std::string entryName;
    std::string listedBelowTree;  // "" for an empty path; a leading "!" for a relative one
};

// The last two paths do end in the name they are given, so comparing the ends alone would let them
// through. They are refused because the name has to be one plain component: no slash in it, and
// not "..".
const ListedCase kBadListings[] = {
    {"RelativePath", "main.obj", "!project/main.obj"},
    {"EmptyPath", "main.obj", ""},
    {"PathOfAnotherName", "main.obj", "project/other.obj"},
    {"NameOfTwoComponents", "sub/main.obj", "project/sub/main.obj"},
    {"DotDotAsName", "..", "project/.."},
};

class BadListing : public ::testing::TestWithParam<ListedCase> {};

TEST_P(BadListing, IsRefusedAndMovesNothing) {
    const ListedCase& listedCase = GetParam();
    Sandbox sandbox;
    // The files that the listings speak of are all there, so a refusal cannot come from a missing
    // file.
    sandbox.tree.Write("project/main.obj", "kept");
    sandbox.tree.Write("project/other.obj", "kept");
    sandbox.tree.Write("project/sub/main.obj", "kept");
    // "!project/main.obj" is passed as the relative project/main.obj, and an empty entry as an
    // empty path. Without the first branch, the empty one would be turned into a path of the tree.
    const std::string listed = listedCase.listedBelowTree.empty() ? ""
                               : listedCase.listedBelowTree[0] == '!'
                                   ? listedCase.listedBelowTree.substr(1)
                                   : sandbox.tree.Path(listedCase.listedBelowTree);
    FreedesktopTrash trash(sandbox.settings);
    const Folder project = Folder::OpenNamed(sandbox.tree.Path("project"));

    const TrashResult check = trash.Check(project, listedCase.entryName, listed);
    const TrashResult move = trash.Move(project, listedCase.entryName, listed);

    for (const TrashResult* result : {&check, &move}) {
        EXPECT_EQ(result->error, EINVAL);
        EXPECT_EQ(result->reason, "not listed at an absolute path ending in its name");
    }
    EXPECT_EQ(sandbox.tree.Names("project"),
              (std::vector<std::string>{"main.obj", "other.obj", "sub"}));
    // The refusal comes before any trash folder is made, so not even the data folder may have
    // appeared.
    EXPECT_FALSE(Exists(sandbox.tree.Path("home")));
}

INSTANTIATE_TEST_SUITE_P(Listings, BadListing, ::testing::ValuesIn(kBadListings), CaseName);

// ".." after a link leads elsewhere than the text says: the path recorded is the one the system
// resolves, where the file manager finds the entry's folder again.
TEST(TrashByDescriptor, APathThroughDotDotIsRecordedAsTheSystemResolvesIt) {
    Sandbox sandbox;
    sandbox.tree.Write("real/project/main.obj", "listed");
    sandbox.tree.MakeFolder("real/other");
    // The system follows via to real/other, goes up to real and from there down to real/project.
    // That is the folder opened below, so the listing is accepted; real/other has to exist for
    // this to resolve.
    sandbox.tree.MakeSymlink("via", sandbox.tree.Path("real/other"));
    FreedesktopTrash trash(sandbox.settings);
    const Folder project = Folder::OpenNamed(sandbox.tree.Path("real/project"));
    // Read as text, via/../project would be <tree>/project, which does not exist.
    const std::string listed = sandbox.tree.Path("via/../project/main.obj");

    const TrashResult move = trash.Move(project, "main.obj", listed);

    ASSERT_TRUE(move) << move.reason;
    const auto info = ReadTrashInfo(sandbox.Trash("info/main.obj.trashinfo"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->path, sandbox.tree.Path("real/project/main.obj"));
    EXPECT_EQ(ReadFile(sandbox.Trash("files/main.obj")), "listed");
}

TEST(TrashByDescriptor, ARedundantSpellingOfThePathIsRecordedClean) {
    Sandbox sandbox;
    sandbox.tree.Write("project/main.obj");
    FreedesktopTrash trash(sandbox.settings);
    const Folder project = Folder::OpenNamed(sandbox.tree.Path("project"));
    const std::string root = sandbox.tree.root();
    // The doubled slash and the "." components still lead to the open folder. The match is
    // therefore made on the folder that is reached and not on the spelling, and the record gets
    // the path without them.
    ASSERT_TRUE(trash.Move(project, "main.obj", root + "//./project/./main.obj"));
    const auto info = ReadTrashInfo(sandbox.Trash("info/main.obj.trashinfo"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->path, root + "/project/main.obj");
}

// ---- A failed move leaves no .trashinfo

enum class Failure { IntoItself, VanishedBeforeTheRename };

// error is the errno value the result has to carry. The test body turns failure into the entry to
// move or into a hook.
struct FailureCase {
    const char* name;
    Failure failure;
    int error;
};

// Both errors are the ones rename gives: EINVAL for a folder moved below itself, ENOENT for a
// source that is gone. By then the .trashinfo has been written, and the move has to take it back.
const FailureCase kFailures[] = {
    // The folder that holds the home trash cannot go into it.
    {"FolderIntoItsOwnTrash", Failure::IntoItself, EINVAL},
    {"EntryGoneJustBeforeTheRename", Failure::VanishedBeforeTheRename, ENOENT},
};

class FailedMove : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedMove, RemovesTheTrashInfoItWrote) {
    const FailureCase& failureCase = GetParam();
    Sandbox sandbox;
    sandbox.tree.Write("home/.local/share/keep", "data");
    sandbox.tree.Write("project/main.obj", "object");
    FreedesktopTrash trash(sandbox.settings);
    std::string folder = sandbox.tree.Path("project");
    std::string name = "main.obj";
    // The trash lies at home/.local/share/Trash, so moving home would put it at
    // home/.local/share/Trash/files/home, inside itself.
    if (failureCase.failure == Failure::IntoItself) {
        folder = sandbox.tree.root();
        name = "home";
    } else {
        // The entry is still there when Move looks at it and is renamed away by the hook, so the
        // failure can only show at the rename.
        trash.SetBeforeRenameForTesting(
            [&] { fs::rename(sandbox.tree.Path("project/main.obj"), sandbox.tree.Path("moved")); });
    }
    const Folder parent = Folder::OpenNamed(folder);

    const TrashResult result = trash.Move(parent, name, folder + "/" + name);

    EXPECT_FALSE(result);
    EXPECT_EQ(result.error, failureCase.error) << result.reason;
    // The trash folders themselves may stay, but not a record in them: a .trashinfo without its
    // entry would offer a file that can't be restored.
    EXPECT_TRUE(sandbox.tree.Names("home/.local/share/Trash/info").empty());
    EXPECT_TRUE(sandbox.tree.Names("home/.local/share/Trash/files").empty());
    EXPECT_EQ(ReadFile(sandbox.tree.Path("home/.local/share/keep")), "data");
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedMove, ::testing::ValuesIn(kFailures), CaseName);

// ---- Home trashes that cannot be used

enum class Breakage { TrashIsALink, FilesIsALink, InfoIsAFile, TrashOfAnotherUser };

struct BrokenCase {
    const char* name;
    Breakage breakage;
    std::string reason;  // after "no usable trash: " and the trash's path
};

// The reason names the part that can't be used. For FilesIsALink the whole text is "no usable
// trash: ", the path of the trash and "/files: a link, not a folder".
const BrokenCase kBrokenHomeTrashes[] = {
    {"TrashIsALink", Breakage::TrashIsALink, ": a link, not a folder"},
    {"FilesIsALink", Breakage::FilesIsALink, "/files: a link, not a folder"},
    {"InfoIsAFile", Breakage::InfoIsAFile, "/info: not a folder"},
    {"TrashOfAnotherUser", Breakage::TrashOfAnotherUser, ": belongs to another user"},
};

class BrokenHomeTrash : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenHomeTrash, RefusesAndTheEntryStays) {
    const BrokenCase& brokenCase = GetParam();
    Sandbox sandbox;
    sandbox.tree.MakeFolder("elsewhere");
    // A complete trash is made first and one part of it is then spoiled, so the refusal can only
    // come from that part.
    sandbox.tree.MakeFolder("home/.local/share/Trash/files");
    sandbox.tree.MakeFolder("home/.local/share/Trash/info");
    const std::string trashPath = sandbox.Trash();
    switch (brokenCase.breakage) {
        case Breakage::TrashIsALink:
            // The complete trash moves to elsewhere and a link takes its place. Whoever followed
            // the link would find a trash in order, so the link itself has to be the reason to
            // refuse.
            fs::rename(trashPath, sandbox.tree.Path("elsewhere/Trash"));
            fs::create_directory_symlink(sandbox.tree.Path("elsewhere/Trash"), trashPath);
            break;
        case Breakage::FilesIsALink:
            // fs::remove takes away a folder only when it is empty, which files still is here. A
            // link can't be made while the name is in use.
            fs::remove(sandbox.Trash("files"));
            fs::create_directory_symlink(sandbox.tree.Path("elsewhere"), sandbox.Trash("files"));
            break;
        case Breakage::InfoIsAFile:
            fs::remove(sandbox.Trash("info"));
            sandbox.tree.Write("home/.local/share/Trash/info", "");
            break;
        case Breakage::TrashOfAnotherUser:
            if (!velmora::testing::RunningAsRoot()) {
                GTEST_SKIP() << "making a folder of another user needs root";
            }
            // The test runs as root here, and root may write into a folder whoever owns it. The
            // refusal therefore has to come from comparing the owner with the user in the
            // settings, not from a failed write.
            ASSERT_EQ(lchown(trashPath.c_str(), 65534, 65534), 0);
            break;
    }
    sandbox.tree.Write("project/main.obj", "kept");
    FreedesktopTrash trash(sandbox.settings);
    const Folder project = Folder::OpenNamed(sandbox.tree.Path("project"));
    const std::string listed = sandbox.tree.Path("project/main.obj");

    const TrashResult check = trash.Check(project, "main.obj", listed);
    const TrashResult move = trash.Move(project, "main.obj", listed);

    for (const TrashResult* result : {&check, &move}) {
        EXPECT_FALSE(*result);
        EXPECT_EQ(result->reason, "no usable trash: " + trashPath + brokenCase.reason);
    }
    EXPECT_EQ(ReadFile(listed), "kept");
    // In this case elsewhere holds the moved trash, so the two folders inside it have to be empty.
    // In the others elsewhere itself has to be.
    if (brokenCase.breakage == Breakage::TrashIsALink) {
        EXPECT_TRUE(sandbox.tree.Names("elsewhere/Trash/files").empty());
        EXPECT_TRUE(sandbox.tree.Names("elsewhere/Trash/info").empty());
    } else {
        EXPECT_TRUE(sandbox.tree.Names("elsewhere").empty());  // what a link led to
    }
    // With InfoIsAFile there is no folder at this path whose names could be listed.
    if (brokenCase.breakage != Breakage::InfoIsAFile) {
        EXPECT_TRUE(sandbox.tree.Names("home/.local/share/Trash/info").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Trashes, BrokenHomeTrash, ::testing::ValuesIn(kBrokenHomeTrashes),
                         CaseName);

// ---- Trashes at the top of another file system

enum class Topdir {
    // No trash stands at the top, so the move has to make the private one.
    Nothing,
    SharedSticky,
    // Without the sticky bit, any user who can write to .Trash could rename or remove the folders
    // of the others in it.
    SharedNotSticky,
    // The folder behind the link has the sticky bit and would pass if it stood there itself, so
    // being a link is the only thing that rules it out.
    SharedIsALinkToASticky,
    // .Trash itself is in order, but the folder in it that bears this user's number belongs to
    // someone else.
    SharedOwnOfAnotherUser,
    PrivateIsALink,
    PrivateOfAnotherUser,
};

struct TopdirCase {
    const char* name;
    Topdir setup;
    std::string trashBelowTop;  // "" when refused
};

// Has to stay above kTopdirCases, which builds its paths from it: such objects in one file are
// initialised in the order they are defined.
const std::string kUid = std::to_string(geteuid());

// A shared .Trash that can't be used is no failure: the entry goes to the private trash instead,
// .Trash-1000 for user 1000. Only when the private one can't be used either is the move refused,
// hence the two empty strings.
const TopdirCase kTopdirCases[] = {
    {"MadeWhereNothingIs", Topdir::Nothing, ".Trash-" + kUid},
    {"SharedStickyTrash", Topdir::SharedSticky, ".Trash/" + kUid},
    {"SharedTrashWithoutStickyBit", Topdir::SharedNotSticky, ".Trash-" + kUid},
    {"SharedTrashThatIsALink", Topdir::SharedIsALinkToASticky, ".Trash-" + kUid},
    {"SharedTrashHoldsAnotherUsersFolder", Topdir::SharedOwnOfAnotherUser, ".Trash-" + kUid},
    {"PrivateTrashThatIsALink", Topdir::PrivateIsALink, ""},
    {"PrivateTrashOfAnotherUser", Topdir::PrivateOfAnotherUser, ""},
};

class TopdirTrash : public ::testing::TestWithParam<TopdirCase> {};

// A failed ASSERT in here returns from this function only. The failure is recorded, but the test
// that called it goes on.
void PrepareTopdir(const std::string& top, Topdir setup) {
    const std::string shared = top + "/.Trash";
    switch (setup) {
        case Topdir::Nothing:
            break;
        case Topdir::SharedSticky:
            fs::create_directory(shared);
            // create_directory sets no sticky bit and its mode is cut down by the umask, so the
            // exact mode is set afterwards.
            ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
            break;
        case Topdir::SharedNotSticky:
            fs::create_directory(shared);
            ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
            break;
        case Topdir::SharedIsALinkToASticky:
            fs::create_directory(top + "/sticky");
            ASSERT_EQ(chmod((top + "/sticky").c_str(), 01777), 0);
            fs::create_directory_symlink(top + "/sticky", shared);
            break;
        case Topdir::SharedOwnOfAnotherUser:
            fs::create_directories(shared + "/" + kUid);
            ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
            ASSERT_EQ(lchown((shared + "/" + kUid).c_str(), 65534, 65534), 0);
            break;
        case Topdir::PrivateIsALink:
            fs::create_directory(top + "/elsewhere");
            fs::create_directory_symlink(top + "/elsewhere", top + "/.Trash-" + kUid);
            break;
        case Topdir::PrivateOfAnotherUser:
            fs::create_directory(top + "/.Trash-" + kUid);
            ASSERT_EQ(lchown((top + "/.Trash-" + kUid).c_str(), 65534, 65534), 0);
            break;
    }
}

TEST_P(TopdirTrash, TakesTheSpecificationsTrashOrRefuses) {
    const TopdirCase& topdirCase = GetParam();
    Sandbox sandbox;
    // The data folder lies on the file system of the sandbox and the entry on the tmpfs. A rename
    // can't cross from one to the other, so the home trash is out of the question.
    sandbox.tree.MakeFolder("home/.local/share");
    const std::string top = sandbox.tree.MakeFolder("usb");
    // Declared after sandbox and therefore destroyed before it: the mount object has to go before
    // the folder it is mounted on.
    velmora::testing::SmallFileSystem tmpfs(top, 1 << 20);
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    // Comes after the mount, since folders made at top before it would be hidden underneath.
    PrepareTopdir(top, topdirCase.setup);
    sandbox.tree.Write("usb/work/project/main.obj", "on the stick");
    // Taken once the setup is complete, so that a difference after the check can only come from
    // the check.
    std::vector<std::string> before = sandbox.tree.Names("usb");
    FreedesktopTrash trash(sandbox.settings);
    const Folder project = Folder::OpenNamed(top + "/work/project");
    const std::string listed = top + "/work/project/main.obj";

    const TrashResult check = trash.Check(project, "main.obj", listed);
    EXPECT_EQ(sandbox.tree.Names("usb"), before);  // the check made nothing
    const TrashResult move = trash.Move(project, "main.obj", listed);

    // The check has to foretell the move in each case, whether it is accepted or refused.
    EXPECT_EQ(bool(check), bool(move)) << check.reason << " / " << move.reason;
    if (topdirCase.trashBelowTop.empty()) {
        EXPECT_FALSE(move);
        // rfind with position 0 tests whether the text starts with the prefix. The rest is left
        // open, because a link and a foreign owner are worded differently. The prefix names the
        // private trash, which was the last one tried.
        EXPECT_EQ(move.reason.rfind("no usable trash: " + top + "/.Trash-" + kUid + ": ", 0), 0u)
            << move.reason;
        EXPECT_EQ(ReadFile(listed), "on the stick");
        if (topdirCase.setup == Topdir::PrivateIsALink) {
            EXPECT_TRUE(sandbox.tree.Names("usb/elsewhere").empty());  // where the link leads
        }
        return;
    }
    ASSERT_TRUE(move) << move.reason;
    const std::string trashPath = top + "/" + topdirCase.trashBelowTop;
    EXPECT_EQ(check.trashFolder, trashPath);
    EXPECT_EQ(move.trashFolder, trashPath);
    EXPECT_EQ(ReadFile(trashPath + "/files/main.obj"), "on the stick");
    EXPECT_FALSE(Exists(listed));
    // No home trash may appear either, as the file has to stay on its own file system.
    EXPECT_FALSE(Exists(sandbox.Trash()));
    const auto info = ReadTrashInfo(trashPath + "/info/main.obj.trashinfo");
    ASSERT_TRUE(info.has_value());
    // Relative to the top of the file system, where the file manager puts it back.
    EXPECT_EQ(info->path, "work/project/main.obj");
    EXPECT_EQ(top + "/" + info->path, listed);
    // Nothing stood there before in this case, so the mode is the one the move gave the folder.
    if (topdirCase.setup == Topdir::Nothing) {
        EXPECT_EQ(ModeBits(trashPath), 0700u);
    }
    // A user folder in sticky would mean that the link had been followed before it was ruled out.
    if (topdirCase.setup == Topdir::SharedIsALinkToASticky) {
        EXPECT_TRUE(sandbox.tree.Names("usb/sticky").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Topdirs, TopdirTrash, ::testing::ValuesIn(kTopdirCases), CaseName);

TEST(TopdirTrashes, AReadOnlyFileSystemRefusesAndKeepsTheFile) {
    Sandbox sandbox;
    const std::string top = sandbox.tree.MakeFolder("cdrom");
    velmora::testing::SmallFileSystem tmpfs(top, 1 << 20);
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    velmora::testing::WriteFile(top + "/main.obj", "read only");
    // The file has to be written first; from here on nothing can be made on this file system, a
    // trash folder included.
    ASSERT_TRUE(tmpfs.MakeReadOnly());
    FreedesktopTrash trash(sandbox.settings);
    const Folder folder = Folder::OpenNamed(top);

    const TrashResult check = trash.Check(folder, "main.obj", top + "/main.obj");
    const TrashResult move = trash.Move(folder, "main.obj", top + "/main.obj");

    // The check creates nothing, and still has to find that .Trash-<uid> could not be made here.
    EXPECT_EQ(check.error, EROFS) << check.reason;
    EXPECT_EQ(move.error, EROFS) << move.reason;
    EXPECT_EQ(move.reason,
              "no usable trash: " + top + "/.Trash-" + kUid + ": Read-only file system");
    EXPECT_EQ(ReadFile(top + "/main.obj"), "read only");
}

// The path it was listed at leads through a link onto the other file system: the trash is
// that file system's, and the .trashinfo names the path below its top.
TEST(TopdirTrashes, AnEntryListedThroughALinkGoesToTheTrashWhereItLies) {
    Sandbox sandbox;
    sandbox.tree.MakeFolder("home/.local/share");
    const std::string top = sandbox.tree.MakeFolder("usb");
    velmora::testing::SmallFileSystem tmpfs(top, 1 << 20);
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    sandbox.tree.Write("usb/work/project/main.obj", "on the stick");
    // By its text the listed path lies below home, while the file is on the tmpfs. Choosing the
    // trash by the path would pick the wrong file system.
    sandbox.tree.MakeSymlink("home/stick", top + "/work");
    const std::string listed = sandbox.tree.Path("home/stick/project/main.obj");
    FreedesktopTrash trash(sandbox.settings);
    const Folder project = Folder::OpenNamed(sandbox.tree.Path("home/stick/project"));

    const TrashResult check = trash.Check(project, "main.obj", listed);
    const TrashResult move = trash.Move(project, "main.obj", listed);

    EXPECT_TRUE(check) << check.reason;
    ASSERT_TRUE(move) << move.reason;
    EXPECT_EQ(move.trashFolder, top + "/.Trash-" + kUid);
    const auto info = ReadTrashInfo(top + "/.Trash-" + kUid + "/info/main.obj.trashinfo");
    ASSERT_TRUE(info.has_value());
    // The link is gone from the record: home/stick/project leads to work/project at the top of the
    // tmpfs, and the path is given from that top.
    EXPECT_EQ(info->path, "work/project/main.obj");
    EXPECT_EQ(ReadFile(top + "/.Trash-" + kUid + "/files/main.obj"), "on the stick");
}

// A bind mount of the home file system is a mount of its own: a rename cannot leave it, so its
// entries go to the trash at its top, which the device number alone would not tell.
TEST(TopdirTrashes, ABindMountOfTheHomeFileSystemHasATrashOfItsOwn) {
    Sandbox sandbox;
    sandbox.tree.MakeFolder("home/.local/share");
    sandbox.tree.Write("source/project/main.obj", "bound");
    const std::string top = sandbox.tree.MakeFolder("bound");
    // source and bound show the same files with the same device number, but rename refuses to go
    // from one mount to another even then.
    velmora::testing::BindMount bind(sandbox.tree.Path("source"), top);
    if (!bind.mounted()) {
        GTEST_SKIP() << "no bind mount can be made here (needs root)";
    }
    const Folder project = Folder::OpenNamed(top + "/project");
    struct statx mount {};
    // The empty path with AT_EMPTY_PATH asks about the open folder itself. A kernel that does not
    // know the mount ID can still report success, so the bit in stx_mask has to be looked at as
    // well.
    if (statx(project.descriptor(), "", AT_EMPTY_PATH, STATX_MNT_ID, &mount) != 0 ||
        (mount.stx_mask & STATX_MNT_ID) == 0) {
        GTEST_SKIP() << "this kernel gives no mount ID";
    }
    FreedesktopTrash trash(sandbox.settings);
    const TrashResult move = trash.Move(project, "main.obj", top + "/project/main.obj");
    ASSERT_TRUE(move) << move.reason;
    EXPECT_EQ(move.trashFolder, top + "/.Trash-" + kUid);
    EXPECT_FALSE(Exists(sandbox.Trash()));
    const auto info = ReadTrashInfo(top + "/.Trash-" + kUid + "/info/main.obj.trashinfo");
    ASSERT_TRUE(info.has_value());
    // Counted from the top of the bind mount, bound, and not from the source folder behind it.
    EXPECT_EQ(info->path, "project/main.obj");
}

// ---- Several threads at once

TEST(TrashFromThreads, EveryEntryGetsANameAndEveryFolderASizeLine) {
    Sandbox sandbox;
    // 8 threads with 12 folders each make 96 entries. All of them are named build, so the threads
    // compete for the same names in the trash.
    constexpr int kThreads = 8;
    constexpr int kEach = 12;
    for (int thread = 0; thread < kThreads; ++thread) {
        for (int i = 0; i < kEach; ++i) {
            const std::string folder = "p" + std::to_string(thread) + "_" + std::to_string(i);
            // The file holds the name of its own folder, such as p3_7, by which the entry can be
            // traced back after it has been given a number.
            sandbox.tree.Write(folder + "/build/out.o", folder);
        }
    }
    // One object serves all the threads, so its calls to Move run at the same time and nothing
    // outside it takes a lock.
    FreedesktopTrash trash(sandbox.settings);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    // One slot for each thread: no two threads write to the same element, and the vector does not
    // change its size while they run.
    std::vector<int> failures(kThreads, 0);
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread number is captured by value, since the loop variable changes while the
        // threads run. The rest is captured by reference and lives on until they have been joined.
        threads.emplace_back([&, thread] {
            for (int i = 0; i < kEach; ++i) {
                const std::string folder =
                    sandbox.tree.Path("p" + std::to_string(thread) + "_" + std::to_string(i));
                const Folder parent = Folder::OpenNamed(folder);
                failures[thread] += trash.Move(parent, "build", folder + "/build") ? 0 : 1;
            }
        });
    }
    // All threads have to be done before failures and the trash are read.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    const auto names = sandbox.tree.Names("home/.local/share/Trash/files");
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kThreads * kEach));
    std::set<std::string> listedPaths;
    std::set<std::string> sized;
    for (const auto& name : names) {
        const auto info = ReadTrashInfo(sandbox.Trash("info/" + name + ".trashinfo"));
        ASSERT_TRUE(info.has_value()) << name;
        // The file inside names the folder it was made in.
        EXPECT_EQ(sandbox.tree.Path(ReadFile(sandbox.Trash("files/" + name + "/out.o"))) + "/build",
                  info->path);
        listedPaths.insert(info->path);
    }
    // As many different paths as names means that no two records speak of the same folder, so none
    // was overwritten by another.
    EXPECT_EQ(listedPaths.size(), names.size());
    for (const auto& line : DirectorySizes(sandbox.Trash())) {
        sized.insert(line[2]);
    }
    // If two threads rewrote directorysizes from the same old content, one line would be lost and
    // its name missing here. Names such as build.17 need no escapes, so they are compared as they
    // stand.
    EXPECT_EQ(sized, std::set<std::string>(names.begin(), names.end()));
}

// ---- Settings from the environment

struct EnvironmentCase {
    const char* name;
    const char* dataHome;  // nullptr: unset
    const char* home;
    std::string expected;
};

// XDG_DATA_HOME counts only when it holds an absolute path. Unset, empty or relative, it gives way
// to .local/share below HOME.
const EnvironmentCase kEnvironments[] = {
    {"DataHomeSet", "/data/share", "/home/u", "/data/share"},
    {"DataHomeUnset", nullptr, "/home/u", "/home/u/.local/share"},
    {"DataHomeEmpty", "", "/home/u", "/home/u/.local/share"},
    {"DataHomeRelativeIsIgnored", "share", "/home/u", "/home/u/.local/share"},
};

class TrashEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(TrashEnvironment, GivesTheDataHome) {
    const EnvironmentCase& environmentCase = GetParam();
    // Both variables are saved before either is changed, and go back to their old values even when
    // a check fails.
    const SavedVariable dataHome("XDG_DATA_HOME");
    const SavedVariable home("HOME");
    // setenv takes no null value, and unset is a case of its own beside the empty string, so
    // nullptr leads to unsetenv.
    if (environmentCase.dataHome != nullptr) {
        setenv("XDG_DATA_HOME", environmentCase.dataHome, 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    setenv("HOME", environmentCase.home, 1);
    const TrashSettings settings = TrashSettings::FromEnvironment();
    EXPECT_EQ(settings.dataHome, environmentCase.expected);
    // The user comes from the process and not from a variable, so it is the same in each case.
    EXPECT_EQ(settings.user, geteuid());
}

INSTANTIATE_TEST_SUITE_P(Environments, TrashEnvironment, ::testing::ValuesIn(kEnvironments),
                         CaseName);

}  // namespace
}  // namespace tidrak
