// The cleaning run of one project: lists each directory of a project type's rules, counts the
// selected files, deletes them one by one while driving the progress, reports each file that
// could not be deleted and tells the outcome. It reaches the file system only through
// CleanerFiles and the screen only through CleanerHost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tidrak/fs/sorted_files.h"
#include "tidrak/fs/tally.h"
#include "tidrak/project/clean_rules.h"
#include "velmora/host.h"

namespace tidrak {

// Whether a listed file name is one the row selects.
using FileSelector = std::function<bool(std::string_view name)>;

// One folder a run scans, opened for the run.
class CleanerFolder {
  public:
    virtual ~CleanerFolder() = default;
    // Deletes (or disposes of) the listed file `name`. Called for the selected names in listing
    // order on the run's thread; while the files side RemovesInParallel(), instead from threads
    // of the run's own, several at once, in any order.
    virtual FileOutcome RemoveFile(const std::string& name) = 0;

    // The count pass: how many of the regular files `selected` takes, and the listing starts
    // over for NextSelected.
    virtual std::uint64_t CountSelected(const FileSelector& selected);
    // The next selected names in listing order (ascending, ignoring case), a bounded batch at a
    // time, so that a folder of a million files is never held whole; false when none is left.
    virtual bool NextSelected(const FileSelector& selected, FileNames& batch);

    // The regular files of a folder listed at once, in listing order; CountSelected and
    // NextSelected read them unless a folder reads its own listing in batches.
    std::vector<std::string> names;

  private:
    std::size_t next_ = 0;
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
    // Whether the folders of a run may delete at the same time, on threads of the run's pool.
    // The host hears of it all in the same order either way.
    virtual bool RemovesInParallel() const { return false; }
    // Whether the run only checks what it would do (a dry run): the host then hears FileDone of
    // every file that would go.
    virtual bool DryRun() const { return false; }
    // The threads a parallel run starts: std::thread's, or a test's that refuses some.
    virtual std::thread StartThread(std::function<void()> body);
};

// A selected file that the run could not remove: the one event the host hears of it. The
// outcome says what failed: the system's errno, the mode bits, or the trash's reason.
struct Refusal {
    std::string path;
    FileOutcome outcome;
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
    // A selected file that stayed, before its step: by default the "Error" message box,
    // "Error : <path> could not be deleted !".
    virtual void FileRefused(const Refusal& refusal);
    // In a dry run, each file that would go, in listing order, before its step.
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
