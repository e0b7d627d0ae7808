// The cleaning run's way to the file system, for the dialog and the command line alike: the
// project directory is opened once (through links, as the user named it), each scanned
// subdirectory relative to it without following a link, and every file is listed, examined and
// deleted (or trashed, or in a dry run only checked) relative to its folder's descriptor; see
// tidrak/folder.h. A folder renamed or replaced by a link after it was listed therefore loses
// nothing outside the project: only entries of the folder that was listed are ever removed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tidrak/project/cleaner.h"
#include "tidrak/fs/disposal.h"
#include "tidrak/fs/folder.h"
#include "tidrak/fs/trash.h"
#include "velmora/system_error.h"

namespace tidrak {

struct WalkOptions {
    Disposal disposal = Disposal::Delete;
    bool dryRun = false;
    // Whether a deletion (and its dry run) works on its folders (debug and release) at the same
    // time, on threads of their own. The trash goes one file at a time.
    bool parallel = true;
    // For tests: called with a folder's path once it is listed, before any of its files goes.
    std::function<void(const std::string& folderPath)> afterListing;
};

class ProjectWalk : public CleanerFiles {
  public:
    ProjectWalk(WalkOptions options, Trash& trash);

    // Opens the project directory now, so that a caller can tell a folder it cannot read from
    // a clean project; nothing or the error value. The run then uses this opening.
    std::optional<velmora::SystemError> OpenProject(const std::string& projectDirectory);

    std::vector<std::string> ListSubdirectories(const std::string& projectDirectory) override;
    std::unique_ptr<CleanerFolder> ListFiles(const std::string& projectDirectory,
                                             const std::string& subdirectory) override;
    bool RemovesInParallel() const override;

    // The path of the last folder that could be listed; empty before any.
    const std::string& LastListedDirectory() const { return lastListedDirectory_; }

  private:
    const Folder& Project(const std::string& projectDirectory);

    WalkOptions options_;
    Trash& trash_;
    std::optional<std::string> projectPath_;  // the directory project_ was opened for
    Folder project_;
    std::string lastListedDirectory_;
};

}  // namespace tidrak
