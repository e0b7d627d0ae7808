// What a run does with each file it selects: deletes it or moves it to the trash (in a dry run,
// only checks that it could), and counts the files and bytes for the summary line that ends
// every run of the command line.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tidrak/project/cleaner.h"
#include "tidrak/fs/folder.h"
#include "tidrak/fs/trash.h"

namespace tidrak {

enum class Disposal { Delete, Trash };

struct DisposalTally {
    std::uint64_t files = 0;   // deleted or trashed (or that would be)
    std::uint64_t bytes = 0;   // the sum of their sizes
    std::uint64_t failed = 0;  // selected files that stayed where they were

    void Count(const FileOutcome& outcome);
};

// Whether the file has a write bit for anyone: Tidrak's rule keeps a file with none, whoever
// runs it (root too).
bool HasWriteBit(const struct stat& status);

// The count and the noun that fits it: "1 file", "2 files", "0 files".
std::string Counted(std::uint64_t count, const char* singular, const char* plural);

// A byte count in binary units with one decimal: "512 B", "1.5 KiB", "1.0 MiB" (1048575
// bytes too: a value that rounds up to 1024 of a unit is written in the next), up to EiB.
std::string FormatByteSize(std::uint64_t bytes);

// The summary line, without a line end:
// "3 files deleted, 1572864 bytes freed (1.5 MiB), 1 file could not be deleted"; a dry run says
// what "would be" done, a run into the trash what was "moved to the trash".
std::string FormatSummary(const DisposalTally& tally, Disposal disposal, bool dryRun);

// What a run does with each selected file of one folder, relative to the folder's descriptor.
// One disposer per folder; Dispose may be called from several threads at once (into the trash,
// only when the Trash allows it).
class FileDisposer {
  public:
    // The folder as the walk opened it, and its path as the messages name it (the trash, which
    // goes by path, is given that path too). A folder the user named may be reached through a
    // link; one the walk opened below it, never.
    enum class Reach { Named, Child };
    FileDisposer(Disposal disposal, bool dryRun, Trash& trash, const Folder& folder,
                 std::string folderPath, Reach reach = Reach::Named);

    // Removed when the file `name` was deleted or trashed (or, in a dry run, would be); Vanished
    // when it was gone already, which counts neither way. Deleting takes one fstatat (the size,
    // and the mode: a file that is not regular or has no write bit is refused, root or not) and
    // one unlinkat, whose refusal is the outcome's error. The dry run predicts what unlinkat
    // would answer from the same fstatat and the folder's rights, read once: write and search
    // permission, and in a sticky folder the user's own file or folder. The trash takes only what
    // the dry run accepts, and only while the folder's path still leads to the folder that was
    // listed; a file it does not take stays, with the reason, and is never deleted instead.
    FileOutcome Dispose(const std::string& name) const;

  private:
    FileOutcome Delete(const std::string& name) const;
    FileOutcome Check(const std::string& name) const;
    FileOutcome TrashFile(const std::string& name, FileOutcome check) const;

    Disposal disposal_;
    bool dryRun_;
    Trash& trash_;
    const Folder& folder_;
    std::string folderPath_;
    Reach reach_;
    // Read once, for the dry run's checks and the trash's; a deletion asks unlinkat instead.
    std::optional<struct stat> folderStatus_;
    int folderChangeError_ = 0;
};

// The reasons a file is kept out of the trash for its path.
inline constexpr const char* kFolderMovedReason =
    "its folder was moved or replaced after it was listed";
inline constexpr const char* kPathTooLongReason = "its path is too long for the trash";

}  // namespace tidrak
