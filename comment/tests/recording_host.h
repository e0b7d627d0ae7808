// A host that records every call a scan makes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "comment/extraction.h"

namespace comment::testing {

class RecordingHost final : public ExtractionHost {
  public:
    // Kept apart from `calls`, which hold what the user would see.
    void ReportNoScanner(const std::string& source) override { noScanner.push_back(source); }
    void ReportFailedScan(const std::string&, ScanResult result,
                          const velmora::SystemError& error) override {
        failures.push_back(result);
        errors.push_back(error);
    }

    void ShowMessage(const std::string& text, const std::string& title) override {
        calls.push_back("message " + title + ": " + text);
    }
    void ShowNotice(const std::string& text) override { calls.push_back("notice " + text); }
    void SetRange(int lower, int upper) override {
        calls.push_back("range " + std::to_string(lower) + " " + std::to_string(upper));
    }
    void SetStep(int step) override { calls.push_back("step " + std::to_string(step)); }
    void SetPos(int position) override { calls.push_back("pos " + std::to_string(position)); }
    void StepIt() override {
        calls.push_back("stepit");
        steps++;
    }

    // The calls with the run of StepIt calls left out.
    std::vector<std::string> CallsWithoutSteps() const;

    std::vector<std::string> calls;
    long long steps = 0;
    std::vector<std::string> noScanner;
    std::vector<ScanResult> failures;
    std::vector<velmora::SystemError> errors;
};

// One source through the run, as the dialog starts it: the characters read, or the failure.
// `helpers` forces the run's helper threads (Extraction::helpers).
ScanResult ScanOne(const std::string& source, const std::string& destination, bool append,
                   RecordingHost& host, bool lineLabels = false,
                   std::optional<std::size_t> helpers = std::nullopt);

}  // namespace comment::testing
