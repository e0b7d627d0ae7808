// Tidrak run as an ordinary user on files that user may or may not delete: the dry run lists
// exactly what the real run then deletes, and both report the same files as not deletable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include "velmora/testing/program_run.h"
#include "velmora/testing/temporary_folder.h"

namespace tidrak {
namespace {

using velmora::testing::TemporaryFolder;

// Used as both owner and group. It has to be the user that asNobody runs the program as, or the
// files marked `nobodys` would not be the runner's own.
constexpr uid_t kNobody = 65534;

// One file and what should become of it. `deletable` is the expectation for both runs, and depends
// on the folder's mode as well as on the file's own fields.
struct ProjectFile {
    const char* name;
    bool nobodys;  // owned by the user who runs tidrak, else by root
    unsigned mode;
    bool deletable;
};

// A set, because the comparisons are about which lines appear and not about their order.
std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.insert(line);
    }
    return lines;
}

// The dry run puts the closing report on standard error too; the errors are what must agree.
std::set<std::string> ErrorLines(const std::string& text) {
    std::set<std::string> errors;
    for (const auto& line : Lines(text)) {
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test.
        if (line.rfind("Error : ", 0) == 0) {
            errors.insert(line);
        }
    }
    return errors;
}

// The two output names are taken relative to the tree, beside "proj" and not in it, so the reports
// never become files of the project being cleaned.
int RunAsNobody(const TemporaryFolder& tree, std::vector<std::string> arguments,
                const std::string& output, const std::string& error) {
    velmora::testing::ProgramOptions options;
    options.arguments = std::move(arguments);
    options.asNobody = true;
    options.output = tree.Path(output);
    options.error = tree.Path(error);
    return RunProgram(velmora::testing::BuiltProgram("tidrak"), options);
}

TEST(TidrakAsOrdinaryUser, DryRunListsExactlyWhatTheRealRunDeletes) {
    if (!velmora::testing::RunningAsRoot()) {
        GTEST_SKIP() << "making files of another user needs root";
    }
    // The folder decides first: in a root-owned 0755 folder even one's own writable file stays, in
    // a sticky one another user's file stays, and in a 0777 one it can go. The last case is
    // refused although the folder would allow it, because the file is read-only.
    const struct {
        const char* what;
        unsigned folderMode;  // the project directory, owned by root
        std::vector<ProjectFile> files;
    } cases[] = {
        {"root's folder that others may not change", 0755, {{"a.obj", true, 0666, false}}},
        {"sticky folder: only one's own files",
         01777,
         {{"roots.obj", false, 0666, false}, {"mine.obj", true, 0644, true}}},
        {"folder open to all", 0777, {{"roots.obj", false, 0666, true}}},
        {"read-only file in an open folder", 0777, {{"locked.obj", true, 0444, false}}},
    };
    for (const auto& c : cases) {
        TemporaryFolder tree;
        // The other user has to pass through this folder to reach the project.
        chmod(tree.root().c_str(), 0755);
        const auto project = tree.MakeFolder("proj");
        std::set<std::string> deletable;
        std::set<std::string> refused;
        for (const auto& file : c.files) {
            const auto path = tree.Write(std::string("proj/") + file.name);
            // Set by chmod, which the umask does not trim, so 0666 really is 0666.
            chmod(path.c_str(), file.mode);
            if (file.nobodys) {
                ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
            }
            (file.deletable ? deletable : refused).insert(path);
        }
        chmod(project.c_str(), c.folderMode);

        // The dry run goes first, on the same files; after the real run there would be nothing
        // left for it to list.
        const int dryStatus =
            RunAsNobody(tree, {"--dry-run", "--type=c", project}, "dry.out", "dry.err");
        std::set<std::string> listed = Lines(velmora::testing::ReadFile(tree.Path("dry.out")));
        const auto dryErrors = velmora::testing::ReadFile(tree.Path("dry.err"));
        const int realStatus = RunAsNobody(tree, {"--type=c", project}, "real.out", "real.err");
        // Worked out from what is missing on disk, not from what the program says it did.
        std::set<std::string> deleted;
        for (const auto& file : c.files) {
            const auto path = tree.Path(std::string("proj/") + file.name);
            if (!velmora::testing::Exists(path)) {
                deleted.insert(path);
            }
        }

        EXPECT_EQ(listed, deletable) << c.what;
        EXPECT_EQ(deleted, deletable) << c.what;
        EXPECT_EQ(ErrorLines(dryErrors),
                  ErrorLines(velmora::testing::ReadFile(tree.Path("real.err"))))
            << c.what;
        for (const auto& path : refused) {
            EXPECT_THAT(dryErrors,
                        ::testing::HasSubstr("Error : " + path + " could not be deleted !"))
                << c.what;
        }
        EXPECT_EQ(dryStatus, realStatus) << c.what;
        // A single refused file is enough for status 3, in the dry run too.
        EXPECT_EQ(realStatus, refused.empty() ? 0 : 3) << c.what;
    }
}

}  // namespace
}  // namespace tidrak
