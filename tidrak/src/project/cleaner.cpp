#include "tidrak/project/cleaner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "velmora/file_extension.h"

namespace tidrak {

int RefusalError(const FileOutcome& outcome) {
    return outcome.error != 0 ? outcome.error : EACCES;
}

namespace {

std::string JoinPath(const std::string& directory, const std::string& name) {
    return directory + "/" + name;
}

// The directories one rule scans. For the project directory itself that is the directory
// alone; for a subdirectory rule it is every subdirectory whose name matches ignoring ASCII
// case (a Visual C++ project copied from Windows has Debug and Release). A rule whose
// subdirectory is missing (or only a link) still scans once, an empty listing that reads
// nothing, so the progress is set up for it as for any other row.
struct ScannedDirectory {
    std::string path;
    std::string subdirectory;  // empty for the project directory itself
    bool listable;
};

std::vector<ScannedDirectory> DirectoriesOfRule(const CleanRule& rule,
                                                const std::string& projectDirectory,
                                                CleanerFiles& files) {
    // An empty directory field names no directory: nothing is listed, neither the working
    // directory nor the root.
    const bool named = !projectDirectory.empty();
    if (rule.subdirectory.empty()) {
        return {{projectDirectory, {}, named}};
    }
    std::vector<ScannedDirectory> matching;
    if (named) {
        for (const auto& name : files.ListSubdirectories(projectDirectory)) {
            if (velmora::EqualsIgnoringAsciiCase(name, rule.subdirectory)) {
                matching.push_back({JoinPath(projectDirectory, name), name, true});
            }
        }
    }
    std::sort(matching.begin(), matching.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    if (matching.empty()) {
        const std::string subdirectory(rule.subdirectory);
        matching.push_back({JoinPath(projectDirectory, subdirectory), subdirectory, false});
    }
    return matching;
}

bool IsSelected(const CleanRule& rule, const std::string& name, DeleteExe deleteExe) {
    return IsCleanable(rule, velmora::GetFileExtension(name), deleteExe);
}

// One scanned folder as its count pass left it: what the delete pass will ask for.
struct FolderPass {
    std::string path;
    std::unique_ptr<CleanerFolder> folder;  // none when the directory names nothing
    std::vector<std::string> selected;      // in listing order
};

FolderPass ListFolder(const CleanRule& rule, const ScannedDirectory& directory,
                      const std::string& projectDirectory, DeleteExe deleteExe,
                      CleanerFiles& files) {
    FolderPass pass{directory.path, nullptr, {}};
    if (directory.listable) {
        pass.folder = files.ListFiles(projectDirectory, directory.subdirectory);
    }
    if (pass.folder) {
        for (const auto& name : pass.folder->names) {
            if (IsSelected(rule, name, deleteExe)) {
                pass.selected.push_back(name);
            }
        }
    }
    return pass;
}

// The delete pass as the host sees it: the progress for the count, then each selected file's
// outcome (outcomeOf(i) for the i-th) with its message and step.
template <typename OutcomeOf>
bool ReportFolder(const FolderPass& pass, OutcomeOf outcomeOf, CleanerHost& host) {
    host.BeginProgress(static_cast<unsigned>(pass.selected.size()));
    bool anyDeleted = false;
    for (std::size_t index = 0; index < pass.selected.size(); ++index) {
        const auto path = JoinPath(pass.path, pass.selected[index]);
        const FileOutcome outcome = outcomeOf(index);
        host.FileDone(path, outcome);
        switch (outcome.removal) {
            case Removal::Removed:
                anyDeleted = true;
                break;
            case Removal::Vanished:
                break;
            case Removal::Refused:
                host.ShowMessage(CouldNotDeleteMessage(path), kErrorTitle);
                break;
        }
        host.StepProgress();
    }
    return anyDeleted;
}

bool CleanOneFolderAtATime(std::span<const CleanRule> rules, const std::string& projectDirectory,
                           DeleteExe deleteExe, CleanerFiles& files, CleanerHost& host) {
    bool anyDeleted = false;
    for (const auto& rule : rules) {
        for (const auto& directory : DirectoriesOfRule(rule, projectDirectory, files)) {
            const auto pass = ListFolder(rule, directory, projectDirectory, deleteExe, files);
            const auto removeNext = [&](std::size_t index) {
                return pass.folder->RemoveFile(pass.selected[index]);
            };
            anyDeleted = ReportFolder(pass, removeNext, host) || anyDeleted;
        }
    }
    return anyDeleted;
}

// Threads that delete the files of one folder. Unlinking locks the folder only for the change
// of its entries, not for freeing the file, so a second thread in the same folder still gains;
// more than two gain nothing more on the file systems tried.
constexpr std::size_t kThreadsPerFolder = 2;

// The delete pass of one folder on threads of its own, each taking every kThreadsPerFolder-th
// selected file; the outcomes are taken in listing order as they come. A reader that catches up
// sleeps until a batch more is known, so that the threads hardly ever have to wake it. When no
// thread can be had, the files are deleted as their outcomes are asked for.
class FolderDeletion {
  public:
    explicit FolderDeletion(const FolderPass& pass)
        : pass_(pass), outcomes_(pass.selected.size()), known_(pass.selected.size()) {
        if (pass.selected.empty()) {
            return;
        }
        try {
            while (workers_.size() < kThreadsPerFolder) {
                const std::size_t first = workers_.size();
                workers_.emplace_back([this, first] { RemoveEvery(first); });
            }
        } catch (const std::system_error&) {
            // The files of the workers that could not be started are deleted by the reader.
        }
    }
    ~FolderDeletion() {
        for (auto& worker : workers_) {
            worker.join();
        }
    }
    FolderDeletion(const FolderDeletion&) = delete;
    FolderDeletion& operator=(const FolderDeletion&) = delete;

    FileOutcome Outcome(std::size_t index) {
        if (index % kThreadsPerFolder >= workers_.size()) {
            return pass_.folder->RemoveFile(pass_.selected[index]);
        }
        if (!known_[index].load()) {
            std::unique_lock lock(mutex_);
            while (!known_[index].load()) {
                wakeAt_.store(std::min(index + kBatch, outcomes_.size() - 1));
                waiting_.store(true);
                if (!known_[index].load()) {
                    arrived_.wait(lock);
                }
                waiting_.store(false);
            }
        }
        return std::move(outcomes_[index]);
    }

  private:
    static constexpr std::size_t kBatch = 256;

    void RemoveEvery(std::size_t first) {
        for (std::size_t index = first; index < pass_.selected.size(); index += kThreadsPerFolder) {
            outcomes_[index] = pass_.folder->RemoveFile(pass_.selected[index]);
            known_[index].store(true);
            const bool last = index + kThreadsPerFolder >= pass_.selected.size();
            if (waiting_.load() && (index >= wakeAt_.load() || last)) {
                const std::lock_guard lock(mutex_);
                arrived_.notify_one();
            }
        }
    }

    const FolderPass& pass_;
    std::vector<FileOutcome> outcomes_;  // each written by its thread before known_
    std::vector<std::atomic<bool>> known_;
    std::atomic<std::size_t> wakeAt_ = 0;  // the reader sleeps until this one is known
    std::atomic<bool> waiting_ = false;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::thread> workers_;
};

// Every folder is listed first; then all of them delete at once, while the host hears of each
// folder's files in turn exactly as from the one-at-a-time run.
bool CleanFoldersInParallel(std::span<const CleanRule> rules, const std::string& projectDirectory,
                            DeleteExe deleteExe, CleanerFiles& files, CleanerHost& host) {
    std::vector<FolderPass> passes;
    for (const auto& rule : rules) {
        for (const auto& directory : DirectoriesOfRule(rule, projectDirectory, files)) {
            passes.push_back(ListFolder(rule, directory, projectDirectory, deleteExe, files));
        }
    }
    std::vector<std::unique_ptr<FolderDeletion>> deletions;
    for (const auto& pass : passes) {
        deletions.push_back(std::make_unique<FolderDeletion>(pass));
    }
    bool anyDeleted = false;
    for (std::size_t folder = 0; folder < passes.size(); ++folder) {
        const auto outcomeOf = [&](std::size_t index) { return deletions[folder]->Outcome(index); };
        anyDeleted = ReportFolder(passes[folder], outcomeOf, host) || anyDeleted;
    }
    return anyDeleted;
}

}  // namespace

std::string CouldNotDeleteMessage(const std::string& path) {
    return "Error : " + path + " could not be deleted !";
}

bool CleanProject(ProjectType type, const std::string& projectDirectory, DeleteExe deleteExe,
                  CleanerFiles& files, CleanerHost& host) {
    host.SetStatus(kStatusCleaning);
    const auto rules = CleanRulesFor(type);
    const bool anyDeleted =
        files.RemovesInParallel()
            ? CleanFoldersInParallel(rules, projectDirectory, deleteExe, files, host)
            : CleanOneFolderAtATime(rules, projectDirectory, deleteExe, files, host);
    host.ResetProgress();

    if (anyDeleted) {
        host.SetStatus(kStatusCleaned);
    } else {
        host.SetStatus(kStatusNothingFound);
        host.ShowMessage(kReportText, kReportTitle);
    }
    return anyDeleted;
}

}  // namespace tidrak
