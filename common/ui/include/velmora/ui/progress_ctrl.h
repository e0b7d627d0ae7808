// The progress bar of the dialog programs: velmora::ProgressBar on a QProgressBar control.
#pragma once

#include <QPointer>
#include <QProgressBar>

#include "velmora/host.h"
#include "velmora/ui/dialog.h"

namespace velmora::ui {

// Bounds are 16-bit: SetRange keeps the low 16 bits of each (0 to 65535). The position stays
// within the bounds; StepIt past the upper bound starts again from the lower bound (and a
// negative step below the lower bound from the upper bound). A range whose bounds are equal (such
// as 0 to 0) shows an empty bar. A new control starts at 0 to 100, step 10, position 0.
// Every operation may be called from the worker thread of RunLongWork: it is carried to the user
// interface thread.
class ProgressCtrl final : public velmora::ProgressBar {
  public:
    ProgressCtrl() = default;
    explicit ProgressCtrl(QProgressBar* bar) { Attach(bar); }

    // Takes over `bar` and shows the current state on it.
    void Attach(QProgressBar* bar);
    QProgressBar* Widget() const { return bar_; }

    void SetRange(int lower, int upper) override;
    void SetStep(int step) override;
    void SetPos(int position) override;
    void StepIt() override;

    int GetPos() const { return position_; }
    int GetLower() const { return lower_; }
    int GetUpper() const { return upper_; }
    int GetStep() const { return step_; }

  private:
    void Show();

    QPointer<QProgressBar> bar_;
    int lower_ = 0;
    int upper_ = 100;
    int step_ = 10;
    int position_ = 0;
};

// DDX_Control for a progress bar member.
void DDX_Control(DataExchange& dx, int number, ProgressCtrl& member);

}  // namespace velmora::ui
