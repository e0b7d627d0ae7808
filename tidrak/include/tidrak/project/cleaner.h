// The cleaning run: lists each directory of a project type's rules, counts the selected files,
// deletes them one by one while driving the progress, reports each file that could not be
// deleted and tells the outcome. It reaches the file system only through CleanerFiles and the
// screen only through CleanerHost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tidrak/project/clean_rules.h"
#include "velmora/host.h"

namespace tidrak {

// What became of a file the run asked to delete.
enum class Removal {
    Removed,
    Vanished,  // it was gone already: nothing to report
    Refused,   // it is still there: "could not be deleted"
};

// What the file side learnt of one selected file.
struct FileOutcome {
    FileOutcome(Removal what = Removal::Removed) : removal(what) {}  // NOLINT: implicit
    Removal removal;
    std::uint64_t size = 0;  // the size examined just before it went (or, dry, would go)
    int error = 0;           // why it stayed, an errno value; 0 for a refusal by mode bits
    std::string reason;      // or why the trash would not take it
};

// The errno value a refused file stands for: the system's own, or for a file refused by its mode
// bits, which has none, the "Permission denied" the system would answer for a read-only file.
int RefusalError(const FileOutcome& outcome);

// One folder a run scans, opened and listed for the run.
class CleanerFolder {
  public:
    virtual ~CleanerFolder() = default;
    // Deletes (or disposes of) the listed file `name`. Called for the selected names in listing
    // order on the run's thread; while the files side RemovesInParallel(), instead from threads
    // of the run's own, several at once, in any order.
    virtual FileOutcome RemoveFile(const std::string& name) = 0;

    // The regular files as listed: ascending ignoring case; empty when the folder does not exist
    // or cannot be read.
    std::vector<std::string> names;
};

// How a run reaches the project's files.
class CleanerFiles {
  public:
    virtual ~CleanerFiles() = default;
    // Names of the subdirectories directly in the project directory, in any order; never a
    // symbolic link, so that a run stays inside the project.
    virtual std::vector<std::string> ListSubdirectories(const std::string& projectDirectory) = 0;
    // Opens and lists one scanned folder: the project directory itself when `subdirectory` is
    // empty, else that subdirectory of it.
    virtual std::unique_ptr<CleanerFolder> ListFiles(const std::string& projectDirectory,
                                                     const std::string& subdirectory) = 0;
    // Whether the folders of a run may delete at the same time, on threads of their own (two
    // in each folder). The host hears of it all in the same order either way.
    virtual bool RemovesInParallel() const { return false; }
};

// The screen (or console) of a run. Called only on the thread that runs CleanProject, in the
// order of the single-threaded run.
class CleanerHost : public velmora::MessageHost {
  public:
    // Shows the text on the status line at once, replacing the previous one.
    virtual void SetStatus(const std::string& text) = 0;
    // Progress range 0 to count, step 1, position 0.
    virtual void BeginProgress(unsigned count) = 0;
    virtual void StepProgress() = 0;
    virtual void ResetProgress() = 0;
    // What became of a selected file, before its "Error" message if it stayed.
    virtual void FileDone(const std::string& path, const FileOutcome& outcome) {
        static_cast<void>(path);
        static_cast<void>(outcome);
    }
};

inline constexpr const char* kStatusCleaning = "cleaning...";
inline constexpr const char* kStatusCleaned = "project cleaned";
inline constexpr const char* kStatusNothingFound = "no files found for cleaning";
inline constexpr const char* kReportTitle = "Report";
inline constexpr const char* kReportText =
    "No files found !\nProject may already be clean or\nyou may have specified a wrong project "
    "path.";
inline constexpr const char* kErrorTitle = "Error";

// "Error : <path> could not be deleted !"
std::string CouldNotDeleteMessage(const std::string& path);

// Runs a whole cleaning, final report included. The project directory is used as given; an
// empty one names no directory, so nothing is listed at all. Returns true when at least one
// file was deleted.
bool CleanProject(ProjectType type, const std::string& projectDirectory, DeleteExe deleteExe,
                  CleanerFiles& files, CleanerHost& host);

}  // namespace tidrak
