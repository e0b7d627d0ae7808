// One run of the command line: several sources scanned in the order given into one
// destination, a file or standard output.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "comment/scanners.h"
#include "comment/strip_host.h"

namespace comment {

struct Extraction {
    std::vector<std::string> sources;
    std::string destinationPath;     // not used when destinationFd is 0 or more
    int destinationFd = -1;          // standard output, for DESTINATION "-"
    bool escapeForTerminal = false;  // that descriptor is a terminal
    bool append = false;             // the first scan appends instead of replacing
    bool lineLabels = false;
};

class ExtractionHost : public StripHost {
  public:
    // The source's extension has no scanner; it is skipped.
    virtual void ReportNoScanner(const std::string& source) = 0;
    // The source's scan failed with `result` (its message has come through ShowMessage).
    virtual void ReportFailedScan(const std::string& source, ScanResult result) = 0;
};

struct ExtractionOutcome {
    std::size_t failedSources = 0;   // skipped, or their scan failed
    bool destinationFailed = false;  // the destination could not be opened or written
};

// Scans each source with the scanner of its extension. Until one scan has succeeded the
// destination is replaced (or, with append, added to); every later source is added as with
// append, so the destination ends with the comments of every source that could be scanned, in
// order, and a source that failed to read adds nothing. A destination that is also one of
// the sources is refused before anything is written, so no source is lost. A source without
// a scanner, or one that cannot be opened or read, is reported and the next one scanned; a
// destination that cannot be opened or written ends the run, since every further source would fail
// on it too. With several sources and a file, the run writes one result file, which takes the
// destination's name at the end only when no write failed: a signal or a failed write part way
// leaves the destination as it was. The C scanner's "APPEND !" notice comes once, for --append.
ExtractionOutcome ExtractComments(const Extraction& extraction, ExtractionHost& host);

}  // namespace comment
