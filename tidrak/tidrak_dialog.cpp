#include "tidrak_dialog.h"

#include <algorithm>

#include "tidrak/project/project_files.h"
#include "tidrak/tidrak_ids.h"
#include "velmora/ui/long_work.h"
#include "velmora/ui/messages.h"
#include "velmora/ui/resources.h"

namespace tidrak {

namespace {

using namespace ids;

// The largest upper bound the progress bar takes.
constexpr unsigned kProgressBarLimit = 0xFFFF;

// Clears a flag when the scope ends, however it ends.
class FlagGuard {
  public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

  private:
    bool& flag_;
};

}  // namespace

CTidrakDlg::CTidrakDlg(QWidget* parent)
    : MainDialog("tidrak", velmora::ui::kMainTemplate, parent), location_(HomeDirectory()) {
    OnClicked(kVisualCppRadio, [this] { OnVisualCpp(); });
    OnClicked(kBorlandBuilderRadio, [this] { OnBorlandBuilder(); });
    OnClicked(kPlainCRadio, [this] { OnPlainC(); });
    OnClicked(kBrowseButton, [this] { OnBrowse(); });
    OnClicked(kCleanButton, [this] { OnClean(); });
    OnClicked(kAboutButton, [this] { OnAbout(); });
    OnClicked(kDeleteExeCheck, [this] { OnDeleteExe(); });
    // The status line is read as its text; what that text is about comes with it.
    GetDlgItem(kStatusLabel)
        ->setAccessibleDescription(QStringLiteral("Status of the cleaning run"));
}

void CTidrakDlg::DoDataExchange(velmora::ui::DataExchange& dx) {
    velmora::ui::DDX_Control(dx, kBrowseButton, m_btnBrowse);
    velmora::ui::DDX_Control(dx, kProgressBar, m_progress);
    velmora::ui::DDX_Text(dx, kProjectDirectoryEdit, m_strProjectDir);
    velmora::ui::DDX_Check(dx, kDeleteExeCheck, m_bDeleteExe);
    velmora::ui::DDX_Text(dx, kStatusLabel, m_strStatus);
}

bool CTidrakDlg::OnInitDialog() {
    MainDialog::OnInitDialog();
    m_nProjectType = static_cast<int>(ProjectType::VisualCpp);
    CheckRadioButton(kVisualCppRadio, kPlainCRadio, kVisualCppRadio);
    m_strStatus.clear();
    UpdateData(false);
    // The browse button's folder picture comes with the template; the focus goes to the first
    // tab stop, "E&xit".
    return true;
}

void CTidrakDlg::OnVisualCpp() {
    m_nProjectType = static_cast<int>(ProjectType::VisualCpp);
}

void CTidrakDlg::OnBorlandBuilder() {
    m_nProjectType = static_cast<int>(ProjectType::BorlandBuilder);
}

void CTidrakDlg::OnPlainC() {
    m_nProjectType = static_cast<int>(ProjectType::PlainC);
}

std::unique_ptr<CProjectPathDlg> CTidrakDlg::CreateProjectPathDlg() {
    return std::make_unique<CProjectPathDlg>(location_, CurrentBrowseRoots(), this);
}

void CTidrakDlg::OnBrowse() {
    if (cleaning_) {
        return;
    }
    const auto picker = CreateProjectPathDlg();
    if (picker->DoModal() != velmora::ui::kIdOk) {
        return;
    }
    UpdateData(true);  // the check box and the status line keep what the screen shows
    m_strProjectDir = picker->m_strPickedPath;
    UpdateData(false);
}

void CTidrakDlg::OnClean() {
    // The run's message boxes keep the dialog from input, but a click can still be sent to the
    // button by code (accessibility tools); a run never starts inside another.
    if (cleaning_) {
        return;
    }
    const FlagGuard running(cleaning_);
    UpdateData(true);
    const auto type = static_cast<ProjectType>(m_nProjectType);
    const auto deleteExe = m_bDeleteExe == 1 ? DeleteExe::Yes : DeleteExe::No;
    const auto directory = ResolveProjectDirectory(m_strProjectDir, CurrentDirectory());

    ProjectFiles files({}, trash_);
    velmora::ui::RunLongWork([&] { CleanProject(type, directory, deleteExe, files, *this); });
    if (!files.LastListedDirectory().empty()) {
        location_.Remember(files.LastListedDirectory());
    }
}

void CTidrakDlg::OnAbout() {
    ShowAbout();
}

void CTidrakDlg::OnDeleteExe() {
    // Toggling the option leaves the status line alone: it tells how the last run ended, which
    // stays true, just as it does when the project type or the directory changes.
}

void CTidrakDlg::SetStatus(const std::string& text) {
    velmora::ui::RunOnUiThread([&] {
        m_strStatus = text;
        UpdateData(false);
    });
}

void CTidrakDlg::BeginProgress(unsigned count) {
    progressCount_ = count;
    progressDone_ = 0;
    progressShown_ = 0;
    m_progress.SetRange(0, static_cast<int>(std::min(count, kProgressBarLimit)));
    m_progress.SetStep(1);
    m_progress.SetPos(0);
}

void CTidrakDlg::StepProgress() {
    ++progressDone_;
    if (progressCount_ <= kProgressBarLimit) {
        m_progress.StepIt();
        return;
    }
    const auto shown = static_cast<int>(static_cast<unsigned long long>(progressDone_) *
                                        kProgressBarLimit / progressCount_);
    if (shown != progressShown_) {
        progressShown_ = shown;
        m_progress.SetPos(shown);
    }
}

void CTidrakDlg::ResetProgress() {
    m_progress.SetPos(0);
}

void CTidrakDlg::ShowMessage(const std::string& text, const std::string& title) {
    velmora::ui::ShowMessage(text, title);
}

}  // namespace tidrak
