/*
 * Puts up application-modal boxes with a single OK button, on the UI thread. The std::string
 * overloads convert their UTF-8 text and pass it on to the QString ones, which hand the box's
 * construction and its exec() to RunOnUiThread. Those lambdas capture by reference, so the
 * arguments must stay alive until the lambda has run.
 */
#include "velmora/ui/messages.h"

#include <QMessageBox>

#include "velmora/ui/long_work.h"

namespace velmora::ui {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void RunBox(QMessageBox::Icon icon, QWidget* owner, const QString& text, const QString& title) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    // Plain text keeps markup in a message literal: "<b>" appears as typed instead of turning the
    // text bold.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

void ShowMessage(const QString& text, const QString& title) {
    RunOnUiThread([&] { RunBox(QMessageBox::Information, nullptr, text, title); });
}

void ShowMessage(const std::string& text, const std::string& title) {
    ShowMessage(FromUtf8(text), FromUtf8(title));
}

void ShowNotice(QWidget* owner, const QString& text, const QString& title) {
    RunOnUiThread([&] { RunBox(QMessageBox::NoIcon, owner, text, title); });
}

void ShowNotice(QWidget* owner, const std::string& text, const std::string& title) {
    ShowNotice(owner, FromUtf8(text), FromUtf8(title));
}

}  // namespace velmora::ui
