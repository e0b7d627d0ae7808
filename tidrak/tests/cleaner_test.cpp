/*
 * Drives CleanProject against an in-memory host and compares the whole sequence of calls it makes.
 * The host plays two parts, the user interface (status, messages, progress) and the file system,
 * and both write into one call list, so the order between a deletion, its error message and its
 * progress step can be checked. Each test fills the maps and sets first, runs once, then reads the
 * list and the returned flag.
 */
#include "tidrak/project/cleaner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tidrak {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A host over an imagined file system that records every call in order.
class RecordingHost : public CleanerHost, public CleanerFiles {
  public:
    // Keys are full directory paths, as ListFiles joins them. A removal does not change these
    // maps, so a file stays listed whatever its outcome.
    std::map<std::string, std::vector<std::string>> files;           // directory -> names
    std::map<std::string, std::vector<std::string>> subdirectories;  // directory -> names
    std::set<std::string> undeletable;
    std::set<std::string> vanished;  // gone by the time the run deletes them
    std::vector<std::string> calls;

    void SetStatus(const std::string& text) override { calls.push_back("status " + text); }
    void ShowMessage(const std::string& text, const std::string& title) override {
        calls.push_back("message " + title + ": " + text);
    }
    std::unique_ptr<CleanerFolder> ListFiles(const std::string& project,
                                             const std::string& subdirectory) override {
        // An empty subdirectory stands for the project itself: "/p" with "" lists "/p", while "/p"
        // with "Debug" lists "/p/Debug".
        const auto directory = subdirectory.empty() ? project : project + "/" + subdirectory;
        calls.push_back("list " + directory);
        return std::make_unique<FakeFolder>(*this, directory);
    }
    std::vector<std::string> ListSubdirectories(const std::string& directory) override {
        calls.push_back("subdirectories " + directory);
        // Indexing the map gives an empty list for a directory no test filled in, which serves as
        // a directory without subdirectories.
        return subdirectories[directory];
    }
    // The call is recorded before the outcome is chosen, so refused and vanished files appear in
    // the list too. A path in both sets counts as vanished.
    Removal RemoveFile(const std::string& path) {
        calls.push_back("remove " + path);
        if (vanished.count(path) != 0) {
            return Removal::Vanished;
        }
        return undeletable.count(path) == 0 ? Removal::Removed : Removal::Refused;
    }

  private:
    // Holds a reference to the host, so the host must outlive the folder. The names are copied
    // when the folder is made, which fixes the listing before the first removal.
    class FakeFolder : public CleanerFolder {
      public:
        FakeFolder(RecordingHost& host, std::string directory)
            : host_(host), directory_(std::move(directory)) {
            names = host.files[directory_];
        }
        FileOutcome RemoveFile(const std::string& name) override {
            return host_.RemoveFile(directory_ + "/" + name);
        }

      private:
        RecordingHost& host_;
        std::string directory_;
    };
    void BeginProgress(unsigned count) override {
        calls.push_back("begin " + std::to_string(count));
    }
    void StepProgress() override { calls.push_back("step"); }
    void ResetProgress() override { calls.push_back("reset"); }
};

// Has the form ShowMessage records, title first, so it can stand in an expected call list as it
// is.
const std::string kReport = std::string("message Report: ") + kReportText;

// Three of the eight names are selected: a.obj, c.CSM and e.r$p; g.exe stays out because the
// option is off. The count comes before the first removal, and the refused c.CSM still gets its
// step, after its message. One successful deletion is enough for a true result.
TEST(CleanProject, CountsThenDeletesAndStepsOncePerSelectedFile) {
    RecordingHost host;
    host.files["/p"] = {"a.obj", "b.cpp", "c.CSM", "d.h", "e.r$p", "f.txt", "g.exe", "h.mak"};
    host.undeletable = {"/p/c.CSM"};

    EXPECT_TRUE(CleanProject(ProjectType::PlainC, "/p", DeleteExe::No, host, host));
    EXPECT_THAT(
        host.calls,
        ElementsAre("status cleaning...", "list /p", "begin 3", "remove /p/a.obj", "step",
                    "remove /p/c.CSM", "message Error: Error : /p/c.CSM could not be deleted !",
                    "step", "remove /p/e.r$p", "step", "reset", "status project cleaned"));
}

// With nothing deleted the result is false, and the closing report follows the two error messages,
// although two files had been found.
TEST(CleanProject, ReportsWhenEveryDeletionFails) {
    RecordingHost host;
    host.files["/p"] = {"a.obj", "b.tds"};
    host.undeletable = {"/p/a.obj", "/p/b.tds"};

    EXPECT_FALSE(CleanProject(ProjectType::BorlandBuilder, "/p", DeleteExe::No, host, host));
    EXPECT_THAT(
        host.calls,
        ElementsAre("status cleaning...", "list /p", "begin 2", "remove /p/a.obj",
                    "message Error: Error : /p/a.obj could not be deleted !", "step",
                    "remove /p/b.tds", "message Error: Error : /p/b.tds could not be deleted !",
                    "step", "reset", "status no files found for cleaning", kReport));
}

TEST(CleanProject, VisualCppScansDebugAndReleaseWithoutResetBetween) {
    RecordingHost host;
    host.subdirectories["/p"] = {"release", "src", "Debug"};
    host.files["/p"] = {"top.obj"};  // never scanned for Visual C++
    host.files["/p/Debug"] = {"app.ilk", "app.exe"};
    host.files["/p/release"] = {"app.exe", "app.res"};

    EXPECT_TRUE(CleanProject(ProjectType::VisualCpp, "/p", DeleteExe::No, host, host));
    EXPECT_THAT(host.calls,
                ElementsAre("status cleaning...", "subdirectories /p", "list /p/Debug", "begin 1",
                            "remove /p/Debug/app.ilk", "step", "subdirectories /p",
                            "list /p/release", "begin 1", "remove /p/release/app.res", "step",
                            "reset", "status project cleaned"));
}

// The rule without a folder still begins a count of 0 but lists nothing, and the run goes on to
// the next rule.
TEST(CleanProject, MissingDebugStillCleansRelease) {
    RecordingHost host;
    host.subdirectories["/p"] = {"Release"};
    host.files["/p/Release"] = {"x.pdb"};

    EXPECT_TRUE(CleanProject(ProjectType::VisualCpp, "/p", DeleteExe::Yes, host, host));
    EXPECT_THAT(host.calls,
                ElementsAre("status cleaning...", "subdirectories /p", "begin 0",
                            "subdirectories /p", "list /p/Release", "begin 1",
                            "remove /p/Release/x.pdb", "step", "reset", "status project cleaned"));
}

// Deleted by someone else between the listing and the deletion: nothing to report, and
// nothing this run deleted.
TEST(CleanProject, AFileThatVanishedIsNoError) {
    RecordingHost host;
    host.files["/p"] = {"a.obj", "b.obj"};
    host.vanished = {"/p/a.obj", "/p/b.obj"};

    EXPECT_FALSE(CleanProject(ProjectType::PlainC, "/p", DeleteExe::No, host, host));
    EXPECT_THAT(host.calls, ElementsAre("status cleaning...", "list /p", "begin 2",
                                        "remove /p/a.obj", "step", "remove /p/b.obj", "step",
                                        "reset", "status no files found for cleaning", kReport));
}

// Both folders match the debug rule on a file system that tells case apart. A superset is checked
// because the order between the two spellings is left open.
TEST(CleanProject, ScansEverySpellingOfDebug) {
    RecordingHost host;
    host.subdirectories["/p"] = {"debug", "DEBUG"};
    host.files["/p/debug"] = {"a.obj"};
    host.files["/p/DEBUG"] = {"b.obj"};

    EXPECT_TRUE(CleanProject(ProjectType::VisualCpp, "/p", DeleteExe::No, host, host));
    EXPECT_THAT(host.calls, ::testing::IsSupersetOf({std::string("remove /p/debug/a.obj"),
                                                     std::string("remove /p/DEBUG/b.obj")}));
}

TEST(CleanProject, EmptyDirectoryListsNothingAndReports) {
    for (const auto type :
         {ProjectType::VisualCpp, ProjectType::BorlandBuilder, ProjectType::PlainC}) {
        RecordingHost host;
        // These entries would be found if an empty project were joined into a path or listed as it
        // stands, so a wrong lookup shows up as an extra call.
        host.files[""] = {"a.obj"};
        host.files["/debug"] = {"a.obj"};
        host.files["/"] = {"a.obj"};

        EXPECT_FALSE(CleanProject(type, "", DeleteExe::Yes, host, host));
        std::vector<std::string> expected = {"status cleaning..."};
        // One empty count per rule: two for Visual C++, one for each other type. No list or
        // subdirectories call may appear between them.
        for (std::size_t row = 0; row < CleanRulesFor(type).size(); ++row) {
            expected.push_back("begin 0");
        }
        expected.insert(expected.end(), {"reset", "status no files found for cleaning", kReport});
        EXPECT_THAT(host.calls, ElementsAreArray(expected)) << static_cast<int>(type);
    }
}

// The path has 906 characters: 601 for the directory, a slash, and 304 for the name. The message
// must carry all of them, without cutting at a fixed buffer size.
TEST(CleanProject, LongPathsAreNamedWhole) {
    RecordingHost host;
    const std::string directory = "/" + std::string(600, 'd');
    host.files[directory] = {std::string(300, 'n') + ".obj"};
    const std::string path = directory + "/" + host.files[directory][0];
    host.undeletable = {path};

    CleanProject(ProjectType::PlainC, directory, DeleteExe::No, host, host);
    EXPECT_THAT(host.calls,
                ::testing::Contains("message Error: Error : " + path + " could not be deleted !"));
}

}  // namespace
}  // namespace tidrak
