// The cleaning run: lists each directory of a project type's rules, counts the selected files,
// deletes them one by one while driving the progress, reports each file that could not be
// deleted and tells the outcome. It reaches the screen and the file system only through
// CleanerHost.
#pragma once

#include <string>
#include <vector>

#include "tidrak/clean_rules.h"
#include "velmora/host.h"

namespace tidrak {

// What became of a file the run asked to delete.
enum class Removal {
    Removed,
    Vanished,  // it was gone already: nothing to report
    Refused,   // it is still there: "could not be deleted"
};

class CleanerHost : public velmora::MessageHost {
  public:
    // Shows the text on the status line at once, replacing the previous one.
    virtual void SetStatus(const std::string& text) = 0;
    // Names of the regular files directly in the directory, ascending ignoring case; empty
    // when the directory does not exist or cannot be read.
    virtual std::vector<std::string> ListFiles(const std::string& directory) = 0;
    // Names of the subdirectories directly in the directory, in any order; never a symbolic
    // link, so that a run stays inside the project.
    virtual std::vector<std::string> ListSubdirectories(const std::string& directory) = 0;
    virtual Removal RemoveFile(const std::string& path) = 0;
    // Progress range 0 to count, step 1, position 0.
    virtual void BeginProgress(unsigned count) = 0;
    virtual void StepProgress() = 0;
    virtual void ResetProgress() = 0;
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
                  CleanerHost& host);

}  // namespace tidrak
