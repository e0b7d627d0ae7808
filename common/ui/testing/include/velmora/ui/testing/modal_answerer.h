// Answers modal message boxes and dialogs from a timer, so that no test hangs on exec(). Queue
// one answer per box you expect; each box that opens is recorded (class, title, text, icon,
// buttons) and answered with the next answer in the queue. A box that opens when the queue is
// empty is recorded as unexpected and closed through its cancel route; so is a box still open
// three seconds after its answer. Answers run inside the polling, and boxes they open are
// answered in turn.
//
//     velmora::ui::testing::ModalAnswerer answerer;
//     answerer.Expect(velmora::ui::testing::PressOk());
//     dialog.OnEncrypt();
//     ASSERT_EQ(answerer.Seen().size(), 1u);
//     EXPECT_EQ(answerer.Seen()[0].text, "File encryption process complete !...");
#pragma once

#include <QElapsedTimer>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

namespace velmora::ui::testing {

struct SeenModal {
    QString className;  // "QMessageBox", "velmora::ui::AboutDlg", ...
    QString title;
    QString text;  // a message box's text; empty for dialogs
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;  // a message box's button texts
    bool expected = true;
};

// What to do with an open modal widget. It runs while the widget is up and must end it.
using Answer = std::function<void(QWidget* modal)>;

// Presses OK (a message box's OK button, a dialog's control 1).
Answer PressOk();
// A message box's button with that text, or a dialog's button with that number or text.
Answer PressButton(const QString& textOrNumber);
// The cancel route (Escape).
Answer Cancel();
// A file chooser (QFileDialog): selects `path` and accepts it.
Answer ChooseFile(const QString& path);
// Runs `inspect` on the open widget first (checks of its content and focus), then `then`.
Answer Inspect(std::function<void(QWidget* modal)> inspect, Answer then = PressOk());

class ModalAnswerer final : public QObject {
    Q_OBJECT

  public:
    ModalAnswerer();
    ~ModalAnswerer() override;

    void Expect(Answer answer);
    const std::vector<SeenModal>& Seen() const { return seen_; }
    // Boxes that found no answer waiting; answers still waiting.
    int Unexpected() const;
    std::size_t Pending() const { return answers_.size(); }

  private:
    // How long a box may stay open after its answer before it is closed as stuck.
    static constexpr qint64 kLeftOpenMilliseconds = 3000;

    void Poll();
    static SeenModal Describe(QWidget* modal);

    QTimer timer_;
    std::deque<Answer> answers_;
    std::vector<SeenModal> seen_;
    QPointer<QWidget> lastAnswered_;  // answered, perhaps not closed yet
    QElapsedTimer answeredAt_;
};

}  // namespace velmora::ui::testing
