/*
 * Keeps a range, a step and a position, and draws them on a QProgressBar once one is attached.
 * Changes to these fields run inside RunOnUiThread, and all but a new step end in Show(). The
 * values may be set before there is a bar: Show() does nothing without one, and Attach() brings a
 * new bar up to date.
 */
#include "velmora/ui/progress_ctrl.h"

#include "velmora/ui/long_work.h"

namespace velmora::ui {

namespace {

// The bounds travel as the low and high word of one 32-bit value.
int LowWord(int value) {
    // Keeps the low 16 bits as an unsigned number: 70000 becomes 4464 and -1 becomes 65535.
    return static_cast<int>(static_cast<unsigned>(value) & 0xFFFFu);
}

int Clamp(int value, int lower, int upper) {
    if (value > upper) {
        value = upper;
    }
    // Tested last, so the lower bound wins when the bounds are crossed: 5 in 10..3 first becomes
    // 3, then 10.
    if (value < lower) {
        value = lower;
    }
    return value;
}

}  // namespace

void ProgressCtrl::Attach(QProgressBar* bar) {
    RunOnUiThread([this, bar] {
        bar_ = bar;
        if (bar_) {
            bar_->setTextVisible(false);
        }
        Show();
    });
}

void ProgressCtrl::SetRange(int lower, int upper) {
    RunOnUiThread([this, lower, upper] {
        lower_ = LowWord(lower);
        upper_ = LowWord(upper);
        position_ = Clamp(position_, lower_, upper_);
        Show();
    });
}

void ProgressCtrl::SetStep(int step) {
    RunOnUiThread([this, step] { step_ = step; });
}

void ProgressCtrl::SetPos(int position) {
    RunOnUiThread([this, position] {
        position_ = Clamp(position, lower_, upper_);
        Show();
    });
}

void ProgressCtrl::StepIt() {
    RunOnUiThread([this] {
        // Widened so that position plus step cannot overflow int. A step past one bound lands on
        // the other and drops the excess: in 0..100, 95 plus 10 gives 0, not 5.
        const long long next = static_cast<long long>(position_) + step_;
        if (next > upper_) {
            position_ = lower_;
        } else if (next < lower_) {
            position_ = upper_;
        } else {
            position_ = static_cast<int>(next);
        }
        Show();
    });
}

void ProgressCtrl::Show() {
    if (!bar_) {
        return;
    }
    if (upper_ <= lower_) {
        // Equal bounds would make QProgressBar animate as busy; the control shows an empty bar.
        bar_->setRange(0, 1);
        bar_->setValue(0);
        return;
    }
    bar_->setRange(lower_, upper_);
    bar_->setValue(position_);
}

void DDX_Control(DataExchange& dx, int number, ProgressCtrl& member) {
    auto* bar = qobject_cast<QProgressBar*>(dx.PrepareControl(number));
    // Attaches only a bar that differs from the current one, so repeated exchanges do not set it
    // up again.
    if (bar && member.Widget() != bar) {
        member.Attach(bar);
    }
}

}  // namespace velmora::ui
