// Ermino's main dialog: a decimal error code typed into the code edit, the system's description
// of it in the read-only box below.
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <string>

#include "velmora/ui/main_dialog.h"

namespace ermino {

class CErminoDlg : public velmora::ui::MainDialog {
    Q_OBJECT

  public:
    explicit CErminoDlg(QWidget* parent = nullptr);

    // "&Display" (also Enter, the default button): the description of the code. A text with
    // anything but digits is refused with the "Check" message and the description stays as it
    // was; the empty text is code 0.
    void OnDisplay();

  protected:
    // The frame's steps, then the focus into the code edit, so the user can type at once.
    bool OnInitDialog() override;
    void DoDataExchange(velmora::ui::DataExchange& dx) override;

  private:
    QLineEdit* m_editCode = nullptr;
    std::string m_strCode;
    std::string m_strDescription;
};

}  // namespace ermino
