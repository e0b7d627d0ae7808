// What a run counts and how it says so: what became of each file it asked to remove, the tally
// of a run (files, bytes with a hard-linked file's counted once, refusals) and the summary line
// that ends every command-line run, for one project and for a tree alike.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace tidrak {

enum class Disposal { Delete, Trash };

// What became of an entry a run asked to remove (or, in a dry run, would ask to).
enum class Removal {
    Removed,
    Vanished,  // it was gone already: nothing to report
    Refused,   // it is still there: "could not be deleted"
};

// A file as the system names it: its device and inode.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileId&) const = default;
};

// What the removal learnt of one entry.
struct FileOutcome {
    FileOutcome(Removal what = Removal::Removed) : removal(what) {}  // NOLINT: implicit
    Removal removal;
    std::uint64_t size = 0;      // the size examined just before it went (or, dry, would go)
    std::uint64_t diskSize = 0;  // and the disk space it held, as du counts it
    FileId id;                   // the file examined, and whether it had further names
    bool linked = false;
    int error = 0;  // why it stayed, an errno value; 0 for a refusal by mode bits or by `reason`
    std::string reason;    // or why it was kept: the trash's reason, a change since it was found
    bool byTrash = false;  // it was the trash that did not take it
};

// The disk space an entry holds, as du counts it: its allocated blocks of 512 bytes.
inline std::uint64_t DiskSpaceOf(const struct stat& status) {
    return status.st_blocks > 0 ? static_cast<std::uint64_t>(status.st_blocks) * 512 : 0;
}

// The errno value a refused file stands for: the system's own, or for a file refused by its mode
// bits, which has none, the "Permission denied" the system would answer for a read-only file.
int RefusalError(const FileOutcome& outcome);

// A sum of sizes. Sparse files can make it pass 2^64 bytes: it then stays at the largest value
// and says that it is past it, instead of wrapping round to a small number.
class ByteTotal {
  public:
    ByteTotal(std::uint64_t bytes = 0) : bytes_(bytes) {}  // NOLINT: implicit, a plain count
    void Add(std::uint64_t bytes);
    void Add(const ByteTotal& other);
    // The exact sum, or the largest value once past().
    std::uint64_t bytes() const { return bytes_; }
    // Whether the sum is 2^64 bytes or more.
    bool past() const { return past_; }
    bool operator==(const ByteTotal&) const = default;
    // Larger first in a list: a total past 2^64 is larger than any other.
    bool operator<(const ByteTotal& other) const {
        return std::pair(past_, bytes_) < std::pair(other.past_, other.bytes_);
    }

  private:
    std::uint64_t bytes_ = 0;
    bool past_ = false;
};

// A ByteTotal that several threads add to.
class SharedByteTotal {
  public:
    void Add(std::uint64_t bytes);
    void Add(const ByteTotal& total);
    ByteTotal Load() const;

  private:
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<bool> past_{false};
};

// What a run, or one part of it, did.
struct TallyFigures {
    std::uint64_t files = 0;  // removed (or that would be)
    ByteTotal bytes;          // the sum of their sizes, a hard-linked file's once
    // The disk space that went with them, as du counts it: the files' allocated blocks (a
    // hard-linked file's once) and the removed folders' own.
    ByteTotal diskBytes;
    std::uint64_t failed = 0;
};

// The files with further names that a run has counted already, so that a hard-linked file
// counts its bytes once, whichever of its names goes first. Several threads may ask at once.
class HardLinks {
  public:
    // True the first time the file is met; a file with one name counts unless it had further
    // names when one of them was counted (they went since).
    bool CountsOnce(const FileId& id, bool linked);

  private:
    std::mutex mutex_;
    std::set<FileId> counted_;
    std::atomic<bool> any_{false};
};

// The counts of a run, or of one part of it, which several threads may count into at once.
class Tally {
  public:
    // Removed: one file more, its bytes and its disk space (once for a hard-linked file);
    // Refused: one failure more; Vanished counts neither way.
    void Count(const FileOutcome& outcome, HardLinks& links);
    // A folder removed once emptied: the disk space it held itself.
    void CountFolder(std::uint64_t diskSpace);
    // A part found before and moved whole (an output folder into the trash).
    void CountWhole(std::uint64_t files, const ByteTotal& bytes, const ByteTotal& diskBytes);
    void CountFailures(std::uint64_t failures);
    TallyFigures Figures() const;

  private:
    std::atomic<std::uint64_t> files_{0};
    SharedByteTotal bytes_;
    SharedByteTotal diskBytes_;
    std::atomic<std::uint64_t> failed_{0};
};

// The count and the noun that fits it: "1 file", "2 files", "0 files".
std::string Counted(std::uint64_t count, const char* singular, const char* plural);

// A byte count in binary units with one decimal: "512 B", "1.5 KiB", "1.0 MiB" (1048575
// bytes too: a value that rounds up to 1024 of a unit is written in the next), up to EiB.
std::string FormatByteSize(std::uint64_t bytes);
// The same for a total, "more than 16 EiB" once it is past 2^64.
std::string FormatByteSize(const ByteTotal& total);
// "1.5 MiB (1572864 bytes)": the human figure first, then the exact one.
std::string SizeAndBytes(const ByteTotal& total);

// The summary line of a run, without a line end; the human figure first. Its figure is the disk
// space the files held (what deleting them frees, what the trash now holds):
//   "3 files deleted, 1.5 MiB freed (1572864 bytes), 1 file could not be deleted"
//   "1 file would be deleted, 1.5 MiB would be freed (1572864 bytes), 0 files could not be
//    deleted"
//   "3 files moved to the trash, 1.5 MiB (1572864 bytes), 1 file could not be moved to the trash"
std::string FormatSummary(const TallyFigures& figures, Disposal disposal, bool dryRun);
// The same for a cleaning of a tree, which counts the projects cleaned:
//   "3 projects cleaned, 2.1 GiB freed (2254857830 bytes), 0 files could not be deleted"
//   "4 projects cleaned, 4.2 KiB moved to the trash (4273 bytes), 2 files could not be moved to
//    the trash"
std::string FormatSummary(std::uint64_t projectsCleaned, const TallyFigures& figures,
                          Disposal disposal, bool dryRun);

}  // namespace tidrak
