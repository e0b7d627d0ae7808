#include "comment_dialog.h"

#include <QFileDialog>

#include "comment/comment_ids.h"
#include "comment/extraction.h"
#include "file_filters.h"
#include "velmora/ui/file_dialog.h"
#include "velmora/ui/long_work.h"
#include "velmora/ui/messages.h"
#include "velmora/ui/resources.h"

using namespace velmora::ui;
using namespace comment::ids;

namespace {

// The scanners' host on this dialog: messages as information boxes, the notice as a plain box
// owned by the dialog, progress on the dialog's bar. Every call may come from the scan's thread.
// A source without a scanner does nothing at all, and a failure says no more than its message.
class DialogStripHost final : public comment::ExtractionHost {
  public:
    DialogStripHost(QWidget& owner, ProgressCtrl& progress) : owner_(owner), progress_(progress) {}

    void ReportNoScanner(const std::string&) override {}
    void ReportFailedScan(const std::string&, comment::ScanResult,
                          const velmora::SystemError&) override {}

    void ShowMessage(const std::string& text, const std::string& title) override {
        velmora::ui::ShowMessage(text, title);
    }
    void ShowNotice(const std::string& text) override { velmora::ui::ShowNotice(&owner_, text); }
    void SetRange(int lower, int upper) override { progress_.SetRange(lower, upper); }
    void SetStep(int step) override { progress_.SetStep(step); }
    void SetPos(int position) override { progress_.SetPos(position); }
    void StepIt() override { progress_.StepIt(); }

  private:
    QWidget& owner_;
    ProgressCtrl& progress_;
};

// The dialog layer's Open or Save As chooser, with two things the Windows one does here: the
// filter labels shown as they stand (the layer writes labels of its own from the patterns), and
// only an existing file accepted, as the must-exist flag asks of both choosers. Patterns match
// without regard to case, as file names do on Windows (*.C finds test.c, *CLS finds a.cls). No
// overwrite prompt. Empty when the user cancelled.
QString ChooseFile(QWidget* parent, FileDialogMode mode, const char* windowsFilter) {
    FileDialog chooser(mode, kOfnFileMustExist | kOfnPathMustExist, windowsFilter, parent);
    QFileDialog& dialog = chooser.Widget();
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(comment::QtNameFilters(windowsFilter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chooser.DoModal() == 1 ? chooser.GetPathName() : QString();
}

std::string ToPath(const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

CCommentDlg::CCommentDlg(QWidget* parent) : MainDialog("comment", kMainTemplate, parent) {
    OnClicked(kSourceBrowse, [this] { OnBrowseSource(); });
    OnClicked(kDestinationBrowse, [this] { OnBrowseDestination(); });
    OnClicked(kStripButton, [this] { OnStrip(); });
}

void CCommentDlg::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, kProgress, m_progress);
    DDX_Control(dx, kSourceBrowse, m_btnSource);
    DDX_Control(dx, kDestinationBrowse, m_btnDestination);
    DDX_Check(dx, kAppendCheck, m_bAppend);
    DDX_Text(dx, kDestinationEdit, m_strDestination);
    DDX_Text(dx, kSourceEdit, m_strSource);
}

void CCommentDlg::OnBrowseSource() {
    UpdateData(true);  // what was typed and the check box survive the browse
    const QString path = ChooseFile(this, FileDialogMode::Open, kSourceFilter);
    if (path.isEmpty()) {
        return;
    }
    m_strSource = ToPath(path);
    UpdateData(false);
}

void CCommentDlg::OnBrowseDestination() {
    UpdateData(true);
    const QString path = ChooseFile(this, FileDialogMode::Save, kDestinationFilter);
    if (path.isEmpty()) {
        return;
    }
    m_strDestination = ToPath(path);
    UpdateData(false);
}

void CCommentDlg::OnStrip() {
    UpdateData(true);
    m_szSource = m_strSource;
    m_szDestination = m_strDestination;
    DialogStripHost host(*this, m_progress);
    comment::Extraction extraction;
    extraction.sources = {m_szSource};
    extraction.destinationPath = m_szDestination;
    extraction.append = m_bAppend == 1;
    RunLongWork([&] { comment::ExtractComments(extraction, host); });
}
