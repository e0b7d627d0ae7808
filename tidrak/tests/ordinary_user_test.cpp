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

// One entry of a case's tree, made by root: a folder (a name ending in "/") or a file of
// `size` bytes, the ordinary user's or root's, with its mode.
struct TreeEntry {
    std::string path;
    bool nobodys;
    unsigned mode;
    std::size_t size = 1;
};

// Every line of a run's standard error that names an entry it could not remove.
std::set<std::string> RefusalLines(const std::string& err) {
    std::set<std::string> refusals;
    for (const auto& line : Lines(err)) {
        if (line.rfind("Error : ", 0) == 0 || line.rfind("tidrak: ", 0) == 0) {
            refusals.insert(line);
        }
    }
    return refusals;
}

// The summary, the last line, as the real run words it: a dry run says "would be" where the
// real run says what was done, and nothing else differs.
std::string AsDone(const std::string& err) {
    std::string summary = err.substr(0, err.size() - 1);
    summary = summary.substr(summary.rfind('\n') + 1);
    for (auto at = summary.find("would be "); at != std::string::npos;
         at = summary.find("would be ")) {
        summary.erase(at, 9);
    }
    return summary;
}

// Both dry runs promise what the real run then does: the list is what goes, the refusals, the
// counts and the exit status are the real run's.
TEST(TidrakAsOrdinaryUser, BothDryRunsListCountAndExitAsTheRealRun) {
    if (!velmora::testing::RunningAsRoot()) {
        GTEST_SKIP() << "making files of another user needs root";
    }
    const struct {
        const char* what;
        std::vector<std::string> arguments;  // the directory is added, "proj" or "work"
        std::vector<TreeEntry> entries;
        int status;
        std::size_t listed;  // lines of the dry run's list
    } cases[] = {
        {"a read-only file",
         {"--type=c"},
         {{"proj/", true, 0755}, {"proj/a.obj", true, 0644, 300}, {"proj/locked.obj", true, 0444}},
         3,
         1},
        {"a folder the user may not change",
         {"--type=c"},
         {{"proj/", false, 0755}, {"proj/a.obj", true, 0666}, {"proj/b.csm", true, 0666}},
         3,
         0},
        {"a read-only file of the Visual C++ rule in a tree",
         {"--projects", "--clean"},
         {{"work/", true, 0755},
          {"work/vc/", true, 0755},
          {"work/vc/App.vcxproj", true, 0644},
          {"work/vc/Debug/", true, 0755},
          {"work/vc/Debug/main.obj", true, 0444, 100},
          {"work/vc/Debug/main.pdb", true, 0644, 50}},
         3,
         1},
        {"a read-only file inside an output goes, as rm -rf takes it",
         {"--projects", "--clean"},
         {{"work/", true, 0755},
          {"work/node/", true, 0755},
          {"work/node/package.json", true, 0644},
          {"work/node/node_modules/", true, 0755},
          {"work/node/node_modules/x.js", true, 0444, 20}},
         0,
         1},
        {"a root-owned subfolder in an output",
         {"--projects", "--clean"},
         {{"work/", true, 0755},
          {"work/node/", true, 0755},
          {"work/node/package.json", true, 0644},
          {"work/node/node_modules/", true, 0755},
          {"work/node/node_modules/b.js", true, 0644, 7},
          {"work/node/node_modules/lib/", true, 0755},
          {"work/node/node_modules/lib/c.js", true, 0644, 5},
          {"work/node/node_modules/locked/", false, 0755},
          {"work/node/node_modules/locked/a.js", true, 0644, 3}},
         3,
         2},
        {"a subfolder the user may not enter",
         {"--projects", "--clean"},
         {{"work/", true, 0755},
          {"work/node/", true, 0755},
          {"work/node/package.json", true, 0644},
          {"work/node/node_modules/", true, 0755},
          {"work/node/node_modules/b.js", true, 0644, 7},
          {"work/node/node_modules/secret/", false, 0700},
          {"work/node/node_modules/secret/s.js", false, 0644}},
         3,
         1},
        // The project is root's (folder, marker, output); its output takes anyone's files.
        {"a project folder the user may not change",
         {"--projects", "--clean"},
         {{"work/", true, 0755},
          {"work/node/", false, 0755},
          {"work/node/package.json", false, 0644},
          {"work/node/node_modules/", false, 0777},
          {"work/node/node_modules/c.js", true, 0644, 11}},
         3,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolder tree;
        chmod(tree.root().c_str(), 0755);
        // Folders are made writable first and given their mode last, once their entries exist.
        std::vector<std::string> created;
        for (const auto& entry : c.entries) {
            const bool folder = entry.path.back() == '/';
            const auto path = folder ? tree.MakeFolder(entry.path.substr(0, entry.path.size() - 1))
                                     : tree.Write(entry.path, std::string(entry.size, 'x'));
            if (entry.nobodys) {
                ASSERT_EQ(lchown(path.c_str(), kNobody, kNobody), 0);
            }
            created.push_back(path);
        }
        for (std::size_t i = c.entries.size(); i-- > 0;) {
            chmod(created[i].c_str(), c.entries[i].mode);
        }
        auto arguments = c.arguments;
        const std::string& directory = c.entries.front().path;  // "proj/" or "work/"
        arguments.push_back(tree.Path(directory.substr(0, directory.size() - 1)));

        auto dryArguments = arguments;
        dryArguments.insert(dryArguments.begin(), "--dry-run");
        const int dryStatus = RunAsNobody(tree, dryArguments, "dry.out", "dry.err");
        const int realStatus = RunAsNobody(tree, arguments, "real.out", "real.err");
        const auto dryErr = velmora::testing::ReadFile(tree.Path("dry.err"));
        const auto realErr = velmora::testing::ReadFile(tree.Path("real.err"));

        // What the dry run listed is gone, and whatever went lies in what it listed.
        std::set<std::string> listed;
        for (auto line : Lines(velmora::testing::ReadFile(tree.Path("dry.out")))) {
            if (line.size() > 1 && line.back() == '/') {
                line.pop_back();
            }
            listed.insert(line);
            EXPECT_FALSE(velmora::testing::Exists(line)) << "listed, but kept: " << line;
        }
        for (const auto& path : created) {
            if (velmora::testing::Exists(path)) {
                continue;
            }
            bool covered = false;
            for (std::string at = path; !covered && at.size() > tree.root().size();
                 at = at.substr(0, at.rfind('/'))) {
                covered = listed.count(at) != 0;
            }
            EXPECT_TRUE(covered) << "removed, but not listed: " << path;
        }
        EXPECT_EQ(listed.size(), c.listed);
        EXPECT_EQ(RefusalLines(dryErr), RefusalLines(realErr)) << dryErr << "\n" << realErr;
        EXPECT_EQ(AsDone(dryErr), AsDone(realErr)) << dryErr << "\n" << realErr;
        EXPECT_EQ(dryStatus, realStatus);
        EXPECT_EQ(realStatus, c.status) << realErr;
    }
}

}  // namespace
}  // namespace tidrak
