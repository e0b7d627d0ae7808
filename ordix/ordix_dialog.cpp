#include "ordix_dialog.h"

#include "ordix/char_codes.h"
#include "ordix/ordix_ids.h"
#include "velmora/ui/resources.h"

namespace ordix {

namespace {

using namespace ids;

}  // namespace

COrdixDlg::COrdixDlg(QWidget* parent) : MainDialog("ordix", velmora::ui::kMainTemplate, parent) {
    OnClicked(kAsciiButton, [this] { OnAscii(); });
    OnSetFocus(kInputEdit, [this] { OnSetfocusInput(); });
}

void COrdixDlg::DoDataExchange(velmora::ui::DataExchange& dx) {
    velmora::ui::DDX_Control(dx, kInputEdit, m_editInput);
    velmora::ui::DDX_Text(dx, kInputEdit, m_strInput);
    // Going into the controls this sets the edit's limit, so typing and pasting stop at the
    // 63rd character and the check coming back cannot fail.
    velmora::ui::DDV_MaxChars(dx, m_strInput, kInputCharacterLimit);
    velmora::ui::DDX_Text(dx, kCodesEdit, m_strCodes);
}

bool COrdixDlg::OnInitDialog() {
    MainDialog::OnInitDialog();
    m_editInput->setFocus(Qt::OtherFocusReason);
    return false;
}

void COrdixDlg::OnAscii() {
    UpdateData(true);
    const std::string input = m_strInput;
    if (input.empty()) {
        return;
    }
    m_strCodes = FormatCharCodes(input);
    UpdateData(false);
}

void COrdixDlg::OnSetfocusInput() {
    UpdateData(true);
    // Writing the texts back sets the edit's text anew, which drops a selection; so the
    // selection is made after it.
    UpdateData(false);
    m_editInput->selectAll();
}

}  // namespace ordix
