// The walk's folders and the picker's view of the file system, on real trees.
#include "tidrak/picker/local_file_system.h"
#include "tidrak/fs/paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "fake_trash.h"
#include "tidrak/fs/disposal.h"
#include "tidrak/fs/folder.h"
#include "tidrak/project/project_files.h"
#include "velmora/file_extension.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using ::testing::ElementsAre;
using testing::FakeTrash;
using ::testing::UnorderedElementsAre;
using velmora::testing::TemporaryFolder;

// Every regular file of a scanned folder, as a run reads them: counted, then batch by batch.
std::vector<std::string> Listed(CleanerFolder& folder) {
    const FileSelector every = [](std::string_view) { return true; };
    std::vector<std::string> names;
    folder.CountSelected(every);
    // The same batch object is filled again on each turn, so the names are copied into strings of
    // their own before the next call. The loop ends when NextSelected returns false, which leaves
    // the result empty for a folder without files.
    for (FileNames batch; folder.NextSelected(every, batch);) {
        for (std::size_t index = 0; index < batch.size(); ++index) {
            names.emplace_back(batch[index]);
        }
    }
    return names;
}

// Both links and the pipe have names ending in .obj, so the name cannot be what leaves them out.
// The link to A.obj is omitted too, although its target is a regular file.
TEST(Folder, ListsRegularFilesOnlySortedIgnoringCase) {
    TemporaryFolder tree;
    tree.Write("b.obj");
    tree.Write("A.obj");
    tree.Write(".hidden.obj");
    tree.Write("c.OBJ");
    tree.MakeFolder("sub");
    tree.MakeSymlink("link.obj", tree.Path("A.obj"));
    tree.MakeSymlink("dangling.obj", tree.Path("missing"));
    tree.MakeFifo("pipe.obj");

    FakeTrash trash;
    ProjectFiles files({}, trash);
    EXPECT_THAT(Listed(*files.ListFiles(tree.root(), "")),
                ElementsAre(".hidden.obj", "A.obj", "b.obj", "c.OBJ"));
    EXPECT_EQ(files.LastListedDirectory(), tree.root());
}

// The listing sorts by lowered copies of the names; the order is the shared one.
TEST(Folder, ListsInTheOrderThatIgnoresAsciiCase) {
    // The names are picked where orders differ. In ASCII, "_" and "[" lie between "Z" and "a":
    // with lowered letters "a_b" comes before "ab", with raised ones after it. Names such as "ab",
    // "aB" and "AB" need a file system that tells case apart, and the bytes above 127 are not
    // ASCII letters.
    std::vector<std::string> names = {
        "a_b", "A_b", "aB", "ab",   "AB", "_x", "Zed", "[x", "a", "A", "\xc3\xa9t\xc3\xa9.obj",
        "~1",  "Z~",  "z_", "0.obj"};
    TemporaryFolder tree;
    for (const auto& name : names) {
        tree.Write(name);
    }
    // std::sort keeps no order among equal elements, so the exact comparison below relies on the
    // shared order telling apart names that differ only in case.
    std::sort(names.begin(), names.end(), velmora::LessIgnoringAsciiCase);

    EXPECT_EQ(Folder::OpenNamed(tree.root()).ListFiles(), names);
}

// Each call hands back the errno it failed with, not through errno.
TEST(Folder, ExamineAndUnlinkReturnTheirError) {
    TemporaryFolder tree;
    tree.Write("file.obj", "12345");
    const Folder folder = Folder::OpenNamed(tree.root());
    struct Case {
        const char* name;
        int error;
    };
    // The third name goes through a regular file as if it were a folder, which gives ENOTDIR and
    // not ENOENT.
    const Case cases[] = {{"file.obj", 0}, {"missing.obj", ENOENT}, {"file.obj/below", ENOTDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        const StatusRead examined = folder.Examine(c.name);
        EXPECT_EQ(static_cast<bool>(examined), c.error == 0);
        EXPECT_EQ(examined.error, c.error);
        // The status may be read only when the call succeeded; the size 5 is the length of
        // "12345".
        if (examined) {
            EXPECT_EQ(examined->st_size, 5);
        }
    }
    // A default-made Folder has nothing open, so its status fails with EBADF.
    EXPECT_EQ(Folder().Status().error, EBADF);
    EXPECT_TRUE(folder.Status());
    EXPECT_EQ(folder.Unlink("missing.obj"), ENOENT);
    EXPECT_EQ(folder.Unlink("file.obj"), 0);
    EXPECT_EQ(folder.Examine("file.obj").error, ENOENT);
}

TEST(ProjectFiles, UnreadableDirectoryListsNothingAndIsNotRemembered) {
    TemporaryFolder tree;
    FakeTrash trash;
    ProjectFiles files({}, trash);
    // ListFiles returns an object that can be used even when the folder cannot be opened, or when
    // its path is empty; it simply lists nothing.
    EXPECT_TRUE(Listed(*files.ListFiles(tree.Path("missing"), "")).empty());
    EXPECT_TRUE(Listed(*files.ListFiles("", "")).empty());
    EXPECT_EQ(files.LastListedDirectory(), "");
}

// The link to Debug is the difference: the cleaner's walk does not list it and the picker does.
// The broken link and the plain file appear in neither list.
TEST(LocalFileSystem, CleanerSubdirectoriesLeaveLinksOutThePickersKeepThem) {
    TemporaryFolder tree;
    tree.MakeFolder("Debug");
    tree.MakeFolder(".git");
    tree.Write("file.obj");
    tree.MakeSymlink("release", tree.Path("Debug"));
    tree.MakeSymlink("broken", tree.Path("nowhere"));

    EXPECT_THAT(Folder::OpenNamed(tree.root()).ListSubdirectories().value(),
                UnorderedElementsAre("Debug", ".git"));
    EXPECT_THAT(LocalFileSystem().ReadSubdirectories(tree.root()).value(),
                UnorderedElementsAre("Debug", ".git", "release"));
}

// Deletes the file `name` of the tree's root as a real run does.
Removal Delete(const TemporaryFolder& tree, const std::string& name) {
    // The folder is opened anew for each call, and only the removal outcome is returned; a test
    // that needs the error has to use FileDisposer directly.
    FakeTrash trash;
    const Folder folder = Folder::OpenNamed(tree.root());
    return FileDisposer(Disposal::Delete, false, trash, folder, tree.root()).Dispose(name).removal;
}

// Unlinking needs write permission on the folder, not on the file, so the system alone would let a
// 0444 file go. The refusal has to come from looking at the mode.
TEST(FileDisposer, RefusesReadOnlyFilesEvenForRoot) {
    TemporaryFolder tree;
    tree.Write("locked.obj");
    tree.SetMode("locked.obj", 0444);
    tree.Write("open.obj");

    EXPECT_EQ(Delete(tree, "locked.obj"), Removal::Refused);
    EXPECT_TRUE(tree.Exists("locked.obj"));
    EXPECT_EQ(Delete(tree, "open.obj"), Removal::Removed);
    EXPECT_FALSE(tree.Exists("open.obj"));
    // The file went in the step before, and deleting it again is reported as Vanished, apart from
    // Refused. The loop below checks that both ways of disposal also give ENOENT.
    EXPECT_EQ(Delete(tree, "open.obj"), Removal::Vanished);
    FakeTrash trash;
    const Folder folder = Folder::OpenNamed(tree.root());
    for (const Disposal disposal : {Disposal::Delete, Disposal::Trash}) {
        EXPECT_EQ(
            FileDisposer(disposal, false, trash, folder, tree.root()).Dispose("open.obj").error,
            ENOENT);
    }
}

TEST(FileDisposer, NeverRemovesLinksOrFifos) {
    TemporaryFolder tree;
    tree.Write("target.obj");
    tree.MakeSymlink("link.obj", tree.Path("target.obj"));
    tree.MakeFifo("pipe.obj");

    EXPECT_EQ(Delete(tree, "link.obj"), Removal::Refused);
    EXPECT_EQ(Delete(tree, "pipe.obj"), Removal::Refused);
    EXPECT_TRUE(tree.Exists("link.obj"));
    EXPECT_TRUE(tree.Exists("pipe.obj"));
    // The target must survive as well, which shows that the link was not followed.
    EXPECT_TRUE(tree.Exists("target.obj"));
}

// The text is joined and not normalised: "../x" keeps its dots and "proj/" its slash. Empty text
// stays empty instead of becoming the current directory, absolute text ignores it, and a current
// directory of "/" adds no second slash.
TEST(ResolveProjectDirectory, TakesRelativeTextAgainstTheCurrentDirectory) {
    struct Case {
        const char* typed;
        const char* current;
        const char* resolved;
    } const cases[] = {
        {"", "/home/u", ""},
        {"/abs/proj", "/home/u", "/abs/proj"},
        {"proj", "/home/u", "/home/u/proj"},
        {"proj/", "/home/u", "/home/u/proj/"},
        {"../x", "/home/u", "/home/u/../x"},
        {"proj", "/", "/proj"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveProjectDirectory(c.typed, c.current), c.resolved) << c.typed;
    }
}

}  // namespace
}  // namespace tidrak
