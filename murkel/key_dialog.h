// The key dialog (template 130): the password, twice when encrypting. A new one is made for every
// operation, so no password outlives the operation it was typed for.
#pragma once

#include <QLineEdit>
#include <string>

#include "velmora/ui/dialog.h"

class CKeyDlg : public velmora::ui::Dialog {
    Q_OBJECT

  public:
    explicit CKeyDlg(QWidget* parent = nullptr);

    // Set before DoModal: true asks for the confirmation and compares it.
    bool m_bEncrypt = false;
    QLineEdit* m_editKey = nullptr;
    std::string m_strKey;  // UTF-8: these bytes make the key
    std::string m_strConfirm;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(velmora::ui::DataExchange& dx) override;
    // Ends the dialog unless the two keys of an encryption differ.
    void OnOK() override;
    // Every activation change puts the focus back on the key edit.
    void changeEvent(QEvent* event) override;
};
