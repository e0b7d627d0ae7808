// A folder's selected files a batch at a time: the order is the one listing's, across any number
// of batches, and the count pass bounds what the batches hand out.
#include "tidrak/fs/sorted_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "velmora/file_extension.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using velmora::testing::TemporaryFolder;

bool IsObject(std::string_view name) {
    return velmora::EqualsIgnoringAsciiCase(velmora::GetFileExtension(name), "obj");
}

// Every batch's names in turn, and the most bytes one batch took.
std::vector<std::string> AllBatches(SortedFileBatches& batches, std::size_t& largest) {
    std::vector<std::string> names;
    largest = 0;
    for (FileNames batch; batches.Next(batch);) {
        largest = std::max(largest, batch.footprint());
        for (std::size_t index = 0; index < batch.size(); ++index) {
            names.emplace_back(batch[index]);
        }
    }
    return names;
}

TEST(SortedFileBatches, HandsOutTheListingsOrderInBatches) {
    TemporaryFolder tree;
    std::vector<std::string> selected;
    for (const char* name : {"b.obj", "B.obj", "a.OBJ", "_x.obj", "Zed.obj", "z.obj", "obj",
                             "m.obj", "M1.obj", "~m.obj", "c.obj", "C.Obj", "0.obj"}) {
        tree.Write(name);
        selected.push_back(name);
    }
    for (const char* other : {"a.cpp", "z.h", "obj.txt"}) {
        tree.Write(other);
    }
    tree.MakeFolder("dir.obj");
    tree.MakeSymlink("link.obj", tree.Path("a.cpp"));
    std::sort(selected.begin(), selected.end(), velmora::LessIgnoringAsciiCase);
    const Folder folder = Folder::OpenNamed(tree.root());

    // Budgets from less than one name (one a batch) to all of them in one batch.
    for (const std::size_t batchBytes : {1, 12, 20, 30, 55, 100, 1000}) {
        SCOPED_TRACE(batchBytes);
        SortedFileBatches batches(folder, IsObject, batchBytes);
        EXPECT_EQ(batches.Count(), selected.size());
        std::size_t largest = 0;
        EXPECT_EQ(AllBatches(batches, largest), selected);
        EXPECT_LE(largest, std::max<std::size_t>(batchBytes, 11));  // "Zed.obj" and its end: 11
    }
}

// Files made while a run works never push it past its count; one deleted meanwhile is missing.
TEST(SortedFileBatches, TheCountBoundsWhatFollows) {
    TemporaryFolder tree;
    for (const char* name : {"a.obj", "b.obj", "c.obj", "d.obj", "e.obj"}) {
        tree.Write(name);
    }
    const Folder folder = Folder::OpenNamed(tree.root());
    SortedFileBatches batches(folder, IsObject, 18);  // two names of 5 bytes and 4 more each
    ASSERT_EQ(batches.Count(), 5u);
    FileNames batch;
    ASSERT_TRUE(batches.Next(batch));
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[1], "b.obj");
    tree.Write("f.obj");
    tree.Write("g.obj");
    ASSERT_EQ(folder.Unlink("d.obj"), 0);
    std::size_t largest = 0;
    EXPECT_EQ(AllBatches(batches, largest), (std::vector<std::string>{"c.obj", "e.obj", "f.obj"}));
}

}  // namespace
}  // namespace tidrak
