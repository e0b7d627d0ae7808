// A host that records every call a scan makes.
#pragma once

#include <string>
#include <vector>

#include "comment/strip_host.h"

namespace comment::testing {

class RecordingHost final : public StripHost {
  public:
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
};

}  // namespace comment::testing
