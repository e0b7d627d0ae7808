/*
 * Fills a sorted or unsorted list as the template decides, binds the controls to members and runs
 * a timed loop behind a button. A click on control 1004 reaches OnRun, which first brings the
 * controls' values into the members through DoDataExchange. The loop then steps the bar from 0 to
 * 100 and reports with the name just read.
 */
#include "demo_dialog.h"

#include <chrono>
#include <thread>

#include "velmora/ui/long_work.h"
#include "velmora/ui/messages.h"
#include "velmora/ui/resources.h"

using namespace velmora::ui;

CDemoDlg::CDemoDlg(QWidget* parent) : MainDialog("demo", kMainTemplate, parent) {
    OnClicked(1004, [this] { OnRun(); });
}

bool CDemoDlg::OnInitDialog() {
    MainDialog::OnInitDialog();
    auto* list = Item<ListBox>(1002);
    for (const char* entry : {"pear", "Apple", "banana", "cherry"}) {
        list->AddString(QString::fromLatin1(entry));
    }
    return true;
}

void CDemoDlg::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, 1003, m_progress);
    DDX_Text(dx, 1000, m_strName);
    // Must directly follow the DDX_Text of the name, because the limit applies to the control
    // bound last.
    DDV_MaxChars(dx, m_strName, 10);
    DDX_Check(dx, 1001, m_bLoud);
    DDX_Radio(dx, 1005, m_nSpeed);
    DDX_LBString(dx, 1002, m_strChoice);
}

void CDemoDlg::OnRun() {
    UpdateData(true);
    const int steps = RunLongWork([this] {
        m_progress.SetRange(0, 100);
        m_progress.SetStep(10);
        m_progress.SetPos(0);
        int done = 0;
        for (; done < 10; ++done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            m_progress.StepIt();
        }
        ShowMessage("Done after " + std::to_string(done) + " steps, " + m_strName + ".", "Demo");
        return done;
    });
    m_nRuns += steps > 0 ? 1 : 0;
    m_progress.SetPos(0);
}
