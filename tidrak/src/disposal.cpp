/*
 * Disposes of files one at a time, by deletion or by a move to the trash, and words the totals for
 * the user. Dispose runs one path through Act, which picks the route from the mode and the dry-run
 * flag, and then adds the outcome to the tally. A dry run takes the same route but ends in a
 * check, so its tally counts what would have gone. FormatSummary turns such a tally into one line
 * of text.
 */
#include "tidrak/disposal.h"

#include <sys/stat.h>

#include <cerrno>

namespace tidrak {

namespace {

std::string Counted(std::uint64_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

}  // namespace

std::string FormatByteSize(std::uint64_t bytes) {
    constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    std::size_t unit = 0;
    std::uint64_t size = 1024;
    // Stops at the last unit, so size never shifts past 2^60 and the division stays valid.
    while (unit + 1 < std::size(kUnits) && bytes / size >= 1024) {
        ++unit;
        size <<= 10;
    }
    // Tenths of the unit, rounded half up; the remainder times 10 stays below 2^64 even for EiB.
    const std::uint64_t whole = bytes / size;
    const std::uint64_t rest = bytes % size;
    // For 1536 bytes, whole is 1 and rest is 512, so tenths is 10 + (5120 + 512) / 1024 = 15,
    // shown as "1.5 KiB".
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
    // Only deletion claims space as freed; for the trash just the amount is given.
    const std::string bytes = Counted(tally.bytes, "byte", "bytes") +
                              (trash ? "" : done + "freed") + " (" + FormatByteSize(tally.bytes) +
                              ")";
    const std::string failed = Counted(tally.failed, "file", "files") + " could not be " +
                               (trash ? "moved to the trash" : "deleted");
    return files + ", " + bytes + ", " + failed;
}

FileDisposer::FileDisposer(Disposal disposal, bool dryRun, LocalFileSystem& fileSystem,
                           Trash& trash)
    : disposal_(disposal), dryRun_(dryRun), fileSystem_(fileSystem), trash_(trash) {}

Removal FileDisposer::Dispose(const std::string& path, std::string& reason) {
    reason.clear();
    std::uint64_t size = 0;  // taken by the check, before the file goes
    const Removal removal = Act(path, size, reason);
    // A vanished file counts neither as removed nor as failed.
    if (removal == Removal::Removed) {
        tally_.files++;
        tally_.bytes += size;
    } else if (removal == Removal::Refused) {
        tally_.failed++;
    }
    return removal;
}

Removal FileDisposer::Act(const std::string& path, std::uint64_t& size, std::string& reason) {
    if (disposal_ == Disposal::Trash) {
        return TrashFile(path, size, reason);
    }
    return dryRun_ ? fileSystem_.CheckRemoval(path, &size) : fileSystem_.RemoveFile(path, &size);
}

// The trash takes only what the run would delete, so --trash never reaches further.
Removal FileDisposer::TrashFile(const std::string& path, std::uint64_t& size, std::string& reason) {
    // This check also fills in size, which the tally needs once the move succeeds.
    const Removal check = fileSystem_.CheckRemoval(path, &size);
    if (check != Removal::Removed) {
        return check;
    }
    if (dryRun_) {
        return trash_.CanTrash(path, reason) ? Removal::Removed : Removal::Refused;
    }
    if (trash_.MoveToTrash(path, reason)) {
        return Removal::Removed;
    }
    // The move failed, so look whether the entry is still there. lstat does not follow links, so a
    // dangling link still counts as present, and an error other than ENOENT counts as a refusal.
    struct stat status {};
    return lstat(path.c_str(), &status) != 0 && errno == ENOENT ? Removal::Vanished
                                                                : Removal::Refused;
}

}  // namespace tidrak
