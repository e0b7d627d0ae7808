/*
 * Checks string helpers that take names and paths apart and compare them without regard to ASCII
 * case. The first two tests walk a table and print the input on a mismatch, so one bad row does
 * not hide the rows after it.
 */
#include "velmora/file_extension.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct ExtensionCase {
    const char* name;
    const char* extension;
};

// The whole string is searched, slashes included, so "dir.d/file" gives "d/file". Without a dot
// the name comes back whole.
TEST(GetFileExtension, TakesTextAfterLastDot) {
    const ExtensionCase cases[] = {
        {"main.obj", "obj"},      {"a.b.PCH", "PCH"}, {"Unit1.~cp", "~cp"},
        {"obj", "obj"},           {"notes.", ""},     {"", ""},
        {".hidden", "hidden"},    {"x.objx", "objx"}, {"dir.d/file", "d/file"},
        {"archive.tar.gz", "gz"}, {"r.r$p", "r$p"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileExtension(c.name), c.extension) << "name: " << c.name;
    }
}

// A file directly under the root keeps the slash as its folder, and a path without a slash gives
// ".".
TEST(FolderOf, TakesThePathUpToTheLastSlash) {
    struct FolderCase {
        const char* path;
        const char* folder;
    };
    const FolderCase cases[] = {
        {"/tmp/proj/debug/a.obj", "/tmp/proj/debug"},
        {"/a.obj", "/"},
        {"a.obj", "."},
        {"work/dst", "work"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << "path: " << c.path;
    }
}

TEST(EqualsIgnoringAsciiCase, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsIgnoringAsciiCase("OBJ", "obj"));
    EXPECT_TRUE(EqualsIgnoringAsciiCase("~Cp", "~cP"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("obj", "objx"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));        // '[' is not 'Z' + 1 folded
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC9", "\xE9"));  // Latin-1 letters are not folded
}

TEST(LessIgnoringAsciiCase, OrdersAsTheListingDoes) {
    // By plain bytes 'B' (0x42) would come before 'a' (0x61); folding reverses that.
    EXPECT_TRUE(LessIgnoringAsciiCase("a.obj", "B.obj"));
    EXPECT_FALSE(LessIgnoringAsciiCase("B.obj", "a.obj"));
    EXPECT_TRUE(LessIgnoringAsciiCase("A", "a"));  // a total order: exact bytes break the tie
    EXPECT_FALSE(LessIgnoringAsciiCase("a", "A"));
    EXPECT_TRUE(LessIgnoringAsciiCase("ab", "abc"));
}

}  // namespace
}  // namespace velmora
