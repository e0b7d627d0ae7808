/*
 * Checks how files are deleted or trashed, how the outcomes add up, and how the totals are worded.
 * A FileDisposer bound to one opened folder takes file names and returns an outcome for each; a
 * Tally counts these into the figures that FormatSummary puts into words. The disposer tests use
 * real files in a temporary folder, a fake trash that records what it is asked and what it takes,
 * and du as an independent measure of disk space. Dry runs must report what a real run would, yet
 * leave every file in place.
 */
#include "tidrak/fs/disposal.h"

#include <gtest/gtest.h>

#include <optional>

#include "disk_usage.h"
#include "fake_trash.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using testing::FakeTrash;
// Short names keep the expected result lists below on one line.
constexpr Removal kRemoved = Removal::Removed;
constexpr Removal kRefused = Removal::Refused;
constexpr Removal kVanished = Removal::Vanished;
using velmora::testing::TemporaryFolder;

TEST(ByteSize, BinaryUnitsWithOneDecimal) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // The values sit on the edges of rounding and of units. 1075 / 1024 is 1.0498 and shows 1.0,
    // while 1076 / 1024 is 1.0508 and shows 1.1. 1048575 bytes would round to 1024.0 KiB, so the
    // figure moves up to 1.0 MiB.
    const Case cases[] = {
        {0, "0 B"},
        {1, "1 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1075, "1.0 KiB"},
        {1076, "1.1 KiB"},
        {1280, "1.3 KiB"},  // 1.25: halves go up
        {1536, "1.5 KiB"},
        {1048575, "1.0 MiB"},  // 1023.999 KiB
        {1572864, "1.5 MiB"},
        {10 * 1048576 + 104858, "10.1 MiB"},
        {1073741823, "1.0 GiB"},
        {1099511627776, "1.0 TiB"},
        {std::uint64_t{1} << 50, "1.0 PiB"},
        {std::uint64_t{1} << 60, "1.0 EiB"},
        {~std::uint64_t{0}, "16.0 EiB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
    }
}

// Sparse files can sum past 2^64 bytes: the total stays at the largest count and says so.
TEST(ByteTotal, SaturatesPastTwoToTheSixtyFour) {
    constexpr std::uint64_t kLargest = ~std::uint64_t{0};
    struct Case {
        std::vector<std::uint64_t> sizes;
        std::uint64_t bytes;
        bool past;
        const char* shown;
    };
    // Reaching the largest count exactly is not yet past it: (2^64 - 2) + 1 still fits. In the
    // last case 2^63 + 2^63 would wrap to 0 and the 5 would then give a small, believable total;
    // instead the count stays at the top and the flag stays set.
    const Case cases[] = {
        {{}, 0, false, "0 B (0 bytes)"},
        {{1, 1023}, 1024, false, "1.0 KiB (1024 bytes)"},
        {{kLargest - 1, 1}, kLargest, false, "16.0 EiB (18446744073709551615 bytes)"},
        {{kLargest, 1}, kLargest, true, "more than 16 EiB (more than 18446744073709551615 bytes)"},
        {{std::uint64_t{1} << 63, std::uint64_t{1} << 63, 5},
         kLargest,
         true,
         "more than 16 EiB (more than 18446744073709551615 bytes)"},
    };
    for (const auto& c : cases) {
        ByteTotal total;
        SharedByteTotal shared;
        for (const auto size : c.sizes) {
            total.Add(size);
            shared.Add(size);
        }
        EXPECT_EQ(total.bytes(), c.bytes) << c.shown;
        EXPECT_EQ(total.past(), c.past) << c.shown;
        // The shared total must saturate just as the plain one does when given the same sizes.
        EXPECT_EQ(shared.Load(), total) << c.shown;
        EXPECT_EQ(SizeAndBytes(total), c.shown);
        ByteTotal sum;
        sum.Add(total);
        sum.Add(total);
        // Adding a total to another carries its flag over. Otherwise doubling goes past the end
        // only above kLargest / 2, which is 2^63 - 1: twice that is 2^64 - 2 and still fits.
        EXPECT_EQ(sum.past(), c.past || c.bytes > kLargest / 2) << c.shown;
    }
}

TEST(Summary, SaysWhatWasOrWouldBeDoneTheHumanFigureFirst) {
    struct Case {
        std::optional<std::uint64_t> projects;  // a tree's cleaning counts the projects cleaned
        TallyFigures tally;
        Disposal disposal;
        bool dryRun;
        const char* line;
    };
    // The tally's figures are files, size in bytes, bytes on disk and failures. The line shows the
    // disk figure and not the size: 1500000 against 1572864 in the first case, which reads 1.5
    // MiB. Each count picks its own singular or plural, and zero takes the plural. Trashed files
    // are never called freed.
    const Case cases[] = {
        {{},
         {3, 1500000, 1572864, 1},
         Disposal::Delete,
         false,
         "3 files deleted, 1.5 MiB freed (1572864 bytes), 1 file could not be deleted"},
        {{},
         {1, 1, 1, 0},
         Disposal::Delete,
         false,
         "1 file deleted, 1 B freed (1 byte), 0 files could not be deleted"},
        {{},
         {1, 1000, 1572864, 0},
         Disposal::Delete,
         true,
         "1 file would be deleted, 1.5 MiB would be freed (1572864 bytes), 0 files could not be "
         "deleted"},
        {{},
         {0, 0, 0, 2},
         Disposal::Delete,
         true,
         "0 files would be deleted, 0 B would be freed (0 bytes), 2 files could not be deleted"},
        {{},
         {3, 12, 1572864, 0},
         Disposal::Trash,
         false,
         "3 files moved to the trash, 1.5 MiB (1572864 bytes), 0 files could not be moved to the "
         "trash"},
        {{},
         {2, 2, 2048, 1},
         Disposal::Trash,
         true,
         "2 files would be moved to the trash, 2.0 KiB (2048 bytes), 1 file could not be moved to "
         "the trash"},
        {3,
         {40, 2000000000, 2254857830, 0},
         Disposal::Delete,
         false,
         "3 projects cleaned, 2.1 GiB freed (2254857830 bytes), 0 files could not be deleted"},
        {1,
         {5, 7, 49, 0},
         Disposal::Delete,
         true,
         "1 project would be cleaned, 49 B would be freed (49 bytes), 0 files could not be "
         "deleted"},
        {4,
         {9, 4000, 4273, 2},
         Disposal::Trash,
         false,
         "4 projects cleaned, 4.2 KiB moved to the trash (4273 bytes), 2 files could not be moved "
         "to the trash"},
    };
    for (const auto& c : cases) {
        // With a project count, that number opens the line in place of the file count, but
        // failures are still counted in files.
        const auto line = c.projects ? FormatSummary(*c.projects, c.tally, c.disposal, c.dryRun)
                                     : FormatSummary(c.tally, c.disposal, c.dryRun);
        EXPECT_EQ(line, c.line);
    }
}

// Results and reasons run parallel to the paths given, one of each per path, so tests can compare
// them by position.
struct DisposalRun {
    TallyFigures tally;
    std::vector<Removal> results;
    std::vector<std::string> reasons;
};

// The files of one folder, given by their paths.
DisposalRun DisposeAll(FileDisposer& disposer, const std::vector<std::string>& paths) {
    DisposalRun run;
    Tally tally;
    // Kept for the whole run, not made anew for each file, so the tally can recognise further
    // names of a file it has already met.
    HardLinks links;
    for (const auto& path : paths) {
        // The disposer works inside its opened folder and takes the bare name, so everything up to
        // the last slash is cut off.
        const FileOutcome outcome = disposer.Dispose(path.substr(path.rfind('/') + 1));
        run.results.push_back(outcome.removal);
        run.reasons.push_back(outcome.reason);
        tally.Count(outcome, links);
    }
    run.tally = tally.Figures();
    return run;
}

TEST(FileDisposer, DeletesAndCountsTheSizesAndDiskSpace) {
    TemporaryFolder folder;
    const auto a = folder.Write("a.obj", std::string(1000, 'a'));
    const auto b = folder.Write("b.obj", std::string(600, 'b'));
    // Measured before the run, because a.obj and b.obj are gone afterwards. Only the two files
    // expected to be removed are measured.
    const auto disk = testing::DiskUsage({a, b});
    const auto locked = folder.Write("locked.obj", "locked");
    // Unlinking needs write permission on the folder and not on the file, so the system would let
    // this file go; the refusal comes from the disposer's own check.
    folder.SetMode("locked.obj", 0444);  // refused by its mode bits, root included
    const auto link = folder.MakeSymlink("link.obj", a);
    FakeTrash trash;
    const Folder opened = Folder::OpenNamed(folder.root());
    FileDisposer disposer(Disposal::Delete, false, trash, opened, folder.root());

    // b.obj comes after two refusals, which shows that a refused file does not stop the rest.
    const auto run = DisposeAll(disposer, {a, locked, link, b});

    EXPECT_EQ(run.results, (std::vector<Removal>{kRemoved, kRefused, kRefused, kRemoved}));
    EXPECT_EQ(run.tally.files, 2u);
    // 1000 + 600 bytes of content. The next figure is the space on disk, which is counted in
    // blocks and so usually differs.
    EXPECT_EQ(run.tally.bytes.bytes(), 1600u);
    EXPECT_EQ(run.tally.diskBytes.bytes(), disk);
    EXPECT_EQ(run.tally.failed, 2u);
    EXPECT_FALSE(folder.Exists("a.obj"));
    EXPECT_FALSE(folder.Exists("b.obj"));
    EXPECT_TRUE(folder.Exists("locked.obj"));
    // The link itself must stay. Its target a.obj was removed earlier in the run, so it now points
    // nowhere.
    EXPECT_TRUE(folder.Exists("link.obj"));
    EXPECT_TRUE(trash.asked.empty());
}

TEST(FileDisposer, DryRunCountsTheSameAndKeepsEverything) {
    TemporaryFolder folder;
    const auto a = folder.Write("a.obj", std::string(1000, 'a'));
    const auto locked = folder.Write("locked.obj", "locked");
    folder.SetMode("locked.obj", 0444);
    const auto disk = testing::DiskUsage({a});
    FakeTrash trash;
    const Folder opened = Folder::OpenNamed(folder.root());
    // The flag after the disposal turns on the dry run; the outcomes below must match those of a
    // real deletion.
    FileDisposer disposer(Disposal::Delete, true, trash, opened, folder.root());

    const auto run = DisposeAll(disposer, {a, locked, folder.Path("missing.obj")});

    // A file that is gone already is neither done nor failed.
    EXPECT_EQ(run.results, (std::vector<Removal>{kRemoved, kRefused, kVanished}));
    EXPECT_EQ(run.tally.files, 1u);
    EXPECT_EQ(run.tally.bytes.bytes(), 1000u);
    EXPECT_EQ(run.tally.diskBytes.bytes(), disk);
    // Only locked.obj: the missing file raises neither count.
    EXPECT_EQ(run.tally.failed, 1u);
    EXPECT_TRUE(folder.Exists("a.obj"));
    EXPECT_TRUE(folder.Exists("locked.obj"));
}

TEST(FileDisposer, TrashRefusalKeepsTheFileAndSaysWhy) {
    TemporaryFolder folder;
    const auto taken = folder.Write("taken.obj", "12345");
    const auto refused = folder.Write("refused.obj", "1234567");
    const auto locked = folder.Write("locked.obj", "locked");
    folder.SetMode("locked.obj", 0444);
    // The fake trash refuses the paths it is given here and takes any other.
    FakeTrash trash({refused});
    const Folder opened = Folder::OpenNamed(folder.root());
    FileDisposer disposer(Disposal::Trash, false, trash, opened, folder.root());

    const auto run = DisposeAll(disposer, {taken, refused, locked});

    EXPECT_EQ(run.results, (std::vector<Removal>{kRemoved, kRefused, kRefused}));
    // The reason is the trash's own, passed on unchanged. It stays empty for a file that was taken
    // and for locked.obj, which was refused before the trash was asked.
    EXPECT_EQ(run.reasons, (std::vector<std::string>{"", "no trash here", ""}));
    EXPECT_EQ(run.tally.files, 1u);
    EXPECT_EQ(run.tally.bytes.bytes(), 5u);
    EXPECT_EQ(run.tally.failed, 2u);
    // The trash sees full paths although DisposeAll hands over bare names: the disposer puts the
    // folder's path, its last argument, back in front.
    EXPECT_EQ(trash.taken, std::vector<std::string>{taken});
    // Never deleted instead; and a read-only file is not even offered to the trash.
    EXPECT_EQ(velmora::testing::ReadFile(refused), "1234567");
    EXPECT_TRUE(folder.Exists("locked.obj"));
    EXPECT_EQ(trash.asked, (std::vector<std::string>{taken, refused}));
}

TEST(FileDisposer, TrashDryRunOnlyAsks) {
    TemporaryFolder folder;
    const auto taken = folder.Write("taken.obj", "12345");
    const auto refused = folder.Write("refused.obj", "1234567");
    FakeTrash trash({refused});
    const Folder opened = Folder::OpenNamed(folder.root());
    FileDisposer disposer(Disposal::Trash, true, trash, opened, folder.root());

    // Even a dry run has to ask the trash, since only its answer tells which files would be
    // refused and why.
    const auto run = DisposeAll(disposer, {taken, refused});

    EXPECT_EQ(run.results, (std::vector<Removal>{kRemoved, kRefused}));
    EXPECT_EQ(run.reasons[1], "no trash here");
    // The five bytes of taken.obj count as if it had been moved; the refused file adds nothing.
    EXPECT_EQ(run.tally.bytes.bytes(), 5u);
    EXPECT_TRUE(trash.taken.empty());
    EXPECT_TRUE(folder.Exists("taken.obj"));
    EXPECT_TRUE(folder.Exists("refused.obj"));
}

}  // namespace
}  // namespace tidrak
