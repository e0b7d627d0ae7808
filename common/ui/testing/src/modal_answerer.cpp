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
    if (!modal || !modal->isVisible() || modal == lastAnswered_) {
        return;
    }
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
    seen.expected = !answers_.empty();
    seen_.push_back(seen);
    Answer answer = seen.expected ? std::move(answers_.front()) : Cancel();
    if (seen.expected) {
        answers_.pop_front();
    }
    // The answer runs from an event of its own: a timer does not fire again while its own
    // handler runs, and an answer may open a further box that the polling has to see.
    lastAnswered_ = modal;
    QPointer<QWidget> target(modal);
    QTimer::singleShot(0, this, [target, answer = std::move(answer)] {
        if (target) {
            answer(target);
        }
    });
}

}  // namespace velmora::ui::testing
