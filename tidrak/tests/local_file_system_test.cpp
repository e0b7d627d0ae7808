#include "tidrak/local_file_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "temporary_tree.h"

namespace tidrak {
namespace {

using ::testing::ElementsAre;
using testing::TemporaryTree;
using ::testing::UnorderedElementsAre;

TEST(LocalFileSystem, ListsRegularFilesOnlySortedIgnoringCase) {
    TemporaryTree tree;
    tree.Add("b.obj");
    tree.Add("A.obj");
    tree.Add(".hidden.obj");
    tree.Add("c.OBJ");
    tree.Add("sub/");
    tree.AddSymlink("link.obj", tree.Path("A.obj"));
    tree.AddSymlink("dangling.obj", tree.Path("missing"));
    tree.AddFifo("pipe.obj");

    LocalFileSystem fileSystem;
    EXPECT_THAT(fileSystem.ListFiles(tree.root()),
                ElementsAre(".hidden.obj", "A.obj", "b.obj", "c.OBJ"));
    EXPECT_EQ(fileSystem.LastListedDirectory(), tree.root());
}

TEST(LocalFileSystem, UnreadableDirectoryListsNothingAndIsNotRemembered) {
    TemporaryTree tree;
    LocalFileSystem fileSystem;
    EXPECT_TRUE(fileSystem.ListFiles(tree.Path("missing")).empty());
    EXPECT_TRUE(fileSystem.ListFiles("").empty());
    EXPECT_EQ(fileSystem.LastListedDirectory(), "");
}

TEST(LocalFileSystem, ListsSubdirectoriesAndLinksToThem) {
    TemporaryTree tree;
    tree.Add("Debug/");
    tree.Add(".git/");
    tree.Add("file.obj");
    tree.AddSymlink("release", tree.Path("Debug"));
    tree.AddSymlink("broken", tree.Path("nowhere"));

    EXPECT_THAT(LocalFileSystem().ListSubdirectories(tree.root()),
                UnorderedElementsAre("Debug", ".git", "release"));
}

TEST(LocalFileSystem, RefusesReadOnlyFilesEvenForRoot) {
    TemporaryTree tree;
    tree.Add("locked.obj");
    tree.SetMode("locked.obj", 0444);
    tree.Add("open.obj");

    LocalFileSystem fileSystem;
    EXPECT_FALSE(fileSystem.RemoveFile(tree.Path("locked.obj")));
    EXPECT_TRUE(tree.Exists("locked.obj"));
    EXPECT_TRUE(fileSystem.RemoveFile(tree.Path("open.obj")));
    EXPECT_FALSE(tree.Exists("open.obj"));
    EXPECT_FALSE(fileSystem.RemoveFile(tree.Path("open.obj")));
}

TEST(LocalFileSystem, NeverRemovesLinksOrFifos) {
    TemporaryTree tree;
    tree.Add("target.obj");
    tree.AddSymlink("link.obj", tree.Path("target.obj"));
    tree.AddFifo("pipe.obj");

    LocalFileSystem fileSystem;
    EXPECT_FALSE(fileSystem.RemoveFile(tree.Path("link.obj")));
    EXPECT_FALSE(fileSystem.RemoveFile(tree.Path("pipe.obj")));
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
