#include "tidrak/project/project_files.h"

#include <utility>

namespace tidrak {

namespace {

// A scanned folder held open for the run, with what it does to each selected file.
class WalkedFolder : public CleanerFolder {
  public:
    WalkedFolder(Folder folder, const std::string& path, FileDisposer::Reach reach,
                 const WalkOptions& options, Trash& trash)
        : folder_(std::move(folder)),
          disposer_(options.disposal, options.dryRun, trash, folder_, path, reach) {
        names = folder_.ListFiles();
    }

    FileOutcome RemoveFile(const std::string& name) override { return disposer_.Dispose(name); }

    bool isOpen() const { return folder_.isOpen(); }

  private:
    Folder folder_;
    FileDisposer disposer_;
};

}  // namespace

ProjectWalk::ProjectWalk(WalkOptions options, Trash& trash)
    : options_(std::move(options)), trash_(trash) {}

std::optional<velmora::SystemError> ProjectWalk::OpenProject(const std::string& projectDirectory) {
    if (const int error = Project(projectDirectory).error(); error != 0) {
        return velmora::SystemError{error, projectDirectory};
    }
    return std::nullopt;
}

const Folder& ProjectWalk::Project(const std::string& projectDirectory) {
    if (projectPath_ != projectDirectory) {
        project_ = Folder::OpenNamed(projectDirectory);
        projectPath_ = projectDirectory;
    }
    return project_;
}

std::vector<std::string> ProjectWalk::ListSubdirectories(const std::string& projectDirectory) {
    return Project(projectDirectory).ListSubdirectories().value_or(std::vector<std::string>{});
}

std::unique_ptr<CleanerFolder> ProjectWalk::ListFiles(const std::string& projectDirectory,
                                                      const std::string& subdirectory) {
    const Folder& project = Project(projectDirectory);
    const bool named = subdirectory.empty();
    const std::string path = named ? projectDirectory : projectDirectory + "/" + subdirectory;
    // The project itself is listed through a descriptor of its own, so that every folder of the
    // run is held the same way.
    Folder folder = named ? project.OpenChild(".") : project.OpenChild(subdirectory);
    auto walked = std::make_unique<WalkedFolder>(
        std::move(folder), path, named ? FileDisposer::Reach::Named : FileDisposer::Reach::Child,
        options_, trash_);
    if (walked->isOpen()) {
        lastListedDirectory_ = path;
    }
    if (options_.afterListing) {
        options_.afterListing(path);
    }
    return walked;
}

bool ProjectWalk::RemovesInParallel() const {
    return options_.parallel && options_.disposal == Disposal::Delete;
}

}  // namespace tidrak
