// The progress bar of the logic hosts, message boxes and long work on a worker thread.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "demo_dialog.h"
#include "ui_test_support.h"
#include "velmora/ui/long_work.h"
#include "velmora/ui/messages.h"
#include "velmora/ui/progress_ctrl.h"
#include "velmora/ui/testing/modal_answerer.h"

namespace velmora::ui {
namespace {

using testing::Inspect;
using testing::ModalAnswerer;
using testing::PressOk;

// Replays scripted calls against a progress control bound to a Qt bar, then checks message boxes
// and work that runs on a worker thread. The table rows below feed one parameterised test, which
// compares both the control's own numbers and the bar's. The message and work tests queue an
// answer before the call that opens a box, because that call comes back after the box has closed.
// Their captured locals are filled in while the box is up or the work runs, and are checked
// afterwards.
struct Step {
    enum Op { Range, StepSize, Pos, StepIt } op;
    int a = 0, b = 0;
};

// The bounds and position are those expected after all steps, so they can differ from the numbers
// passed to SetRange.
struct ProgressCase {
    const char* what;
    std::vector<Step> steps;
    int lower, upper, position;
};

// Rows without a StepSize use the default step of 10, so two steps from 0 give 20. Landing exactly
// on the upper bound stays there: 90 + 10 = 100. Passing it gives the lower bound without carrying
// the excess: 95 + 30 = 125 becomes 0, not 25. Downwards, 5 - 10 = -5 becomes 100. Bounds keep 16
// bits, so 70000 - 65536 = 4464, which then caps position 5000, and -1 becomes 65535. With range 0
// to 3 and step 1, the fourth step wraps to 0.
const ProgressCase kProgressCases[] = {
    {"starts at 0 to 100", {}, 0, 100, 0},
    {"steps by the step", {{Step::StepIt}, {Step::StepIt}}, 0, 100, 20},
    {"reaches the upper bound", {{Step::Pos, 90}, {Step::StepIt}}, 0, 100, 100},
    {"a step past the upper bound wraps to the lower",
     {{Step::Range, 5, 100}, {Step::Pos, 100}, {Step::StepIt}},
     5,
     100,
     5},
    {"a step that overshoots wraps too",
     {{Step::Range, 0, 100}, {Step::StepSize, 30}, {Step::Pos, 95}, {Step::StepIt}},
     0,
     100,
     0},
    {"a negative step below the lower bound wraps to the upper",
     {{Step::StepSize, -10}, {Step::Pos, 5}, {Step::StepIt}},
     0,
     100,
     100},
    {"positions are kept within the bounds", {{Step::Range, 10, 20}, {Step::Pos, 50}}, 10, 20, 20},
    {"bounds are 16-bit", {{Step::Range, 0, 70000}, {Step::Pos, 5000}}, 0, 4464, 4464},
    {"negative bounds keep their low words", {{Step::Range, -1, 3}}, 65535, 3, 65535},
    {"a count-based range",
     {{Step::Range, 0, 3},
      {Step::StepSize, 1},
      {Step::StepIt},
      {Step::StepIt},
      {Step::StepIt},
      {Step::StepIt}},
     0,
     3,
     0},
};

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTest, FollowsTheProgressRules) {
    QProgressBar bar;
    ProgressCtrl progress(&bar);
    for (const Step& step : GetParam().steps) {
        switch (step.op) {
            case Step::Range:
                progress.SetRange(step.a, step.b);
                break;
            case Step::StepSize:
                progress.SetStep(step.a);
                break;
            case Step::Pos:
                progress.SetPos(step.a);
                break;
            case Step::StepIt:
                progress.StepIt();
                break;
        }
    }
    EXPECT_EQ(progress.GetLower(), GetParam().lower);
    EXPECT_EQ(progress.GetUpper(), GetParam().upper);
    EXPECT_EQ(progress.GetPos(), GetParam().position);
    // The row with bounds 65535 and 3 has its lower bound above its upper, a range the bar is not
    // expected to mirror, so just the control's numbers are compared there.
    if (GetParam().lower < GetParam().upper) {
        EXPECT_EQ(bar.minimum(), GetParam().lower);
        EXPECT_EQ(bar.maximum(), GetParam().upper);
        EXPECT_EQ(bar.value(), GetParam().position);
    }
    EXPECT_FALSE(bar.isTextVisible());
}

INSTANTIATE_TEST_SUITE_P(Rules, ProgressTest, ::testing::ValuesIn(kProgressCases),
                         [](const ::testing::TestParamInfo<ProgressCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique within the suite: two descriptions
                             // differing just in punctuation would clash. "bounds are 16-bit"
                             // becomes "bounds_are_16_bit".
                             std::string name = param.param.what;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// Qt shows a busy animation for a range of 0 to 0; the control shows an empty bar instead.
TEST(Progress, AnEmptyRangeShowsAnEmptyBar) {
    QProgressBar bar;
    ProgressCtrl progress(&bar);
    progress.SetPos(50);
    // The position of 50 lies outside the new range and has to be pulled to 0.
    progress.SetRange(0, 0);
    EXPECT_EQ(progress.GetPos(), 0);
    EXPECT_GT(bar.maximum(), bar.minimum());
    EXPECT_EQ(bar.value(), bar.minimum());
    progress.StepIt();
    EXPECT_EQ(bar.value(), bar.minimum());
    // A later range shows the bar again.
    progress.SetRange(0, 10);
    progress.SetPos(5);
    EXPECT_EQ(bar.maximum(), 10);
    EXPECT_EQ(bar.value(), 5);
}

TEST(Messages, ShowMessageIsAnApplicationModalInformationBox) {
    ModalAnswerer answerer;
    // Starts at a value the test does not expect, so an inspection that did not run fails the last
    // check.
    Qt::WindowModality modality = Qt::NonModal;
    answerer.Expect(Inspect([&](QWidget* box) { modality = box->windowModality(); }));
    ShowMessage(std::string("Done.\nSecond line"), std::string("Murkel"));
    // An assertion rather than an expectation, since indexing an empty list below would be
    // undefined.
    ASSERT_EQ(answerer.Seen().size(), 1u);
    const testing::SeenModal& seen = answerer.Seen()[0];
    EXPECT_EQ(seen.title, "Murkel");
    EXPECT_EQ(seen.text, "Done.\nSecond line");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.buttons, QStringList{"OK"});
    EXPECT_EQ(modality, Qt::ApplicationModal);
}

TEST(Messages, ANoticeHasNoIconAndNoTitle) {
    QWidget owner;
    ModalAnswerer answerer;
    QWidget* parent = nullptr;
    answerer.Expect(Inspect([&](QWidget* box) { parent = box->parentWidget(); }));
    ShowNotice(&owner, std::string("APPEND !"));
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, "APPEND !");
    EXPECT_EQ(answerer.Seen()[0].title, "");
    EXPECT_EQ(answerer.Seen()[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(parent, &owner);
}

// The demo's "&Run" steps the bar ten times on a worker thread, then shows a message from there.
TEST(LongWork, RunsOffTheUiThreadWithBarAndMessageOnIt) {
    CDemoDlg dialog;
    ShowActive(dialog);
    dialog.Item<QLineEdit>(1000)->setText("Ada");
    auto* bar = dialog.Item<QProgressBar>(1003);
    std::vector<int> seenValues;
    // Without a context object the lambda runs in the thread that emits the signal, so the check
    // inside shows where the bar was really changed.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        seenValues.push_back(value);
        EXPECT_TRUE(OnUiThread());
    });
    ModalAnswerer answerer;
    answerer.Expect(Inspect(
        [](QWidget* box) {
            // The box takes keyboard input while the work waits for it.
            QTest::keyClick(box, Qt::Key_Return);
        },
        [](QWidget*) {}));
    QTest::keyClick(dialog.GetDlgItem(1000), Qt::Key_Return);  // the default button, "&Run"
    EXPECT_EQ(dialog.m_nRuns, 1);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, "Done after 10 steps, Ada.");
    EXPECT_EQ(answerer.Unexpected(), 0);
    // The signal reports changes, so the initial 0 is absent, while the return to 0 after the
    // tenth step is listed.
    EXPECT_EQ(seenValues, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0}));
    dialog.hide();
}

TEST(LongWork, KeepsTheEventLoopRunningAndTheDialogDeafMeanwhile) {
    CDemoDlg dialog;
    ShowActive(dialog);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    // Written by the worker, hence atomic; the tick count is touched on the UI thread alone and
    // needs no such guard.
    std::atomic<bool> ticked{false};
    int clicks = 0;
    dialog.OnClicked(1001, [&] { ++clicks; });
    // Near the left edge at half height the click hits the check box itself; the centre of a wide
    // one could lie beyond its label.
    const QPoint onTheBox(5, dialog.GetDlgItem(1001)->height() / 2);
    RunLongWork([&] {
        // Timers (and so painting) go on while the work runs ...
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int seen = 0;
        // Ends at three ticks or after five seconds, so a blocked event loop fails the test
        // instead of hanging it.
        while (seen < 3 && std::chrono::steady_clock::now() < deadline) {
            // The count is read right after this call, so the loop relies on it returning once the
            // lambda has run.
            RunOnUiThread([&] { seen = ticks; });
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ticked = seen >= 3;
        // ... but keys, clicks and the close box do not reach the dialog.
        RunOnUiThread([&] {
            // Widgets may be used just from the UI thread, so the worker sends the input through
            // it. Escape or the close call would hide the dialog and the click would tick the box;
            // the checks after the work look for each effect.
            QTest::keyClick(dialog.GetDlgItem(1000), Qt::Key_Escape);
            QTest::mouseClick(dialog.GetDlgItem(1001), Qt::LeftButton, {}, onTheBox);
            dialog.close();
        });
    });
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(dialog.GetCheck(1001), 0);
    // Afterwards the dialog takes input again.
    QTest::mouseClick(dialog.GetDlgItem(1001), Qt::LeftButton, {}, onTheBox);
    // The same click now counts, which shows that the earlier zero came from the blocking and not
    // from a missed target.
    EXPECT_EQ(clicks, 1);
    dialog.hide();
}

TEST(LongWork, ReturnsTheResultAndCarriesExceptionsBack) {
    EXPECT_EQ(RunLongWork([] { return 42L; }), 42L);
    bool onWorker = false;
    // The plain flag can be read afterwards because the call returns when the work is done.
    RunLongWork([&] { onWorker = !OnUiThread(); });
    EXPECT_TRUE(onWorker);
    // An exception leaving a thread's function would end the program, so it must be caught on the
    // worker and thrown again in the caller, with its type kept.
    EXPECT_THROW(RunLongWork([] { throw std::runtime_error("disk gone"); }), std::runtime_error);
}

}  // namespace
}  // namespace velmora::ui
