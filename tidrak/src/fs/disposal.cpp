#include "tidrak/fs/disposal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

namespace tidrak {

bool HasWriteBit(const struct stat& status) {
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

std::string Counted(std::uint64_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string FormatByteSize(std::uint64_t bytes) {
    constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    std::size_t unit = 0;
    std::uint64_t size = 1024;
    while (unit + 1 < std::size(kUnits) && bytes / size >= 1024) {
        ++unit;
        size <<= 10;
    }
    // Tenths of the unit, rounded half up; the remainder times 10 stays below 2^64 even for EiB.
    const std::uint64_t whole = bytes / size;
    const std::uint64_t rest = bytes % size;
    std::uint64_t tenths = whole * 10 + (rest * 10 + size / 2) / size;
    if (tenths >= 10240 && unit + 1 < std::size(kUnits)) {
        ++unit;
        tenths = 10;  // 1023.95 of a unit and up is 1.0 of the next
    }
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + kUnits[unit];
}

std::string FormatSummary(const DisposalTally& tally, Disposal disposal, bool dryRun) {
    const bool trash = disposal == Disposal::Trash;
    const std::string done = dryRun ? " would be " : " ";
    const std::string files =
        Counted(tally.files, "file", "files") + done + (trash ? "moved to the trash" : "deleted");
    const std::string bytes = Counted(tally.bytes, "byte", "bytes") +
                              (trash ? "" : done + "freed") + " (" + FormatByteSize(tally.bytes) +
                              ")";
    const std::string failed = Counted(tally.failed, "file", "files") + " could not be " +
                               (trash ? "moved to the trash" : "deleted");
    return files + ", " + bytes + ", " + failed;
}

void DisposalTally::Count(const FileOutcome& outcome) {
    if (outcome.removal == Removal::Removed) {
        files++;
        bytes += outcome.size;
    } else if (outcome.removal == Removal::Refused) {
        failed++;
    }
}

FileDisposer::FileDisposer(Disposal disposal, bool dryRun, Trash& trash, const Folder& folder,
                           std::string folderPath, Reach reach)
    : disposal_(disposal),
      dryRun_(dryRun),
      trash_(trash),
      folder_(folder),
      folderPath_(std::move(folderPath)),
      reach_(reach) {
    if (dryRun_ || disposal_ == Disposal::Trash) {
        const auto status = folder_.Status();
        folderChangeError_ = status ? folder_.ChangeError() : status.error;
        if (status) {
            folderStatus_ = *status;
        }
    }
}

FileOutcome FileDisposer::Dispose(const std::string& name) const {
    if (disposal_ == Disposal::Delete && !dryRun_) {
        return Delete(name);
    }
    FileOutcome outcome = Check(name);
    if (disposal_ == Disposal::Trash && outcome.removal == Removal::Removed) {
        return TrashFile(name, std::move(outcome));
    }
    return outcome;
}

namespace {

FileOutcome Unexaminable(int error) {
    FileOutcome outcome(error == ENOENT ? Removal::Vanished : Removal::Refused);
    outcome.error = error;
    return outcome;
}

// A regular file with a write bit; the size is kept for the summary.
FileOutcome ByMode(const struct stat& status) {
    if (!S_ISREG(status.st_mode) || !HasWriteBit(status)) {
        return Removal::Refused;
    }
    FileOutcome outcome(Removal::Removed);
    outcome.size = status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
    return outcome;
}

// What the file's status, just examined, allows: Removed when the rule lets it go on.
FileOutcome ByStatus(const StatusRead& status) {
    return status ? ByMode(*status) : Unexaminable(status.error);
}

}  // namespace

FileOutcome FileDisposer::Delete(const std::string& name) const {
    const auto status = folder_.Examine(name);
    FileOutcome outcome = ByStatus(status);
    if (outcome.removal != Removal::Removed) {
        return outcome;
    }
    // Whatever else forbids it (the folder's rights, a sticky folder, a read-only file system,
    // a busy file) unlinkat says itself.
    if (const int error = folder_.Unlink(name); error != 0) {
        outcome.removal = error == ENOENT ? Removal::Vanished : Removal::Refused;
        outcome.error = error;
    }
    return outcome;
}

// Unlinking changes the folder: it needs write and search permission there, and in a sticky
// folder the file or the folder must be the user's own (root may do either).
FileOutcome FileDisposer::Check(const std::string& name) const {
    const auto status = folder_.Examine(name);
    FileOutcome outcome = ByStatus(status);
    if (outcome.removal != Removal::Removed) {
        return outcome;
    }
    if (folderChangeError_ != 0) {
        outcome.removal = Removal::Refused;
        outcome.error = folderChangeError_;
        return outcome;
    }
    static const uid_t user = geteuid();
    const bool sticky = (folderStatus_->st_mode & S_ISVTX) != 0;
    if (sticky && user != 0 && status->st_uid != user && folderStatus_->st_uid != user) {
        outcome.removal = Removal::Refused;
        outcome.error = EPERM;  // what unlinkat answers in a sticky folder
    }
    return outcome;
}

// GIO moves by path: the path must still lead to the folder that was listed, checked just
// before each move (the project directory as the user named it, links and all; a subdirectory
// only as itself, never through a link).
FileOutcome FileDisposer::TrashFile(const std::string& name, FileOutcome check) const {
    const std::string path = folderPath_ + "/" + name;
    FileOutcome kept(Removal::Refused);
    if (path.size() >= PATH_MAX) {
        kept.reason = kPathTooLongReason;
        return kept;
    }
    if (dryRun_) {
        return trash_.CanTrash(path, kept.reason) ? check : kept;
    }
    if (!PathLeadsTo(folderPath_, *folderStatus_, reach_ == Reach::Named)) {
        kept.reason = kFolderMovedReason;
        return kept;
    }
    if (trash_.MoveToTrash(path, kept.reason)) {
        return check;
    }
    if (folder_.Examine(name).error == ENOENT) {
        return Removal::Vanished;
    }
    return kept;
}

}  // namespace tidrak
