/*
 * Checks how the folder picker finds its roots, lists a directory and moves between directories.
 * Mount-table text goes through RemovableVolumes, and volume paths of that kind go with the home
 * into BrowseRoots, whose result a DirectoryBrowser shows below the subdirectories of the listed
 * directory. The browser tests work on a real temporary tree through LocalFileSystem: List must
 * succeed first, then entries are looked up by their shown text and entered by index. Expected
 * paths are made canonical, since the browser reports resolved paths.
 */
#include "tidrak/picker/directory_browser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tidrak/picker/browse_location.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using ::testing::ElementsAre;
using velmora::testing::RunningAsRoot;
using velmora::testing::TemporaryFolder;

// The shown texts in listing order, so that one comparison checks content and order together.
std::vector<std::string> Texts(const DirectoryBrowser& browser) {
    std::vector<std::string> texts;
    for (const auto& entry : browser.entries()) {
        texts.push_back(entry.text);
    }
    return texts;
}

// Enter takes an index, and indexes shift with each listing, so look the entry up again after
// every move. A missing text fails the test but still returns entries().size(), an index Enter
// refuses; code that subscripts entries() with it must check it first.
std::size_t IndexOf(const DirectoryBrowser& browser, const std::string& text) {
    const auto& entries = browser.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].text == text) {
            return i;
        }
    }
    ADD_FAILURE() << text << " is not listed";
    return entries.size();
}

std::string Canonical(const std::string& path) {
    return std::filesystem::canonical(path).string();
}

TEST(RemovableVolumes, TakesMountPointsWhereAutomountersPutThem) {
    const std::string table =
        "/dev/vda / ext4 rw 0 0\n"
        "/dev/sdb1 /media/ann/USB\\040STICK vfat rw 0 0\n"
        "/dev/sdc1 /media/CDROM iso9660 ro 0 0\n"
        "/dev/sdd1 /run/media/ann/backup ext4 rw 0 0\n"
        "/dev/sde1 /run/media/bob/private ext4 rw 0 0\n"  // another user's
        "tmpfs /media tmpfs rw 0 0\n"                     // the parents themselves
        "tmpfs /media/ann tmpfs rw 0 0\n"
        "/dev/sdf1 /mnt/data ext4 rw 0 0\n"  // not a desktop automount
        "/dev/sdg1 /media/ann/USB\\040STICK/inner ext4 rw 0 0\n"
        "/dev/sdb1 /media/ann/USB\\040STICK vfat rw 0 0\n"  // mounted twice
        "garbage\n"
        "\n";
    // The result is sorted by bytes, not kept in table order: "/media/CDROM" comes before
    // "/media/ann/..." because 'C' is less than 'a'. The escape \040 comes back as a space, the
    // stick mounted twice is listed once, and the mount inside the stick is left out for being too
    // deep.
    EXPECT_THAT(RemovableVolumes(table, "ann"),
                ElementsAre("/media/CDROM", "/media/ann/USB STICK", "/run/media/ann/backup"));
    // With no user name, /media/ann is no longer a user's parent folder but a volume directly
    // below /media, so its tmpfs mount counts. The mounts one level deeper, and those below
    // /run/media, drop out.
    EXPECT_THAT(RemovableVolumes(table, ""), ElementsAre("/media/CDROM", "/media/ann"));
}

TEST(BrowseRoots, WritesTheRootTheHomeAndEachVolume) {
    const auto roots = BrowseRoots("/home/ann", {"/media/ann/USB STICK"});
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0].label, "/");
    EXPECT_EQ(roots[1].label, "~");
    EXPECT_EQ(roots[1].directory, "/home/ann");
    EXPECT_EQ(roots[2].label, "USB STICK");
    // Without a home there is no "~" root; "/" alone remains.
    EXPECT_EQ(BrowseRoots("", {}).size(), 1u);
}

TEST(DirectoryBrowser, ListsParentVisibleSubdirectoriesAndRoots) {
    TemporaryFolder tree;
    tree.MakeFolder("proj/src");
    tree.MakeFolder("proj/Release");
    tree.MakeFolder("proj/debug");
    tree.MakeFolder("proj/.git");
    tree.Write("proj/main.cpp");
    tree.MakeSymlink("proj/linked", tree.Path("proj/src"));
    tree.MakeSymlink("proj/broken", tree.Path("proj/nowhere"));

    LocalFileSystem fileSystem;
    DirectoryBrowser browser(BrowseRoots("/home/ann", {"/media/ann/stick"}), fileSystem);
    // Given with a detour, listed as the full path.
    ASSERT_TRUE(browser.List(tree.Path("proj/src/../.")));
    EXPECT_EQ(browser.directory(), Canonical(tree.Path("proj")));
    // Names sort without regard to case: by bytes, "Release" would come before "debug". The link
    // to a folder is listed like a folder, while the broken link, the plain file and the hidden
    // .git are left out. Roots follow in the order BrowseRoots gave them, marked by dashes.
    EXPECT_THAT(Texts(browser), ElementsAre("[..]", "[debug]", "[linked]", "[Release]", "[src]",
                                            "[-/-]", "[-~-]", "[-stick-]"));
    EXPECT_EQ(browser.entries()[0].directory, Canonical(tree.root()));
    EXPECT_EQ(browser.entries()[4].directory, Canonical(tree.Path("proj")) + "/src");
    EXPECT_EQ(browser.entries()[7].directory, "/media/ann/stick");
}

TEST(DirectoryBrowser, TheRootHasNoParentEntry) {
    LocalFileSystem fileSystem;
    DirectoryBrowser browser(BrowseRoots("", {}), fileSystem);
    ASSERT_TRUE(browser.List("/"));
    EXPECT_EQ(browser.directory(), "/");
    EXPECT_NE(browser.entries().front().text, "[..]");
    EXPECT_EQ(browser.entries().back().text, "[-/-]");
    const auto tmp = IndexOf(browser, "[tmp]");
    // An assertion rather than an expectation, because the next line subscripts entries() and
    // IndexOf returns one past the end when nothing matches.
    ASSERT_LT(tmp, browser.entries().size());
    // Joining a name to "/" must not double the slash, as "//tmp" would.
    EXPECT_EQ(browser.entries()[tmp].directory, "/tmp");
}

TEST(DirectoryBrowser, EntersSubdirectoryParentAndRoot) {
    TemporaryFolder tree;
    tree.MakeFolder("proj/app");
    tree.MakeFolder("home");
    const std::string project = Canonical(tree.Path("proj"));

    LocalFileSystem fileSystem;
    DirectoryBrowser browser(BrowseRoots(tree.Path("home"), {}), fileSystem);
    ASSERT_TRUE(browser.List(project));

    // The steps build on each other: each starts where the one before ended, going from proj into
    // app, up twice to the tree's root, then to the home and to "/". Their order therefore
    // matters.
    struct Step {
        const char* entry;
        std::string directory;
    } const steps[] = {
        {"[app]", project + "/app"},
        {"[..]", project},
        {"[..]", Canonical(tree.root())},
        {"[-~-]", Canonical(tree.Path("home"))},
        {"[-/-]", "/"},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(browser.Enter(IndexOf(browser, step.entry))) << step.entry;
        EXPECT_EQ(browser.directory(), step.directory) << step.entry;
    }
}

TEST(DirectoryBrowser, AnEntryThatCannotBeEnteredChangesNothing) {
    TemporaryFolder tree;
    tree.MakeFolder("proj/gone");
    const std::string project = Canonical(tree.Path("proj"));

    LocalFileSystem fileSystem;
    DirectoryBrowser browser(BrowseRoots("", {"/media/not-mounted-here"}), fileSystem);
    ASSERT_TRUE(browser.List(project));
    // Removed after listing, so the browser still shows an entry whose directory no longer exists.
    std::filesystem::remove(tree.Path("proj/gone"));
    const auto before = Texts(browser);

    EXPECT_FALSE(browser.Enter(IndexOf(browser, "[gone]")));
    EXPECT_FALSE(browser.Enter(IndexOf(browser, "[-not-mounted-here-]")));
    // One past the last entry: an index out of range is refused like a directory that can't be
    // opened.
    EXPECT_FALSE(browser.Enter(before.size()));
    EXPECT_EQ(browser.directory(), project);
    EXPECT_EQ(Texts(browser), before);
}

TEST(DirectoryBrowser, AnUnreadableDirectoryIsNotEntered) {
    if (RunningAsRoot()) {
        GTEST_SKIP() << "root reads every directory";
    }
    TemporaryFolder tree;
    tree.MakeFolder("proj/locked");
    // Mode 0 denies reading the folder itself, but its parent can still be read, so "[locked]" is
    // listed and only entering it fails.
    tree.SetMode("proj/locked", 0);
    LocalFileSystem fileSystem;
    DirectoryBrowser browser(BrowseRoots("", {}), fileSystem);
    ASSERT_TRUE(browser.List(tree.Path("proj")));
    EXPECT_FALSE(browser.Enter(IndexOf(browser, "[locked]")));
    EXPECT_EQ(browser.directory(), Canonical(tree.Path("proj")));
}

TEST(DirectoryBrowser, FallsBackWhenTheStartCannotBeListed) {
    TemporaryFolder tree;
    tree.MakeFolder("home");
    tree.Write("file");
    LocalFileSystem fileSystem;
    DirectoryBrowser browser(BrowseRoots("", {}), fileSystem);

    struct Case {
        std::vector<std::string> candidates;
        std::string listed;
    } const cases[] = {
        {{tree.Path("missing"), tree.Path("home")}, Canonical(tree.Path("home"))},
        {{tree.Path("file"), ""}, "/"},
        {{}, "/"},
    };
    // One browser serves all the cases. The first candidate that can be listed wins, so a missing
    // path gives way to the home; when none can be, "/" is listed and the call still succeeds.
    for (const auto& c : cases) {
        EXPECT_TRUE(browser.ListFirstReadable(c.candidates));
        EXPECT_EQ(browser.directory(), c.listed);
    }
}

TEST(BrowseLocation, FirstOpeningIsHomeThenWhereTheLastListingLeft) {
    BrowseLocation location("/home/ann");
    location.Remember("/srv/earlier");  // a cleaning run before the picker was ever opened
    // What was remembered before the first opening doesn't count; from then on the latest
    // remembered directory does.
    EXPECT_EQ(location.StartOfNextOpening(), "/home/ann");
    location.Remember("/home/ann");
    location.Remember("/home/ann/src");
    EXPECT_EQ(location.StartOfNextOpening(), "/home/ann/src");
    location.Remember("/home/ann/src/app/release");
    EXPECT_EQ(location.StartOfNextOpening(), "/home/ann/src/app/release");
}

}  // namespace
}  // namespace tidrak
