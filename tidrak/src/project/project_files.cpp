/*
 * Gives the cleaner its view of a project on disk: subdirectory names, folders to scan, and the
 * removal of chosen files. ListFiles opens each folder through the project's descriptor and hands
 * it out as an OpenedFolder, which counts and batches the selected names and disposes of them one
 * by one. Outcomes from all those folders go into one shared tally and hard-link record, held by
 * reference, so the ProjectFiles must outlive the folders it returns.
 */
#include "tidrak/project/project_files.h"

#include <utility>

namespace tidrak {

namespace {

// A scanned folder held open for the run, read in batches, with what it does to each selected
// file and where that is counted.
class OpenedFolder : public CleanerFolder {
  public:
    OpenedFolder(Folder folder, const std::string& path, const ProjectFilesOptions& options,
                 Trash& trash, Tally& tally, HardLinks& links)
        : folder_(std::move(folder)),
          disposer_(options.disposal, options.dryRun, trash, folder_, path),
          batchBytes_(options.batchBytes),
          tally_(tally),
          links_(links) {}

    FileOutcome RemoveFile(const std::string& name) override {
        FileOutcome outcome = disposer_.Dispose(name);
        tally_.Count(outcome, links_);
        return outcome;
    }

    std::uint64_t CountSelected(const FileSelector& selected) override {
        // Replaces any earlier batches and fixes the selection: NextSelected ignores its own
        // selector and yields nothing until this has run.
        batches_.emplace(folder_, selected, batchBytes_);
        return batches_->Count();
    }

    bool NextSelected(const FileSelector&, FileNames& batch) override {
        return batches_ && batches_->Next(batch);
    }

    bool isOpen() const { return folder_.isOpen(); }

  private:
    // Must stay declared before disposer_, which is constructed from this member after the folder
    // has been moved in.
    Folder folder_;
    FileDisposer disposer_;
    std::size_t batchBytes_;
    std::optional<SortedFileBatches> batches_;
    Tally& tally_;
    HardLinks& links_;
};

}  // namespace

ProjectFiles::ProjectFiles(ProjectFilesOptions options, Trash& trash)
    : options_(std::move(options)), trash_(trash) {}

std::optional<velmora::SystemError> ProjectFiles::OpenProject(const std::string& projectDirectory) {
    if (const int error = Project(projectDirectory).error(); error != 0) {
        return velmora::SystemError{error, projectDirectory};
    }
    return std::nullopt;
}

const Folder& ProjectFiles::Project(const std::string& projectDirectory) {
    // Only the last path is kept, compared as text. A failed open is kept too, so asking again for
    // the same path repeats its error without a retry.
    if (projectPath_ != projectDirectory) {
        project_ = Folder::OpenNamed(projectDirectory);
        projectPath_ = projectDirectory;
    }
    return project_;
}

std::vector<std::string> ProjectFiles::ListSubdirectories(const std::string& projectDirectory) {
    // A failed listing looks like no subdirectories; OpenProject is where an unreadable project is
    // reported.
    return Project(projectDirectory).ListSubdirectories().value_or(std::vector<std::string>{});
}

std::unique_ptr<CleanerFolder> ProjectFiles::ListFiles(const std::string& projectDirectory,
                                                       const std::string& subdirectory) {
    const Folder& project = Project(projectDirectory);
    const bool named = subdirectory.empty();
    const std::string path = named ? projectDirectory : projectDirectory + "/" + subdirectory;
    // The project itself is listed through a descriptor of its own, so that every folder of the
    // run is held the same way.
    Folder folder = named ? project.OpenChild(".") : project.OpenChild(subdirectory);
    auto opened =
        std::make_unique<OpenedFolder>(std::move(folder), path, options_, trash_, tally_, links_);
    // A folder that did not open is still returned, not null, and still reaches afterListing, but
    // leaves lastListedDirectory_ as it was.
    if (opened->isOpen()) {
        lastListedDirectory_ = path;
    }
    if (options_.afterListing) {
        options_.afterListing(path);
    }
    return opened;
}

bool ProjectFiles::RemovesInParallel() const {
    return options_.parallel && options_.disposal == Disposal::Delete;
}

std::thread ProjectFiles::StartThread(std::function<void()> body) {
    return options_.startThread(std::move(body));
}

}  // namespace tidrak
