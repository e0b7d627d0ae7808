/*
 * Drives one source through ExtractComments and reduces the outcome to a single ScanResult, while
 * the host passed in keeps the calls and failures for the test to inspect.
 */
#include "recording_host.h"

#include <algorithm>
#include <iterator>

namespace comment::testing {

std::vector<std::string> RecordingHost::CallsWithoutSteps() const {
    std::vector<std::string> result;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(result),
                 [](const std::string& call) { return call != "stepit"; });
    return result;
}

}  // namespace comment::testing

namespace comment::testing {

ScanResult ScanOne(const std::string& source, const std::string& destination, bool append,
                   RecordingHost& host, bool lineLabels, std::optional<std::size_t> helpers) {
    Extraction extraction;
    extraction.sources = {source};
    extraction.destinationPath = destination;
    extraction.append = append;
    extraction.lineLabels = lineLabels;
    extraction.helpers = helpers;
    const ExtractionOutcome outcome = ExtractComments(extraction, host);
    // A failure takes precedence over the count. The host's failures are not cleared here, so
    // after a failed run a later one needs a fresh host, or the old failure comes back.
    return host.failures.empty() ? outcome.characters : host.failures.back();
}

}  // namespace comment::testing
