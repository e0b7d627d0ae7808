#include "tidrak/fs/disposal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "velmora/command_line.h"
#include "velmora/terminal_text.h"

namespace tidrak {

bool HasWriteBit(const struct stat& status) {
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

FileDisposer::FileDisposer(Disposal disposal, bool dryRun, Trash& trash, const Folder& folder,
                           std::string folderPath)
    : disposal_(disposal),
      dryRun_(dryRun),
      trash_(trash),
      folder_(folder),
      folderPath_(std::move(folderPath)) {
    if (dryRun_ || disposal_ == Disposal::Trash) {
        const auto status = folder_.Status();
        folderChangeError_ = status ? folder_.ChangeError() : status.error;
        if (status) {
            folderStatus_ = *status;
        }
    }
}

FileOutcome FileDisposer::Dispose(const std::string& name, const EntryRule& rule) const {
    if (disposal_ == Disposal::Delete && !dryRun_) {
        return Delete(name, rule);
    }
    FileOutcome outcome = Check(name, rule);
    if (disposal_ != Disposal::Trash) {
        return outcome;
    }
    if (outcome.removal == Removal::Removed) {
        return TrashEntry(name, std::move(outcome));
    }
    // An entry changed since it was found is one the trash was not given.
    outcome.byTrash = !outcome.reason.empty();
    return outcome;
}

namespace {

FileOutcome Refused(int error, std::string reason = {}) {
    FileOutcome outcome(Removal::Refused);
    outcome.error = error;
    outcome.reason = std::move(reason);
    return outcome;
}

FileOutcome Unexaminable(int error) {
    FileOutcome outcome = Refused(error);
    if (error == ENOENT) {
        outcome.removal = Removal::Vanished;
    }
    return outcome;
}

// What the entry's status, just examined, allows: Removed when the rule lets it go on, with its
// size and identity for the tally.
FileOutcome ByStatus(const StatusRead& status, const EntryRule& rule) {
    if (!status) {
        return Unexaminable(status.error);
    }
    if (rule.found && (!IsSameFile(*status, rule.found->device, rule.found->inode) ||
                       S_ISDIR(status->st_mode) != rule.folder)) {
        return Refused(0, kChangedReason);
    }
    if (rule.selectedFile && (!S_ISREG(status->st_mode) || !HasWriteBit(*status))) {
        return Removal::Refused;
    }
    FileOutcome outcome(Removal::Removed);
    outcome.size = status->st_size > 0 ? static_cast<std::uint64_t>(status->st_size) : 0;
    outcome.diskSize = DiskSpaceOf(*status);
    outcome.id = {status->st_dev, status->st_ino};
    outcome.linked = !S_ISDIR(status->st_mode) && status->st_nlink > 1;
    return outcome;
}

}  // namespace

FileOutcome FileDisposer::Delete(const std::string& name, const EntryRule& rule) const {
    FileOutcome outcome = ByStatus(folder_.Examine(name), rule);
    if (outcome.removal != Removal::Removed) {
        return outcome;
    }
    // Whatever else forbids it (the folder's rights, a sticky folder, a read-only file system,
    // a busy file, a folder in its place) unlinkat says itself.
    if (const int error = folder_.Unlink(name); error != 0) {
        outcome.removal = error == ENOENT ? Removal::Vanished : Removal::Refused;
        outcome.error = error;
    }
    return outcome;
}

// Removing an entry changes the folder: it needs write and search permission there, and in a
// sticky folder the entry or the folder must be the user's own (root may do either).
int FileDisposer::ChangeRefusal(const struct stat& entry) const {
    if (folderChangeError_ != 0) {
        return folderChangeError_;
    }
    static const uid_t user = geteuid();
    const bool sticky = (folderStatus_->st_mode & S_ISVTX) != 0;
    if (sticky && user != 0 && entry.st_uid != user && folderStatus_->st_uid != user) {
        return EPERM;  // what unlinkat answers in a sticky folder
    }
    return 0;
}

FileOutcome FileDisposer::Check(const std::string& name, const EntryRule& rule) const {
    const auto status = folder_.Examine(name);
    FileOutcome outcome = ByStatus(status, rule);
    if (outcome.removal != Removal::Removed) {
        return outcome;
    }
    if (const int error = ChangeRefusal(*status); error != 0) {
        return Refused(error);
    }
    return outcome;
}

int FileDisposer::RemoveEmptied(const std::string& name, const struct stat& status) const {
    return dryRun_ ? ChangeRefusal(status) : folder_.RemoveSubdirectory(name);
}

// The trash is handed the entry of the folder held open; a dry run only asks whether it would
// take it.
FileOutcome FileDisposer::TrashEntry(const std::string& name, FileOutcome check) const {
    const std::string path = folderPath_ + "/" + name;
    const tidrak::TrashEntry entry{folder_, name, path};
    FileOutcome kept = Refused(0);
    kept.byTrash = true;
    if (dryRun_) {
        return trash_.CanTrash(entry, kept.reason) ? check : kept;
    }
    if (trash_.MoveToTrash(entry, kept.reason)) {
        return check;
    }
    if (folder_.Examine(name).error == ENOENT) {
        return Removal::Vanished;
    }
    return kept;
}

std::string RefusalLine(const std::string& program, const std::string& path,
                        const FileOutcome& outcome) {
    const std::string subject = program + ": " + velmora::EscapeForTerminal(path) + ": ";
    if (outcome.byTrash) {
        const std::string reason =
            outcome.reason.empty() ? std::strerror(RefusalError(outcome)) : outcome.reason;
        return subject + "not moved to the trash, kept: " + velmora::EscapeForTerminal(reason);
    }
    if (!outcome.reason.empty()) {
        return subject + outcome.reason;
    }
    return velmora::cli::SystemErrorLine(program, path, RefusalError(outcome));
}

}  // namespace tidrak
