#include "comment/extraction.h"

namespace comment {

namespace {

bool IsDestinationFailure(ScanResult result) {
    return result == kDestinationNotOpened || result == kWriteFailed;
}

}  // namespace

ExtractionOutcome ExtractComments(const Extraction& extraction, ExtractionHost& host) {
    ExtractionOutcome outcome;
    bool anyScanned = false;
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
    return outcome;
}

}  // namespace comment
