// The one way a run removes anything: what it does with an entry of a folder it holds open.
// It deletes the entry (a file, or a subfolder emptied before), moves it to the trash, or in a
// dry run only checks that it could, by the same checks. The one-project run takes each
// selected file through here, the cleaning of a tree every entry of every output.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "tidrak/fs/folder.h"
#include "tidrak/fs/tally.h"
#include "tidrak/fs/trash.h"

namespace tidrak {

// Whether the file has a write bit for anyone: Tidrak's rule keeps a file with none, whoever
// runs it (root too).
bool HasWriteBit(const struct stat& status);

// The reason an entry is kept that is no longer the one found.
inline constexpr const char* kChangedReason = "changed since it was found, kept";

// What an entry must be for the run to take it.
struct EntryRule {
    // Tidrak's rule for the files it selects by extension: a regular file with a write bit,
    // root or not. Off for the entries inside an output folder, which go whatever they are.
    bool selectedFile = true;
    // The very entry found before (a folder, or a file), checked again just before it goes.
    std::optional<FileId> found;
    bool folder = false;
};

// What a run does with the entries of one folder. One disposer per folder; Dispose may be
// called from several threads at once (into the trash, only when the Trash allows it).
class FileDisposer {
  public:
    // The folder as the run opened it, and its path as the messages name it (and the trash
    // records it).
    FileDisposer(Disposal disposal, bool dryRun, Trash& trash, const Folder& folder,
                 std::string folderPath);

    // Removed when the entry `name` was deleted or trashed (or, in a dry run, would be);
    // Vanished when it was gone already, which counts neither way. Deleting takes one fstatat
    // (the size, the mode and the identity) and one unlinkat, whose refusal is the outcome's
    // error. The dry run predicts what unlinkat would answer from the same fstatat and the
    // folder's rights, read once: write and search permission, and in a sticky folder the user's
    // own entry or folder. The trash is handed only what the dry run accepts, and moves it out
    // of the folder held open; an entry it does not take stays, with the reason, and is never
    // deleted instead. A folder entry is only ever trashed here; deleting one is emptying it
    // and then RemoveEmptied.
    FileOutcome Dispose(const std::string& name, const EntryRule& rule = {}) const;

    // Removes the subfolder `name`, emptied before; in a dry run, predicts whether the system
    // would (its status is the subfolder's own). 0, or the errno value.
    int RemoveEmptied(const std::string& name, const struct stat& status) const;

    const std::string& folderPath() const { return folderPath_; }

  private:
    FileOutcome Delete(const std::string& name, const EntryRule& rule) const;
    FileOutcome Check(const std::string& name, const EntryRule& rule) const;
    FileOutcome TrashEntry(const std::string& name, FileOutcome check) const;
    int ChangeRefusal(const struct stat& entry) const;

    Disposal disposal_;
    bool dryRun_;
    Trash& trash_;
    const Folder& folder_;
    std::string folderPath_;
    // Read once, for the dry run's checks and the trash's; a deletion asks unlinkat instead.
    std::optional<struct stat> folderStatus_;
    int folderChangeError_ = 0;
};

// The line a console prints for a refused entry:
//   "tidrak: PATH: Permission denied"                          (the system's reason)
//   "tidrak: PATH: changed since it was found, kept"           (the run's own)
//   "tidrak: PATH: not moved to the trash, kept: REASON"       (the trash did not take it)
std::string RefusalLine(const std::string& program, const std::string& path,
                        const FileOutcome& outcome);

}  // namespace tidrak
