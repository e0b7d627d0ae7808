/*
 * Adds up what became of files and puts the totals into words. Tally::Count takes one outcome,
 * asks HardLinks whether its bytes are still to be counted, and adds them to totals that stop at
 * the largest 64-bit value and remember having passed it. Figures loads the counters one after
 * another, so figures taken while other threads still count may mix moments. The format functions
 * work on that plain copy.
 */
#include "tidrak/fs/tally.h"

#include <cerrno>
#include <iterator>
#include <limits>

namespace tidrak {

namespace {

constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

}  // namespace

int RefusalError(const FileOutcome& outcome) {
    // A refusal without an error number becomes EACCES, so the result is never 0.
    return outcome.error != 0 ? outcome.error : EACCES;
}

void ByteTotal::Add(std::uint64_t bytes) {
    // Compared by subtraction because the sum itself could wrap: at 10 below the largest value,
    // adding 10 still fits and adding 11 saturates.
    if (bytes > kLargest - bytes_) {
        bytes_ = kLargest;
        past_ = true;
    } else {
        bytes_ += bytes;
    }
}

void ByteTotal::Add(const ByteTotal& other) {
    Add(other.bytes_);
    // The flag is carried over by itself: the largest value added to an empty total just fits and
    // would not set it.
    past_ = past_ || other.past_;
}

void SharedByteTotal::Add(std::uint64_t bytes) {
    std::uint64_t current = bytes_.load(std::memory_order_relaxed);
    for (;;) {
        // Worked out afresh each round, since a failed exchange loads the value another thread
        // stored into current.
        const bool past = bytes > kLargest - current;
        if (bytes_.compare_exchange_weak(current, past ? kLargest : current + bytes,
                                         std::memory_order_relaxed)) {
            if (past) {
                past_.store(true, std::memory_order_relaxed);
            }
            return;
        }
    }
}

void SharedByteTotal::Add(const ByteTotal& total) {
    Add(total.bytes());
    if (total.past()) {
        // The total already stands at the largest value here, so adding it again overflows and
        // sets past_.
        Add(kLargest);
    }
}

ByteTotal SharedByteTotal::Load() const {
    ByteTotal total(bytes_.load(std::memory_order_relaxed));
    if (past_.load(std::memory_order_relaxed)) {
        total.Add(kLargest);
    }
    return total;
}

// A linked file counts the first time its id is seen. Of two names of one file, the first comes as
// linked and is counted; the second, by then the last name, may come as not linked and must still
// be found in counted_. The lock is skipped only while no linked file has been seen.
bool HardLinks::CountsOnce(const FileId& id, bool linked) {
    if (!linked && !any_.load(std::memory_order_relaxed)) {
        return true;
    }
    const std::lock_guard lock(mutex_);
    if (linked) {
        any_ = true;
        return counted_.insert(id).second;
    }
    return counted_.count(id) == 0;
}

void Tally::Count(const FileOutcome& outcome, HardLinks& links) {
    switch (outcome.removal) {
        case Removal::Removed:
            // Each removed name is a file, even when its bytes were counted under another name.
            files_++;
            if (links.CountsOnce(outcome.id, outcome.linked)) {
                bytes_.Add(outcome.size);
                diskBytes_.Add(outcome.diskSize);
            }
            break;
        case Removal::Refused:
            failed_++;
            break;
        case Removal::Vanished:
            break;
    }
}

void Tally::CountFolder(std::uint64_t diskSpace) {
    diskBytes_.Add(diskSpace);
}

void Tally::CountWhole(std::uint64_t files, const ByteTotal& bytes, const ByteTotal& diskBytes) {
    files_ += files;
    bytes_.Add(bytes);
    diskBytes_.Add(diskBytes);
}

void Tally::CountFailures(std::uint64_t failures) {
    failed_ += failures;
}

TallyFigures Tally::Figures() const {
    return {files_.load(), bytes_.Load(), diskBytes_.Load(), failed_.load()};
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
    // 1536 bytes give whole 1 and rest 512, so 10 + (5120 + 512) / 1024 = 15 tenths, "1.5 KiB".
    std::uint64_t tenths = whole * 10 + (rest * 10 + size / 2) / size;
    // Rounding can reach 1024.0 of a unit: 1048575 bytes come to 10240 tenths of a KiB and are
    // shown as "1.0 MiB".
    if (tenths >= 10240 && unit + 1 < std::size(kUnits)) {
        ++unit;
        tenths = 10;  // 1023.95 of a unit and up is 1.0 of the next
    }
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + kUnits[unit];
}

std::string FormatByteSize(const ByteTotal& total) {
    return total.past() ? "more than 16 EiB" : FormatByteSize(total.bytes());
}

namespace {

// "1572864 bytes", or for a total past 2^64 "more than 18446744073709551615 bytes".
std::string ExactBytes(const ByteTotal& total) {
    return (total.past() ? "more than " : "") + Counted(total.bytes(), "byte", "bytes");
}

enum class Subject { Files, Projects };

// A dry run over files gives, for example, "3 files would be deleted, 1.5 KiB would be freed (1536
// bytes), 0 files could not be deleted". The sizes are those on disk, not the files' lengths.
std::string Summary(Subject subject, std::uint64_t done, const TallyFigures& figures,
                    Disposal disposal, bool dryRun) {
    const bool trash = disposal == Disposal::Trash;
    const std::string would = dryRun ? " would be " : " ";
    const char* const action = trash ? "moved to the trash" : "deleted";
    std::string first;
    std::string freed;  // what the bytes underwent, between the two figures
    if (subject == Subject::Files) {
        first = Counted(done, "file", "files") + would + action;
        // Empty for the trash, where the first part has already said what happened to the files.
        freed = trash ? "" : would + "freed";
    } else {
        first = Counted(done, "project", "projects") + would + "cleaned";
        freed = would + (trash ? "moved to the trash" : "freed");
    }
    return first + ", " + FormatByteSize(figures.diskBytes) + freed + " (" +
           ExactBytes(figures.diskBytes) + "), " + Counted(figures.failed, "file", "files") +
           " could not be " + action;
}

}  // namespace

std::string SizeAndBytes(const ByteTotal& total) {
    return FormatByteSize(total) + " (" + ExactBytes(total) + ")";
}

std::string FormatSummary(const TallyFigures& figures, Disposal disposal, bool dryRun) {
    return Summary(Subject::Files, figures.files, figures, disposal, dryRun);
}

std::string FormatSummary(std::uint64_t projectsCleaned, const TallyFigures& figures,
                          Disposal disposal, bool dryRun) {
    return Summary(Subject::Projects, projectsCleaned, figures, disposal, dryRun);
}

}  // namespace tidrak
