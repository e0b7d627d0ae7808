// The one run of the scanners, for the dialog (one source) and the command line (several
// sources in order) alike: it owns the destination, a file or a descriptor, for the whole run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comment/scanners.h"
#include "comment/strip_host.h"
#include "velmora/system_error.h"

namespace comment {

struct Extraction {
    std::vector<std::string> sources;
    std::string destinationPath;     // not used when destinationFd is 0 or more
    int destinationFd = -1;          // standard output, for DESTINATION "-"
    std::string destinationName;     // the descriptor's name in error values
    bool escapeForTerminal = false;  // that descriptor is a terminal
    bool append = false;             // the first scan appends instead of replacing
    bool lineLabels = false;         // each comment preceded by "PATH:LINE: "
    // The helper threads each source gets, at most kMostHelpers; by default those that pay for
    // its size on the processors this process may use, for an extract that goes to tmpfs
    // (none for a source of a block or less, on one processor, or on a disk's file system).
    // Tests force the smallest and the largest choice.
    std::optional<std::size_t> helpers;
};

// A source's helper threads: one that writes the extract behind the scan.
inline constexpr std::size_t kMostHelpers = 1;

class ExtractionHost : public StripHost {
  public:
    // The source's extension has no scanner; it is skipped.
    virtual void ReportNoScanner(const std::string& source) = 0;
    // The source's scan failed with `result`, its message already shown through ShowMessage;
    // `error` is the system call that failed (errorNumber 0 for the same-file refusal, where
    // none did).
    virtual void ReportFailedScan(const std::string& source, ScanResult result,
                                  const velmora::SystemError& error) = 0;
};

struct ExtractionOutcome {
    std::size_t failedSources = 0;   // skipped, or their scan failed
    bool destinationFailed = false;  // the destination could not be opened or written
    ScanResult characters = 0;       // read from the sources that were scanned
};

// Scans each source with the scanner of its extension, each in the frame of one scan: the
// source is opened first (the first C source, with append, then shows "APPEND !", whether it
// opened or not); then it is checked against the destination's device and inode, taken once
// at the start; the destination is opened when the first scan gets that far; the bar is
// prepared, stepped about ten times and once more at the end. A source without a scanner is
// reported and nothing at all is done for it.
//
// Until one scan has succeeded the destination is replaced (or, with append, added to); every
// later source is added as with append, so the destination ends with the comments of every
// source that could be scanned, in order, and a source that failed to read adds nothing. A
// source that cannot be opened or read is reported and the next one scanned; a destination
// that cannot be opened or written ends the run, since every further source would fail on it
// too. A file destination gets one result file for the whole run, which takes the
// destination's name at the end only when some source was scanned and no write failed: a
// signal or a failed write part way leaves the destination as it was. A source that is that
// destination file under any name refuses the whole run, so no source is lost; one that is the
// destination descriptor is skipped.
ExtractionOutcome ExtractComments(const Extraction& extraction, ExtractionHost& host);

// Whether the descriptor is open (a closed one's number would go to the first source opened,
// which would then look like the destination); the error names it `name`.
std::optional<velmora::SystemError> ClosedDescriptor(int fd, std::string_view name);

}  // namespace comment
