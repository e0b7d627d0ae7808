// The project's files as a cleaning run reaches them, for the dialog and the command line alike:
// the project directory is opened once (through links, as the user named it), each scanned
// subdirectory relative to it without following a link, and every file is listed, examined and
// deleted (or trashed, or in a dry run only checked) relative to its folder's descriptor,
// through the one FileDisposer (tidrak/fs/disposal.h). A folder renamed or replaced by a link
// after it was opened therefore loses nothing outside the project: only entries of the folder
// that was opened are ever removed. The run's tally is kept here.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tidrak/fs/disposal.h"
#include "tidrak/fs/folder.h"
#include "tidrak/fs/sorted_files.h"
#include "tidrak/fs/tally.h"
#include "tidrak/fs/trash.h"
#include "tidrak/fs/work_pool.h"
#include "tidrak/project/cleaner.h"
#include "velmora/system_error.h"

namespace tidrak {

struct ProjectFilesOptions {
    Disposal disposal = Disposal::Delete;
    bool dryRun = false;
    // Whether a deletion (and its dry run) works on its folders (debug and release) at the same
    // time, on the threads of a pool. The trash goes one file at a time.
    bool parallel = true;
    // For tests: called with a folder's path once it is opened, before any of its files goes.
    std::function<void(const std::string& folderPath)> afterListing;
    // For tests: how the pool's threads start, and what a batch's names may take at most.
    WorkPool::ThreadStart startThread = WorkPool::StartThread;
    std::size_t batchBytes = SortedFileBatches::kBatchBytes;
};

class ProjectFiles : public CleanerFiles {
  public:
    ProjectFiles(ProjectFilesOptions options, Trash& trash);

    // Opens the project directory now, so that a caller can tell a folder it cannot read from
    // a clean project; nothing or the error value. The run then uses this opening.
    std::optional<velmora::SystemError> OpenProject(const std::string& projectDirectory);

    std::vector<std::string> ListSubdirectories(const std::string& projectDirectory) override;
    std::unique_ptr<CleanerFolder> ListFiles(const std::string& projectDirectory,
                                             const std::string& subdirectory) override;
    bool RemovesInParallel() const override;
    bool DryRun() const override { return options_.dryRun; }
    std::thread StartThread(std::function<void()> body) override;

    // The path of the last folder that could be listed; empty before any.
    const std::string& LastListedDirectory() const { return lastListedDirectory_; }
    // What the run removed (or would), and what it could not.
    TallyFigures Figures() const { return tally_.Figures(); }

  private:
    const Folder& Project(const std::string& projectDirectory);

    ProjectFilesOptions options_;
    Trash& trash_;
    std::optional<std::string> projectPath_;  // the directory project_ was opened for
    Folder project_;
    std::string lastListedDirectory_;
    Tally tally_;
    HardLinks links_;
};

}  // namespace tidrak
