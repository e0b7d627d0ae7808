// What the command line does with each file a run selects: deletes it or moves it to the trash
// (in a dry run, only checks that it could), and counts the files and bytes for the summary
// line that ends every run.
#pragma once

#include <cstdint>
#include <string>

#include "tidrak/cleaner.h"
#include "tidrak/local_file_system.h"
#include "tidrak/trash.h"

namespace tidrak {

enum class Disposal { Delete, Trash };

struct DisposalTally {
    std::uint64_t files = 0;   // deleted or trashed (or that would be)
    std::uint64_t bytes = 0;   // the sum of their sizes
    std::uint64_t failed = 0;  // selected files that stayed where they were
};

// A byte count in binary units with one decimal: "512 B", "1.5 KiB", "1.0 MiB" (1048575
// bytes too: a value that rounds up to 1024 of a unit is written in the next), up to EiB.
std::string FormatByteSize(std::uint64_t bytes);

// The summary line, without a line end:
// "3 files deleted, 1572864 bytes freed (1.5 MiB), 1 file could not be deleted"; a dry run says
// what "would be" done, a run into the trash what was "moved to the trash".
std::string FormatSummary(const DisposalTally& tally, Disposal disposal, bool dryRun);

class FileDisposer {
  public:
    FileDisposer(Disposal disposal, bool dryRun, LocalFileSystem& fileSystem, Trash& trash);

    // Removed when the file was deleted or trashed (or, in a dry run, would be); Vanished when
    // it was gone already, which counts neither way. A file that the real run's checks refuse
    // (not a regular file, read-only, a folder that keeps it) stays, and so does one the trash
    // does not take: it is never deleted instead. `reason` then says why the trash refused.
    Removal Dispose(const std::string& path, std::string& reason);

    const DisposalTally& tally() const { return tally_; }

  private:
    Removal Act(const std::string& path, std::uint64_t& size, std::string& reason);
    Removal TrashFile(const std::string& path, std::uint64_t& size, std::string& reason);

    Disposal disposal_;
    bool dryRun_;
    LocalFileSystem& fileSystem_;
    Trash& trash_;
    DisposalTally tally_;
};

}  // namespace tidrak
