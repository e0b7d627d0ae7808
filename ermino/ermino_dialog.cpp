#include "ermino_dialog.h"

#include "ermino/ermino_ids.h"
#include "ermino/error_code.h"
#include "velmora/ui/messages.h"
#include "velmora/ui/resources.h"

namespace ermino {

namespace {

using namespace ids;

}  // namespace

CErminoDlg::CErminoDlg(QWidget* parent) : MainDialog("ermino", velmora::ui::kMainTemplate, parent) {
    OnClicked(kDisplayButton, [this] { OnDisplay(); });
}

void CErminoDlg::DoDataExchange(velmora::ui::DataExchange& dx) {
    velmora::ui::DDX_Control(dx, kCodeEdit, m_editCode);
    velmora::ui::DDX_Text(dx, kCodeEdit, m_strCode);
    velmora::ui::DDX_Text(dx, kDescriptionEdit, m_strDescription);
}

bool CErminoDlg::OnInitDialog() {
    MainDialog::OnInitDialog();
    m_editCode->setFocus(Qt::OtherFocusReason);
    return false;
}

void CErminoDlg::OnDisplay() {
    UpdateData(true);
    // The text is taken whole, at any length: cutting it to a buffer could make another code
    // of it. A value past 32 bits is described as having no description.
    if (!IsErrorCodeText(m_strCode)) {
        velmora::ui::ShowMessage(std::string(kNotANumberText), std::string(kNotANumberTitle));
        return;
    }
    m_strDescription = DescribeErrorCodeText(m_strCode);
    UpdateData(false);
}

}  // namespace ermino
