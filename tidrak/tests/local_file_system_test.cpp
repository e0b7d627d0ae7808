#include "tidrak/local_file_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using velmora::testing::TemporaryFolder;

TEST(LocalFileSystem, ListsRegularFilesOnlySortedIgnoringCase) {
    TemporaryFolder tree;
    tree.Write("b.obj");
    tree.Write("A.obj");
    tree.Write(".hidden.obj");
    tree.Write("c.OBJ");
    tree.MakeFolder("sub");
    tree.MakeSymlink("link.obj", tree.Path("A.obj"));
    tree.MakeSymlink("dangling.obj", tree.Path("missing"));
    tree.MakeFifo("pipe.obj");

    LocalFileSystem fileSystem;
    EXPECT_THAT(fileSystem.ListFiles(tree.root()),
                ElementsAre(".hidden.obj", "A.obj", "b.obj", "c.OBJ"));
    EXPECT_EQ(fileSystem.LastListedDirectory(), tree.root());
}

TEST(LocalFileSystem, UnreadableDirectoryListsNothingAndIsNotRemembered) {
    TemporaryFolder tree;
    LocalFileSystem fileSystem;
    EXPECT_TRUE(fileSystem.ListFiles(tree.Path("missing")).empty());
    EXPECT_TRUE(fileSystem.ListFiles("").empty());
    EXPECT_EQ(fileSystem.LastListedDirectory(), "");
}

TEST(LocalFileSystem, CleanerSubdirectoriesLeaveLinksOutThePickersKeepThem) {
    TemporaryFolder tree;
    tree.MakeFolder("Debug");
    tree.MakeFolder(".git");
    tree.Write("file.obj");
    tree.MakeSymlink("release", tree.Path("Debug"));
    tree.MakeSymlink("broken", tree.Path("nowhere"));

    EXPECT_THAT(LocalFileSystem().ListSubdirectories(tree.root()),
                UnorderedElementsAre("Debug", ".git"));
    EXPECT_THAT(LocalFileSystem().ReadSubdirectories(tree.root()).value(),
                UnorderedElementsAre("Debug", ".git", "release"));
}

TEST(LocalFileSystem, RefusesReadOnlyFilesEvenForRoot) {
    TemporaryFolder tree;
    tree.Write("locked.obj");
    tree.SetMode("locked.obj", 0444);
    tree.Write("open.obj");

    LocalFileSystem fileSystem;
    EXPECT_EQ(fileSystem.RemoveFile(tree.Path("locked.obj")), Removal::Refused);
    EXPECT_TRUE(tree.Exists("locked.obj"));
    EXPECT_EQ(fileSystem.RemoveFile(tree.Path("open.obj")), Removal::Removed);
    EXPECT_FALSE(tree.Exists("open.obj"));
    EXPECT_EQ(fileSystem.RemoveFile(tree.Path("open.obj")), Removal::Vanished);
}

TEST(LocalFileSystem, NeverRemovesLinksOrFifos) {
    TemporaryFolder tree;
    tree.Write("target.obj");
    tree.MakeSymlink("link.obj", tree.Path("target.obj"));
    tree.MakeFifo("pipe.obj");

    LocalFileSystem fileSystem;
    EXPECT_EQ(fileSystem.RemoveFile(tree.Path("link.obj")), Removal::Refused);
    EXPECT_EQ(fileSystem.RemoveFile(tree.Path("pipe.obj")), Removal::Refused);
    EXPECT_TRUE(tree.Exists("link.obj"));
    EXPECT_TRUE(tree.Exists("pipe.obj"));
    EXPECT_TRUE(tree.Exists("target.obj"));
}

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
