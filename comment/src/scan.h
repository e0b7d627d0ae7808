// A scanner: the machine of one language run over a source into a sink. It never sees the
// destination; the run (extraction.cpp) opens, checks and commits that.
#pragma once

#include <string>

#include "comment/scanners.h"
#include "text_files.h"
#include "velmora/host.h"

namespace comment {

struct ScanOptions {
    // The destination is added to: a block comment's */ stays, as a write position that can
    // only move forward leaves it.
    bool append = false;
    // Each comment preceded by "PATH:LINE: ", PATH being sourceName.
    bool lineLabels = false;
    std::string sourceName;
};

// Prepares the bar (range 0 to 100, step 10, position 0) and steps it whenever a tenth of
// `size` characters has been read; the one step after the end is the caller's. Returns the
// number of characters read, or kReadFailed (the reason in source.errorNumber()). Stops early
// when the sink has failed.
ScanResult ScanText(Language language, const ScanOptions& options, TextSource& source,
                    TextSink& sink, long long size, velmora::ProgressBar& progress);

}  // namespace comment
