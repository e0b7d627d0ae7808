// Mount points told by their mount ID, on real mounts made in a mount namespace of the test's
// own (root only; skipped elsewhere): a tmpfs, and a bind mount of the same file system, which
// the device number alone cannot tell from an ordinary folder.
#include "tidrak/fs/mount_point.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "tidrak/fs/folder.h"
#include "velmora/testing/named_cases.h"
#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using velmora::testing::CaseName;
using velmora::testing::PrintTo;

using velmora::testing::TemporaryFolder;

enum class Mounted { Nothing, Tmpfs, BindOfSameFileSystem };

struct MountCase {
    const char* name;
    Mounted mounted;
    MountKey key;
    bool mountPoint;
};

// clang-format off
const MountCase kMountCases[] = {
    {"PlainFolder", Mounted::Nothing, MountKey::MountIdWhereGiven, false},
    {"PlainFolderByDevice", Mounted::Nothing, MountKey::DeviceOnly, false},
    {"Tmpfs", Mounted::Tmpfs, MountKey::MountIdWhereGiven, true},
    {"TmpfsByDevice", Mounted::Tmpfs, MountKey::DeviceOnly, true},
    {"BindMount", Mounted::BindOfSameFileSystem, MountKey::MountIdWhereGiven, true},
    // Without mount IDs a bind mount of the same file system looks like its folder.
    {"BindMountByDevice", Mounted::BindOfSameFileSystem, MountKey::DeviceOnly, false},
};
// clang-format on

class MountPointTest : public ::testing::TestWithParam<MountCase> {};

// Mounts what the case names on `tree/parent/child` and says why not where it cannot.
std::string MountFor(const MountCase& mountCase, const TemporaryFolder& tree,
                     std::unique_ptr<velmora::testing::SmallFileSystem>& tmpfs,
                     std::unique_ptr<velmora::testing::BindMount>& bind) {
    const std::string target = tree.Path("parent/child");
    switch (mountCase.mounted) {
        case Mounted::Nothing:
            return {};
        case Mounted::Tmpfs:
            tmpfs = std::make_unique<velmora::testing::SmallFileSystem>(target, 1 << 16);
            return tmpfs->mounted() ? "" : "no tmpfs can be mounted here (needs root)";
        case Mounted::BindOfSameFileSystem:
            bind = std::make_unique<velmora::testing::BindMount>(tree.Path("source"), target);
            return bind->mounted() ? "" : "no bind mount can be made here (needs root)";
    }
    return "unknown case";
}

TEST_P(MountPointTest, ToldByTheMountItLiesOn) {
    const MountCase& mountCase = GetParam();
    TemporaryFolder tree;
    tree.MakeFolder("parent/child");
    tree.Write("source/inside", "x");
    tree.MakeSymlink("parent/link", tree.Path("parent/child"));
    std::unique_ptr<velmora::testing::SmallFileSystem> tmpfs;
    std::unique_ptr<velmora::testing::BindMount> bind;
    const std::string skip = MountFor(mountCase, tree, tmpfs, bind);
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    const Folder parent = Folder::OpenNamed(tree.Path("parent"));
    ASSERT_TRUE(parent.isOpen());
    if (mountCase.key == MountKey::MountIdWhereGiven && !MountOf(parent).identity.hasMountId) {
        GTEST_SKIP() << "this kernel gives no mount ID";
    }

    const auto byName = IsMountPoint(parent, "child", mountCase.key);
    ASSERT_TRUE(byName) << std::strerror(byName.error);
    EXPECT_EQ(byName.mountPoint, mountCase.mountPoint);

    const Folder child = parent.OpenChild("child");
    ASSERT_TRUE(child.isOpen());
    const auto opened = IsMountPoint(parent, child, mountCase.key);
    ASSERT_TRUE(opened) << std::strerror(opened.error);
    EXPECT_EQ(opened.mountPoint, mountCase.mountPoint);

    // The link beside it is examined itself, on the parent's mount, never followed.
    const auto link = IsMountPoint(parent, "link", mountCase.key);
    ASSERT_TRUE(link) << std::strerror(link.error);
    EXPECT_FALSE(link.mountPoint);
}

INSTANTIATE_TEST_SUITE_P(Mounts, MountPointTest, ::testing::ValuesIn(kMountCases), CaseName);

TEST(MountPoint, AMissingEntryCannotTell) {
    TemporaryFolder tree;
    tree.MakeFolder("parent");
    const Folder parent = Folder::OpenNamed(tree.Path("parent"));
    const auto missing = IsMountPoint(parent, "gone");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_FALSE(missing.mountPoint);
}

TEST(MountPoint, AFolderMovedAfterItWasOpenedIsStillAskedAbout) {
    TemporaryFolder tree;
    tree.MakeFolder("parent/child");
    tree.MakeFolder("mnt");
    velmora::testing::SmallFileSystem tmpfs(tree.Path("mnt"), 1 << 16);
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    }
    const Folder parent = Folder::OpenNamed(tree.Path("parent"));
    const Folder child = parent.OpenChild("child");
    ASSERT_TRUE(child.isOpen());
    // The name now leads onto the tmpfs, through a link; the opened folder is still the plain
    // one, and so is what the link itself is on.
    std::filesystem::rename(tree.Path("parent/child"), tree.Path("parent/moved"));
    std::filesystem::create_directory_symlink(tree.Path("mnt"), tree.Path("parent/child"));

    const auto opened = IsMountPoint(parent, child);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened.mountPoint);
    EXPECT_TRUE(SameMount(MountOfPath(tree.Path("parent/child")).identity,
                          MountOfPath(tree.Path("mnt")).identity));
}

}  // namespace
}  // namespace tidrak
