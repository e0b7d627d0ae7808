// Ordix's main dialog: a string typed into the input edit, the codes of its bytes in the
// read-only edit below it. Typed text reaches the conversion as UTF-8, so a character outside
// ASCII gives one code per byte; the input takes 63 characters as typed.
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <string>

#include "velmora/ui/main_dialog.h"

namespace ordix {

class COrdixDlg : public velmora::ui::MainDialog {
    Q_OBJECT

  public:
    explicit COrdixDlg(QWidget* parent = nullptr);

    // "&ASCII" (also Enter, the default button): the codes of the input. An empty input leaves
    // the codes box showing what it showed before.
    void OnAscii();
    // The input got the focus (by Tab, at opening, by code): its whole text is selected, so the
    // next character typed replaces it.
    void OnSetfocusInput();

  protected:
    // The frame's steps, then the focus into the input, so the user can type at once.
    bool OnInitDialog() override;
    void DoDataExchange(velmora::ui::DataExchange& dx) override;

  private:
    QLineEdit* m_editInput = nullptr;
    std::string m_strInput;  // UTF-8
    std::string m_strCodes;
};

}  // namespace ordix
