// --trash in both runs, end to end, into a real trash in a temporary data folder on the file
// system of the entries: what reaches the trash, what its .trashinfo records (read back as a
// file manager reads it), what stays when there is no usable trash or the entry's folder is
// swapped for a link to someone else's while the run works.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "disk_usage.h"
#include "tidrak/command_line.h"
#include "tidrak/fs/freedesktop_trash.h"
#include "tidrak/fs/tally.h"
#include "trash_info.h"
#include "velmora/testing/console_capture.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

namespace fs = std::filesystem;
using testing::ReadTrashInfo;
using velmora::testing::ReadFile;
using velmora::testing::TemporaryFolder;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A temporary tree whose "home/.local/share" is the data folder of the trash.
struct Sandbox {
    TemporaryFolder tree;
    TrashSettings settings{tree.Path("home/.local/share"), geteuid()};

    std::string Trash(const std::string& relative = "") const {
        return tree.Path("home/.local/share/Trash") + (relative.empty() ? "" : "/" + relative);
    }
    // The trash's entries, each with the path its .trashinfo records.
    std::vector<std::pair<std::string, std::string>> Entries() const {
        std::vector<std::pair<std::string, std::string>> entries;
        if (!tree.Exists("home/.local/share/Trash/files")) {
            return entries;
        }
        for (const auto& name : tree.Names("home/.local/share/Trash/files")) {
            const auto info = ReadTrashInfo(Trash("info/" + name + ".trashinfo"));
            entries.emplace_back(name, info ? info->path : "(no readable .trashinfo)");
        }
        return entries;
    }
};

auto RunTidrak(const std::vector<std::string>& arguments, Trash& trash) {
    return velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine(arguments, {out, err, false}, "/", trash);
    });
}

// Puts a variable back as it was when the test ends.
class SavedVariable {
  public:
    explicit SavedVariable(const char* name) : name_(name) {
        const char* const value = std::getenv(name);
        saved_ = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    ~SavedVariable() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The command line's own trash, from the environment, as a user's run gets it.
TEST(TrashCommandLine, MovesTheRunsFilesIntoTheHomeTrash) {
    Sandbox sandbox;
    const SavedVariable home("HOME");
    const SavedVariable dataHome("XDG_DATA_HOME");
    setenv("HOME", sandbox.tree.Path("home").c_str(), 1);
    setenv("XDG_DATA_HOME", sandbox.tree.Path("home/.local/share").c_str(), 1);
    const auto object = sandbox.tree.Write("home/cli/debug/cli-run.obj", "abc");
    const auto symbols = sandbox.tree.Write("home/cli/release/cli-run.pdb", "defg");
    sandbox.tree.Write("home/cli/release/cli-run.cpp", "int main() {}");
    const auto disk = testing::DiskUsage({object, symbols});

    const auto run = velmora::testing::CaptureConsole([&](std::ostream& out, std::ostream& err) {
        return RunCommandLine({"--trash", sandbox.tree.Path("home/cli")}, {out, err, false}, "/");
    });

    EXPECT_EQ(run.status, ExitStatus::Cleaned);
    EXPECT_EQ(run.out, "cleaning...\nproject cleaned\n");
    EXPECT_EQ(run.err, "2 files moved to the trash, " + SizeAndBytes(disk) +
                           ", 0 files could not be moved to the trash\n");
    EXPECT_EQ(ReadFile(sandbox.Trash("files/cli-run.obj")), "abc");
    EXPECT_EQ(ReadFile(sandbox.Trash("files/cli-run.pdb")), "defg");
    EXPECT_EQ(sandbox.Entries(), (std::vector<std::pair<std::string, std::string>>{
                                     {"cli-run.obj", object}, {"cli-run.pdb", symbols}}));
    EXPECT_TRUE(sandbox.tree.Exists("home/cli/release/cli-run.cpp"));
}

TEST(TrashCommandLine, TwoFilesOfOneNameBothStay) {
    Sandbox sandbox;
    const auto debug = sandbox.tree.Write("twins/debug/twin.pdb", "debug");
    const auto release = sandbox.tree.Write("twins/release/twin.pdb", "release");
    FreedesktopTrash trash(sandbox.settings);

    const auto run = RunTidrak({"--trash", sandbox.tree.Path("twins")}, trash);

    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(sandbox.Entries(), (std::vector<std::pair<std::string, std::string>>{
                                     {"twin.pdb", debug}, {"twin.pdb.2", release}}));
    EXPECT_EQ(ReadFile(sandbox.Trash("files/twin.pdb")), "debug");
    EXPECT_EQ(ReadFile(sandbox.Trash("files/twin.pdb.2")), "release");
}

// --projects --trash: each output folder goes into the trash as one entry, with what it holds,
// and its size into directorysizes.
TEST(TrashCommandLine, TheProjectsCleaningMovesEachOutputFolderWhole) {
    Sandbox sandbox;
    sandbox.tree.Write("tree/app/package.json", "{}");
    sandbox.tree.Write("tree/app/node_modules/pad/index.js", "pad");
    sandbox.tree.Write("tree/app/node_modules/pad/package.json", "{}");
    FreedesktopTrash trash(sandbox.settings);
    const auto disk = testing::DiskUsage({sandbox.tree.Path("tree/app/node_modules")});

    const auto run =
        RunTidrak({"--projects", "--clean", "--trash", sandbox.tree.Path("tree")}, trash);

    EXPECT_EQ(run.status, ExitStatus::Cleaned) << run.err;
    EXPECT_EQ(run.err, "1 project cleaned, " + FormatByteSize(disk) + " moved to the trash (" +
                           std::to_string(disk) +
                           " bytes), 0 files could not be moved to the trash\n");
    EXPECT_EQ(ReadFile(sandbox.Trash("files/node_modules/pad/index.js")), "pad");
    EXPECT_EQ(sandbox.Entries(),
              (std::vector<std::pair<std::string, std::string>>{
                  {"node_modules", sandbox.tree.Path("tree/app/node_modules")}}));
    EXPECT_TRUE(Contains(ReadFile(sandbox.Trash("directorysizes")), " node_modules\n"));
    EXPECT_FALSE(sandbox.tree.Exists("tree/app/node_modules"));
    EXPECT_TRUE(sandbox.tree.Exists("tree/app/package.json"));
}

// Under a file-size limit of nothing the .trashinfo cannot be written: the run is not killed
// (SIGXFSZ is ignored), the file stays where it was, reported, and nothing is left in the trash.
TEST(TrashCommandLine, AFileSizeLimitKeepsTheFileAndSaysWhy) {
    Sandbox sandbox;
    const auto path = sandbox.tree.Write("limited/limited.obj", "object code");
    // The child can write no file, its standard error included: it tells by its exit status.
    const auto run = [&] {
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit noBytes {};
        setrlimit(RLIMIT_FSIZE, &noBytes);
        FreedesktopTrash trash(sandbox.settings);
        const auto result = RunTidrak({"--trash", "--type=c", sandbox.tree.Path("limited")}, trash);
        const bool said = Contains(
            result.err, "tidrak: " + path + ": not moved to the trash, kept: " +
                            sandbox.Trash("info/limited.obj.trashinfo") + ": File too large\n");
        std::_Exit(result.status == ExitStatus::SomeFailed && said ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadFile(path), "object code");
    EXPECT_TRUE(sandbox.tree.Names("home/.local/share/Trash/info").empty());
    EXPECT_TRUE(sandbox.tree.Names("home/.local/share/Trash/files").empty());
}

// A trash that cannot be used (here the home trash is a link to another folder) keeps every
// entry where it is, in both runs, and says why; nothing is deleted instead.
TEST(TrashCommandLine, NoUsableTrashKeepsEverythingInBothRuns) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;  // DIRECTORY follows
        std::string kept;                    // below the tree
    } cases[] = {
        {"one project", {"--trash", "--type=c"}, "proj/a.obj"},
        {"a tree", {"--projects", "--clean", "--trash"}, "proj/node_modules"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        sandbox.tree.MakeFolder("elsewhere");
        sandbox.tree.MakeFolder("home/.local/share");
        sandbox.tree.MakeSymlink("home/.local/share/Trash", sandbox.tree.Path("elsewhere"));
        sandbox.tree.Write("proj/a.obj", "object");
        sandbox.tree.Write("proj/package.json", "{}");
        sandbox.tree.Write("proj/node_modules/m.js", "module");
        FreedesktopTrash trash(sandbox.settings);
        auto arguments = c.arguments;
        arguments.push_back(sandbox.tree.Path("proj"));

        const auto run = RunTidrak(arguments, trash);

        EXPECT_EQ(run.status, ExitStatus::SomeFailed);
        EXPECT_TRUE(Contains(run.err, "tidrak: " + sandbox.tree.Path(c.kept) +
                                          ": not moved to the trash, kept: no usable trash: " +
                                          sandbox.Trash() + ": a link, not a folder\n"))
            << run.err;
        EXPECT_TRUE(sandbox.tree.Exists(c.kept));
        EXPECT_TRUE(sandbox.tree.Exists("proj/node_modules/m.js"));
        EXPECT_TRUE(sandbox.tree.Names("elsewhere").empty());
    }
}

// ---- A folder swapped for a link while the run trashes

// Swaps a folder for a link to another and back, as someone who may write its parent can,
// over and over; puts it back when it goes.
class FolderSwap {
  public:
    FolderSwap(std::string folder, std::string linkTarget)
        : folder_(std::move(folder)), target_(std::move(linkTarget)) {}
    ~FolderSwap() { Restore(); }
    FolderSwap(const FolderSwap&) = delete;
    FolderSwap& operator=(const FolderSwap&) = delete;

    void Toggle() {
        const std::string aside = folder_ + ".real";
        if (!swapped_) {
            fs::rename(folder_, aside);
            fs::create_directory_symlink(target_, folder_);
        } else {
            fs::remove(folder_);
            fs::rename(aside, folder_);
        }
        swapped_ = !swapped_;
        ++swaps_;
    }
    void Restore() {
        if (swapped_) {
            Toggle();
        }
    }
    int swaps() const { return swaps_; }

  private:
    std::string folder_;
    std::string target_;
    bool swapped_ = false;
    int swaps_ = 0;
};

// The trash of a run, with something done just before each entry is handed to it.
class TrashAfter : public Trash {
  public:
    TrashAfter(Trash& trash, std::function<void()> before)
        : trash_(trash), before_(std::move(before)) {}
    bool MoveToTrash(const TrashEntry& entry, std::string& reason) override {
        before_();
        return trash_.MoveToTrash(entry, reason);
    }
    bool CanTrash(const TrashEntry& entry, std::string& reason) override {
        return trash_.CanTrash(entry, reason);
    }

  private:
    Trash& trash_;
    std::function<void()> before_;
};

// The victim's files, each holding "victim", all where they were.
void ExpectUntouched(const std::vector<std::string>& victimFiles) {
    for (const auto& file : victimFiles) {
        ASSERT_TRUE(velmora::testing::Exists(file)) << "taken from the victim: " << file;
        EXPECT_EQ(ReadFile(file), "victim") << file;
    }
}

// One project: its debug swapped for a link to the victim's folder of the same names before
// each move and again between the trash's check and its rename. What reaches the trash is the
// project's, each .trashinfo names the path it really had, and every project file is either in
// the trash or kept.
TEST(TrashSwaps, AProjectFolderSwappedBackAndForthGivesTheTrashNothingOfTheVictims) {
    Sandbox sandbox;
    std::vector<std::string> names;
    std::vector<std::string> victimFiles;
    for (int i = 0; i < 300; ++i) {
        names.push_back("f" + std::to_string(1000 + i) + ".obj");
        sandbox.tree.Write("proj/debug/" + names.back(), "listed");
        victimFiles.push_back(sandbox.tree.Write("victim/" + names.back(), "victim"));
    }
    FreedesktopTrash trash(sandbox.settings);
    FolderSwap swap(sandbox.tree.Path("proj/debug"), sandbox.tree.Path("victim"));
    trash.SetBeforeRenameForTesting([&] { swap.Toggle(); });
    TrashAfter swapping(trash, [&] { swap.Toggle(); });

    const auto run = RunTidrak({"--trash", sandbox.tree.Path("proj")}, swapping);
    const int swaps = swap.swaps();
    swap.Restore();

    EXPECT_EQ(run.status, ExitStatus::SomeFailed);
    EXPECT_GT(swaps, 300);
    ExpectUntouched(victimFiles);
    const auto entries = sandbox.Entries();
    EXPECT_FALSE(entries.empty());
    std::set<std::string> trashed;
    for (const auto& [name, recorded] : entries) {
        EXPECT_EQ(ReadFile(sandbox.Trash("files/" + name)), "listed") << name;
        EXPECT_EQ(recorded, sandbox.tree.Path("proj/debug/" + name));
        trashed.insert(name);
    }
    for (const auto& name : names) {
        EXPECT_NE(trashed.count(name) != 0, sandbox.tree.Exists("proj/debug/" + name)) << name;
    }
}

// A tree: DIRECTORY swapped for a link to the victim's folder, which holds the same paths,
// after the walk (before the first move) or between the trash's check and its first rename.
// Nothing of the victim's moves; what does move is what the walk found, recorded where it was.
TEST(TrashSwaps, ADirectorySwappedAfterTheWalkGivesTheTrashNothingOfTheVictims) {
    enum class When { AfterTheWalk, JustBeforeTheRename };
    for (const When when : {When::AfterTheWalk, When::JustBeforeTheRename}) {
        SCOPED_TRACE(when == When::AfterTheWalk ? "after the walk" : "just before the rename");
        Sandbox sandbox;
        std::vector<std::string> victimFiles;
        for (const std::string app : {"a1", "a2", "a3"}) {
            sandbox.tree.Write("shared/" + app + "/package.json", "{}");
            sandbox.tree.Write("shared/" + app + "/node_modules/m.js", "listed " + app);
            victimFiles.push_back(
                sandbox.tree.Write("victim/" + app + "/node_modules/secret.txt", "victim"));
        }
        FreedesktopTrash trash(sandbox.settings);
        FolderSwap swap(sandbox.tree.Path("shared"), sandbox.tree.Path("victim"));
        auto once = [&swap] {
            if (swap.swaps() == 0) {
                swap.Toggle();
            }
        };
        if (when == When::JustBeforeTheRename) {
            trash.SetBeforeRenameForTesting(once);
        }
        TrashAfter swapping(trash, when == When::AfterTheWalk ? std::function<void()>(once)
                                                              : std::function<void()>([] {}));

        const auto run =
            RunTidrak({"--projects", "--clean", "--trash", sandbox.tree.Path("shared")}, swapping);

        EXPECT_EQ(run.status, ExitStatus::SomeFailed) << run.err;
        EXPECT_EQ(swap.swaps(), 1);
        ExpectUntouched(victimFiles);
        const auto entries = sandbox.Entries();
        EXPECT_EQ(entries.size(), when == When::AfterTheWalk ? 0u : 1u);
        for (const auto& [name, recorded] : entries) {
            EXPECT_EQ(recorded, sandbox.tree.Path("shared/a1/node_modules"));
            EXPECT_EQ(ReadFile(sandbox.Trash("files/" + name + "/m.js")), "listed a1");
        }
        EXPECT_TRUE(Contains(run.err,
                             "not moved to the trash, kept: its folder is no longer at "
                             "the path it was listed at\n"))
            << run.err;
    }
}

}  // namespace
}  // namespace tidrak
