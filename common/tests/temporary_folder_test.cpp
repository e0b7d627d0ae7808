// The fixture the tools' tests stand on: a leftover or a changed file outside the folder would
// spoil other tests and the user's temporary directory.
#include "velmora/testing/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmora::testing {
namespace {

using ::testing::ElementsAre;

TEST(TemporaryFolder, RemovesLockedEntriesButNotWhatALinkLeadsTo) {
    TemporaryFolder outside;
    const auto target = outside.Write("target", "kept");
    outside.SetMode("target", 0444);
    std::string root;
    {
        TemporaryFolder folder;
        root = folder.root();
        folder.Write("locked/deep/file", "x");
        // The modes go from the inside out, because once a folder has mode 0 an ordinary user
        // can't reach the entries below it to change theirs. Removal meets the same barrier from
        // the top and must regain access to each folder before emptying it.
        folder.SetMode("locked/deep/file", 0);
        folder.SetMode("locked/deep", 0);
        folder.SetMode("locked", 0);
        folder.MakeSymlink("link", target);
        folder.MakeFifo("pipe");
    }
    EXPECT_FALSE(Exists(root));
    EXPECT_EQ(ReadFile(target), "kept");
    // chmod follows symbolic links, so a cleanup that changed modes through the link would show
    // here even with the content intact.
    EXPECT_EQ(ModeOf(target), 0444u);
}

TEST(TemporaryFolder, WritesExactBytesAndTellsLinksFromTargets) {
    TemporaryFolder folder;
    // The length is explicit because a string built from the bare literal would end at the NUL
    // after its first byte.
    const std::string bytes("a\0\r\n\xff", 5);
    const auto path = folder.Write("sub/folder/data", bytes);
    const std::uint8_t raw[] = {0, 1, 0xfe};
    folder.Write("raw", raw);
    folder.MakeSymlink("dangling", folder.Path("nowhere"));
    folder.MakeFolder("empty");

    EXPECT_EQ(path, folder.Path("sub/folder/data"));
    EXPECT_EQ(ReadFile(path), bytes);
    EXPECT_EQ(ReadFile(folder.Path("raw")), std::string("\0\1\xfe", 3));
    // The link itself counts as an entry, though its target doesn't exist.
    EXPECT_TRUE(folder.Exists("dangling"));
    EXPECT_FALSE(folder.Exists("nowhere"));
    EXPECT_THAT(folder.Names(), ElementsAre("dangling", "empty", "raw", "sub"));
    EXPECT_THAT(folder.Names("sub"), ElementsAre("folder"));
    EXPECT_THROW(ReadFile(folder.Path("nowhere")), std::runtime_error);
    // WriteFile creates no parent folders, unlike folder.Write, which made sub/folder above.
    EXPECT_THROW(WriteFile(folder.Path("missing/file"), "x"), std::runtime_error);
}

}  // namespace
}  // namespace velmora::testing
