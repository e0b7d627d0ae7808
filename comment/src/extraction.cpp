#include "comment/extraction.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>

namespace comment {

namespace {

bool IsDestinationFailure(ScanResult result) {
    return result == kDestinationNotOpened || result == kWriteFailed;
}

// The run's shared result file takes the extract when some source was scanned and the
// destination never failed; otherwise the destination keeps what it held.
void FinishRunResult(std::optional<velmora::ResultFile>& result, bool anyScanned,
                     const std::string& lastSource, ExtractionOutcome& outcome,
                     ExtractionHost& host) {
    if (!result) {
        return;
    }
    if (!anyScanned || outcome.destinationFailed) {
        result->Abandon();
        return;
    }
    int systemError = 0;
    if (!result->Commit(systemError)) {
        errno = systemError;
        host.ShowMessage(kWriteFailedText, kErrorTitle);
        host.ReportFailedScan(lastSource, kWriteFailed);
        outcome.failedSources++;
        outcome.destinationFailed = true;
    }
}

// The first source that is the destination file itself, under any name. Writing the run's
// result would destroy it, so such a run writes nothing at all.
const std::string* SourceThatIsTheDestination(const Extraction& extraction) {
    struct stat destination {};
    if (extraction.destinationFd >= 0 ||
        stat(extraction.destinationPath.c_str(), &destination) != 0) {
        return nullptr;  // standard output is checked per source by the scanner
    }
    for (const std::string& source : extraction.sources) {
        struct stat status {};
        if (stat(source.c_str(), &status) == 0 && status.st_dev == destination.st_dev &&
            status.st_ino == destination.st_ino) {
            return &source;
        }
    }
    return nullptr;
}

}  // namespace

ExtractionOutcome ExtractComments(const Extraction& extraction, ExtractionHost& host) {
    ExtractionOutcome outcome;
    if (const std::string* source = SourceThatIsTheDestination(extraction)) {
        host.ShowMessage(kSameFileText, kErrorTitle);
        host.ReportFailedScan(*source, kSameFile);
        outcome.failedSources = extraction.sources.size();
        return outcome;
    }
    bool anyScanned = false;
    // Several sources into a file: one result for the whole run, so that a signal or a failed
    // write part way leaves the destination as it was, not with the first sources' extract.
    std::optional<velmora::ResultFile> runResult;
    const bool sharesResult = extraction.sources.size() > 1 && extraction.destinationFd < 0;
    // "APPEND !" answers the user's --append, once a run, not the appends that follow.
    bool noticeDue = extraction.append;
    for (std::size_t i = 0; i < extraction.sources.size(); ++i) {
        const std::string& source = extraction.sources[i];
        const auto language = FindLanguage(source);
        if (!language) {
            host.ReportNoScanner(source);
            outcome.failedSources++;
            continue;
        }
        ScanOptions options;
        options.append = extraction.append || anyScanned;
        options.appendNotice = noticeDue;
        options.lineLabels = extraction.lineLabels;
        options.destinationFd = extraction.destinationFd;
        options.escapeForTerminal = extraction.escapeForTerminal;
        if (sharesResult) {
            options.runResult = &runResult;
            options.runAppends = extraction.append;
        }
        const ScanResult result =
            ScanComments(*language, source, extraction.destinationPath, options, host);
        noticeDue = noticeDue && *language != Language::C;
        if (result >= 0) {
            anyScanned = true;
            continue;
        }
        host.ReportFailedScan(source, result);
        outcome.failedSources++;
        if (IsDestinationFailure(result)) {
            outcome.destinationFailed = true;
            outcome.failedSources += extraction.sources.size() - i - 1;
            break;
        }
    }
    if (!extraction.sources.empty()) {
        FinishRunResult(runResult, anyScanned, extraction.sources.back(), outcome, host);
    }
    return outcome;
}

}  // namespace comment
