/*
 * Ends modal widgets from inside the event loop that their exec() runs. Tests queue Answer
 * functions; Poll(), driven by a 10 ms timer, records the active modal widget, takes the front
 * answer and runs it on that widget. PressOk, PressButton and ChooseFile build answers that fall
 * back to Reject() when the button or chooser they need is not there, so a wrong expectation shows
 * up in the test's checks rather than as a hang.
 */
#include "velmora/ui/testing/modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace velmora::ui::testing {

namespace {

QAbstractButton* FindButton(QWidget* modal, const QString& textOrNumber) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == textOrNumber) {
                return button;
            }
        }
        return nullptr;
    }
    // The string is tried as an object name first, which is how a control number such as "1" finds
    // its button; captions are compared only if that fails.
    if (auto* byNumber = modal->findChild<QAbstractButton*>(textOrNumber)) {
        return byNumber;
    }
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        if (button->text() == textOrNumber) {
            return button;
        }
    }
    return nullptr;
}

void Reject(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

}  // namespace

Answer PressOk() {
    return [](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
                return;
            }
        }
        // A message box without an OK button gets here too; FindButton then compares its button
        // texts with "1", and Reject() takes over if none matches.
        if (QAbstractButton* ok = FindButton(modal, QStringLiteral("1"))) {
            ok->click();
            return;
        }
        Reject(modal);
    };
}

Answer PressButton(const QString& textOrNumber) {
    return [textOrNumber](QWidget* modal) {
        if (QAbstractButton* button = FindButton(modal, textOrNumber)) {
            button->click();
        } else {
            Reject(modal);
        }
    };
}

Answer Cancel() {
    return [](QWidget* modal) { Reject(modal); };
}

Answer ChooseFile(const QString& path) {
    return [path](QWidget* modal) {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (!chooser) {
            Reject(modal);
            return;
        }
        chooser->selectFile(path);
        // As if typed: the selection alone can be reset while the chooser loads its folder.
        if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(path);
        }
        // The cast is needed because accept() is protected in QFileDialog but public in QDialog.
        // The call is virtual, so the chooser's own version still runs.
        static_cast<QDialog*>(chooser)->accept();  // QFileDialog::accept checks the path
        if (chooser->isVisible()) {
            Reject(modal);  // the chooser refused the path
        }
    };
}

Answer Inspect(std::function<void(QWidget*)> inspect, Answer then) {
    return [inspect = std::move(inspect), then = std::move(then)](QWidget* modal) {
        inspect(modal);
        then(modal);
    };
}

ModalAnswerer::ModalAnswerer() {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
    timer_.start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::Expect(Answer answer) {
    answers_.push_back(std::move(answer));
}

int ModalAnswerer::Unexpected() const {
    int count = 0;
    for (const SeenModal& modal : seen_) {
        count += modal.expected ? 0 : 1;
    }
    return count;
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        return;
    }
    // The same widget again means its answer is still running or has left it open. The QPointer
    // turns null when the widget is destroyed, so a new box at the same address is not mistaken
    // for the old one.
    if (modal == lastAnswered_) {
        // An answer that leaves its box open would hang the test: close it after a while.
        if (answeredAt_.elapsed() > kLeftOpenMilliseconds) {
            // A stuck box appears twice in Seen(): first as the box that was answered, then here
            // with expected set to false, which makes Unexpected() count it.
            SeenModal stuck = Describe(modal);
            stuck.expected = false;
            stuck.text += QStringLiteral(" (still open after its answer)");
            seen_.push_back(stuck);
            lastAnswered_ = nullptr;
            Reject(modal);
        }
        return;
    }
    SeenModal seen = Describe(modal);
    seen.expected = !answers_.empty();
    seen_.push_back(seen);
    // Taken off the queue before it runs, because a box opened by this answer is polled meanwhile
    // and must find the next answer at the front.
    Answer answer = seen.expected ? std::move(answers_.front()) : Cancel();
    if (seen.expected) {
        answers_.pop_front();
    }
    // Marked before the answer runs; otherwise a nested poll would see this widget as new and
    // spend a second answer on it.
    lastAnswered_ = modal;
    answeredAt_.start();
    // A timer does not fire again while its own handler runs, and an answer may open a further
    // box (a warning, a message after OK): a second timer keeps polling meanwhile.
    QTimer nested;
    nested.setInterval(timer_.interval());
    connect(&nested, &QTimer::timeout, this, &ModalAnswerer::Poll);
    nested.start();
    answer(modal);
}

SeenModal ModalAnswerer::Describe(QWidget* modal) {
    SeenModal seen;
    seen.className = QString::fromLatin1(modal->metaObject()->className());
    seen.title = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << button->text();
        }
    }
    return seen;
}

}  // namespace velmora::ui::testing
