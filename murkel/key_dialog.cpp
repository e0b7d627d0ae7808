/*
 * Shows the key dialog and exchanges its text with the members the caller reads after DoModal. The
 * caller sets m_bEncrypt first; it decides whether the confirmation is visible and whether OnOK
 * compares it.
 */
#include "key_dialog.h"

#include <QEvent>

#include "murkel/messages.h"
#include "murkel/murkel_ids.h"
#include "velmora/ui/messages.h"

using namespace velmora::ui;
using namespace murkel::ids;

CKeyDlg::CKeyDlg(QWidget* parent) : Dialog("murkel", kKeyTemplate, parent) {
    // The template has no system menu, so the window has no close box; Escape still cancels.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

bool CKeyDlg::OnInitDialog() {
    // The base call comes first: m_editKey is null until DoDataExchange has bound it, and it is
    // used just below.
    Dialog::OnInitDialog();
    GetDlgItem(kConfirmEdit)->setVisible(m_bEncrypt);
    GetDlgItem(kConfirmLabel)->setVisible(m_bEncrypt);
    m_editKey->setFocus();
    return false;
}

void CKeyDlg::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, kKeyEdit, m_editKey);
    DDX_Text(dx, kKeyEdit, m_strKey);
    DDV_MaxChars(dx, m_strKey, murkel::kMaximumKeyLength);
    DDX_Text(dx, kConfirmEdit, m_strConfirm);
    DDV_MaxChars(dx, m_strConfirm, murkel::kMaximumKeyLength);
}

void CKeyDlg::OnOK() {
    UpdateData(true);
    // UpdateData has just refreshed both strings. On a mismatch the base OnOK is not reached, so
    // the dialog stays open for another try.
    if (m_bEncrypt && m_strKey != m_strConfirm) {
        ShowMessage(std::string(murkel::kKeyMismatchText), std::string(murkel::kWarningTitle));
        return;
    }
    Dialog::OnOK();
}

void CKeyDlg::changeEvent(QEvent* event) {
    Dialog::changeEvent(event);
    // An activation change can arrive before the edit is bound, hence the null check.
    if (event->type() == QEvent::ActivationChange && m_editKey != nullptr) {
        m_editKey->setFocus();
    }
}
