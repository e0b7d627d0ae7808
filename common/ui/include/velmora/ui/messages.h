// Message boxes of the dialog programs.
#pragma once

#include <QString>
#include <string>

#include "velmora/host.h"

class QWidget;

namespace velmora::ui {

// The text, the title, the information icon and one OK button; application-modal, so no dialog
// takes input while it is open. Returns when the user has closed it. std::string texts are UTF-8.
// May be called from the worker thread of RunLongWork.
void ShowMessage(const QString& text, const QString& title);
void ShowMessage(const std::string& text, const std::string& title);

// A notice owned by `owner`: the text, one OK button, no icon, the title given (none by default).
void ShowNotice(QWidget* owner, const QString& text, const QString& title = QString());
void ShowNotice(QWidget* owner, const std::string& text, const std::string& title = {});

// velmora::MessageHost for the logic: every message becomes ShowMessage.
class MessageBoxHost final : public velmora::MessageHost {
  public:
    void ShowMessage(const std::string& text, const std::string& title) override {
        velmora::ui::ShowMessage(text, title);
    }
};

}  // namespace velmora::ui
