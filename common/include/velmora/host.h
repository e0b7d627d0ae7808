// The interfaces through which the tools' logic reaches the user. The logic never talks to a
// screen or a console itself: each front end (dialog or command line) implements these.
#pragma once

#include <string>

namespace velmora {

// A message the user has to close before the work goes on (a message box in a dialog program,
// a line on the console in a command-line front end).
class MessageHost {
  public:
    virtual ~MessageHost() = default;
    virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
};

// A progress indicator with 16-bit bounds. StepIt advances by the step; a step past the upper
// bound starts again from the lower bound.
class ProgressBar {
  public:
    virtual ~ProgressBar() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetStep(int step) = 0;
    virtual void SetPos(int position) = 0;
    virtual void StepIt() = 0;
};

// A progress indicator that shows nothing, for front ends without one.
class NullProgressBar final : public ProgressBar {
  public:
    void SetRange(int, int) override {}
    void SetStep(int) override {}
    void SetPos(int) override {}
    void StepIt() override {}
};

}  // namespace velmora
