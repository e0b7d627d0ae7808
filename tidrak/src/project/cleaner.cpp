#include "tidrak/project/cleaner.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "tidrak/fs/work_pool.h"
#include "velmora/file_extension.h"

namespace tidrak {

std::uint64_t CleanerFolder::CountSelected(const FileSelector& selected) {
    next_ = 0;
    return static_cast<std::uint64_t>(std::count_if(names.begin(), names.end(), selected));
}

bool CleanerFolder::NextSelected(const FileSelector& selected, FileNames& batch) {
    batch.clear();
    for (; next_ < names.size(); ++next_) {
        if (selected(names[next_])) {
            batch.push_back(names[next_]);
        }
    }
    return !batch.empty();
}

std::thread CleanerFiles::StartThread(std::function<void()> body) {
    return WorkPool::StartThread(std::move(body));
}

void CleanerHost::FileRefused(const Refusal& refusal) {
    ShowMessage(CouldNotDeleteMessage(refusal.path), kErrorTitle);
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

FileSelector SelectorOf(const CleanRule& rule, DeleteExe deleteExe) {
    return [&rule, deleteExe](std::string_view name) {
        return IsCleanable(rule, velmora::GetFileExtension(name), deleteExe);
    };
}

// One scanned folder as the count pass left it.
struct ListedFolder {
    std::string path;
    std::unique_ptr<CleanerFolder> folder;  // none when the directory names nothing
    FileSelector selected;
    std::uint64_t count = 0;
};

ListedFolder ListFolder(const CleanRule& rule, const ScannedDirectory& directory,
                        const std::string& projectDirectory, DeleteExe deleteExe,
                        CleanerFiles& files) {
    ListedFolder listed{directory.path, nullptr, SelectorOf(rule, deleteExe), 0};
    if (directory.listable) {
        listed.folder = files.ListFiles(projectDirectory, directory.subdirectory);
        listed.count = listed.folder->CountSelected(listed.selected);
    }
    return listed;
}

// The host's side of one selected file: its event, then its step. True when it went.
bool ReportFile(const std::string& path, const FileOutcome& outcome, bool dryRun,
                CleanerHost& host) {
    switch (outcome.removal) {
        case Removal::Removed:
            if (dryRun) {
                host.FileDone(path, outcome);
            }
            break;
        case Removal::Vanished:
            break;
        case Removal::Refused:
            host.FileRefused({path, outcome});
            break;
    }
    host.StepProgress();
    return outcome.removal == Removal::Removed;
}

bool CleanOneFolderAtATime(std::span<const CleanRule> rules, const std::string& projectDirectory,
                           DeleteExe deleteExe, CleanerFiles& files, CleanerHost& host) {
    bool anyDeleted = false;
    FileNames batch;
    for (const auto& rule : rules) {
        for (const auto& directory : DirectoriesOfRule(rule, projectDirectory, files)) {
            const auto listed = ListFolder(rule, directory, projectDirectory, deleteExe, files);
            host.BeginProgress(static_cast<unsigned>(listed.count));
            while (listed.folder && listed.folder->NextSelected(listed.selected, batch)) {
                for (std::size_t index = 0; index < batch.size(); ++index) {
                    const std::string name(batch[index]);
                    const FileOutcome outcome = listed.folder->RemoveFile(name);
                    anyDeleted =
                        ReportFile(JoinPath(listed.path, name), outcome, files.DryRun(), host) ||
                        anyDeleted;
                }
            }
        }
    }
    return anyDeleted;
}

// Tasks that delete the files of one folder at once. Unlinking locks the folder only for the
// change of its entries, not for freeing the file, so a second thread in the same folder still
// gains; more than two gain nothing more on the file systems tried, and take threads from the
// other folders, whose locks are their own.
constexpr unsigned kThreadsPerFolder = 2;
// Files one task of the pool deletes, and after which the host hears of them.
constexpr std::size_t kChunkFiles = 256;
// Batches of a folder read and not yet done with: the next is read while one is deleted.
constexpr std::size_t kBatchesAhead = 2;

// A selected file that stayed, as the task that tried it found it.
struct ChunkRefusal {
    std::size_t index;  // in the batch
    std::string name;
    FileOutcome outcome;
};

// The files of one batch that one task deletes, and what became of them.
struct Chunk {
    std::size_t begin;
    std::size_t end;
    std::vector<ChunkRefusal> refusals;  // in listing order
    std::atomic<bool> done{false};
};

// One batch of a folder's selected names, deleted on the pool one chunk per task. Each task
// writes the outcomes of its own files only; the reporter reads a chunk once it is done.
struct Batch {
    FileNames names;                // let go once deleted, unless a dry run lists them
    std::vector<Removal> removals;  // of each name, in listing order
    std::deque<Chunk> chunks;
    std::atomic<std::size_t> chunksLeft{0};
};

// A folder's deletion on the pool: its batches are read, deleted and reported in order, and the
// next batch is read while one is deleted, so that at most kBatchesAhead batches of names are
// held. At most kThreadsPerFolder tasks delete in the folder at once, each one chunk, which
// queues the next; the other folders' deletions go on meanwhile. The host hears of this folder
// when its turn comes, as in the run that takes one folder at a time.
class FolderDeletion {
  public:
    FolderDeletion(ListedFolder listed, bool dryRun, WorkPool& pool)
        : listed_(std::move(listed)), dryRun_(dryRun), pool_(pool) {
        if (!listed_.folder || listed_.count == 0) {
            finished_ = true;
            return;
        }
        ReadNext();
    }

    // Reports every file of the folder to the host in listing order, waiting for each chunk and
    // helping the pool meanwhile. True when one of them went.
    bool Report(CleanerHost& host) {
        host.BeginProgress(static_cast<unsigned>(listed_.count));
        bool anyDeleted = false;
        for (std::size_t reported = 0;; ++reported) {
            pool_.RunUntil([&] { return batchesRead_.load() > reported || finished_.load(); });
            Batch* batch = BatchAt(reported);
            if (batch == nullptr) {
                return anyDeleted;
            }
            for (auto& chunk : batch->chunks) {
                pool_.RunUntil([&] { return chunk.done.load(); });
                anyDeleted = ReportChunk(*batch, chunk, host) || anyDeleted;
            }
            Done(reported);
        }
    }

  private:
    Batch* BatchAt(std::size_t index) {
        const std::lock_guard lock(mutex_);
        const std::size_t at = index - dropped_;
        return at < batches_.size() ? batches_[at].get() : nullptr;
    }

    bool ReportChunk(const Batch& batch, const Chunk& chunk, CleanerHost& host) {
        bool anyDeleted = false;
        auto refusal = chunk.refusals.begin();
        for (std::size_t index = chunk.begin; index < chunk.end; ++index) {
            if (refusal != chunk.refusals.end() && refusal->index == index) {
                ReportFile(JoinPath(listed_.path, refusal->name), refusal->outcome, dryRun_, host);
                ++refusal;
                continue;
            }
            const Removal removal = batch.removals[index];
            const std::string path =
                dryRun_ ? JoinPath(listed_.path, std::string(batch.names[index])) : "";
            anyDeleted = ReportFile(path, removal, dryRun_, host) || anyDeleted;
        }
        return anyDeleted;
    }

    // Reads the next batch of names and lets the tasks delete it; the last batch read marks
    // the end.
    void ReadNext() {
        auto batch = std::make_unique<Batch>();
        if (!listed_.folder->NextSelected(listed_.selected, batch->names)) {
            finished_ = true;
            return;
        }
        batch->removals.resize(batch->names.size(), Removal::Refused);
        for (std::size_t begin = 0; begin < batch->names.size(); begin += kChunkFiles) {
            batch->chunks.emplace_back().begin = begin;
            batch->chunks.back().end = std::min(begin + kChunkFiles, batch->names.size());
        }
        batch->chunksLeft = batch->chunks.size();
        {
            const std::lock_guard lock(mutex_);
            batches_.push_back(std::move(batch));
            alive_++;
            StartTasks();
        }
        batchesRead_++;
        ReadAheadIfRoom();
    }

    // Starts deleting tasks while there are chunks no task took, up to kThreadsPerFolder.
    // Called with mutex_ held.
    void StartTasks() {
        while (tasks_ < kThreadsPerFolder && NextChunk() != nullptr) {
            tasks_++;
            pool_.Queue([this] { DeleteNextChunk(); });
        }
    }

    // The first chunk no task took yet, or nothing. Called with mutex_ held.
    Chunk* NextChunk() {
        if (taken_.batch < dropped_) {  // every chunk of a batch let go was taken
            taken_ = {dropped_, 0};
        }
        while (taken_.batch - dropped_ < batches_.size()) {
            Batch& batch = *batches_[taken_.batch - dropped_];
            if (taken_.chunk < batch.chunks.size()) {
                return &batch.chunks[taken_.chunk];
            }
            taken_ = {taken_.batch + 1, 0};
        }
        return nullptr;
    }

    void DeleteNextChunk() {
        Batch* batch = nullptr;
        Chunk* chunk = nullptr;
        {
            const std::lock_guard lock(mutex_);
            chunk = NextChunk();
            if (chunk != nullptr) {
                batch = batches_[taken_.batch - dropped_].get();
                taken_.chunk++;
            }
        }
        if (chunk != nullptr) {
            Delete(*batch, *chunk);
        }
        const std::lock_guard lock(mutex_);
        tasks_--;
        StartTasks();
    }

    void Delete(Batch& batch, Chunk& chunk) {
        for (std::size_t index = chunk.begin; index < chunk.end; ++index) {
            const std::string name(batch.names[index]);
            FileOutcome outcome = listed_.folder->RemoveFile(name);
            batch.removals[index] = outcome.removal;
            if (outcome.removal == Removal::Refused) {
                chunk.refusals.push_back({index, name, std::move(outcome)});
            }
        }
        // The host needs no name of a batch that went but those of its refusals, kept with
        // them: a real run lets the names go, so that the next batch can be read. Once the
        // chunk is done the reporter may let the batch go: nothing here touches it after.
        const bool last = --batch.chunksLeft == 0 && !dryRun_;
        if (last) {
            batch.names = {};
        }
        chunk.done = true;
        if (last) {
            Release();
        }
    }

    // The reporter is done with a batch: a dry run lets its names go only now.
    void Done(std::size_t index) {
        {
            const std::lock_guard lock(mutex_);
            if (index == dropped_) {
                batches_.pop_front();
                dropped_++;
            }
        }
        if (dryRun_) {
            Release();
        }
    }

    void Release() {
        {
            const std::lock_guard lock(mutex_);
            alive_--;
        }
        ReadAheadIfRoom();
    }

    void ReadAheadIfRoom() {
        {
            const std::lock_guard lock(mutex_);
            if (finished_ || reading_ || alive_ >= kBatchesAhead) {
                return;
            }
            reading_ = true;
        }
        pool_.Queue([this] {
            ReadNext();
            {
                const std::lock_guard lock(mutex_);
                reading_ = false;
            }
            ReadAheadIfRoom();
        });
    }

    ListedFolder listed_;
    bool dryRun_;
    WorkPool& pool_;
    std::mutex mutex_;  // guards batches_, dropped_, taken_, tasks_, alive_ and reading_
    std::deque<std::unique_ptr<Batch>> batches_;
    std::size_t dropped_ = 0;  // batches reported and let go, before batches_.front()
    struct Place {
        std::size_t batch;  // counted from the first batch read
        std::size_t chunk;
    } taken_{0, 0};          // the next chunk for a task to take
    unsigned tasks_ = 0;     // deleting tasks queued or running
    std::size_t alive_ = 0;  // batches read whose names are still held
    bool reading_ = false;
    std::atomic<std::size_t> batchesRead_{0};
    std::atomic<bool> finished_{false};
};

// Every folder is counted first and starts deleting at once, all of them on one pool; the host
// hears of each folder's files in turn exactly as from the one-at-a-time run.
bool CleanFoldersInParallel(std::span<const CleanRule> rules, const std::string& projectDirectory,
                            DeleteExe deleteExe, CleanerFiles& files, CleanerHost& host) {
    std::vector<ListedFolder> listed;
    for (const auto& rule : rules) {
        for (const auto& directory : DirectoriesOfRule(rule, projectDirectory, files)) {
            listed.push_back(ListFolder(rule, directory, projectDirectory, deleteExe, files));
        }
    }
    WorkPool pool(
        1 + kThreadsPerFolder * static_cast<unsigned>(listed.size()),
        [&files](std::function<void()> body) { return files.StartThread(std::move(body)); });
    std::deque<FolderDeletion> deletions;
    for (auto& folder : listed) {
        deletions.emplace_back(std::move(folder), files.DryRun(), pool);
    }
    bool anyDeleted = false;
    for (auto& deletion : deletions) {
        anyDeleted = deletion.Report(host) || anyDeleted;
    }
    pool.Run();  // the last read of each folder, which found nothing more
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
