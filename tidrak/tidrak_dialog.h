// Tidrak's main dialog: the project type, the project directory (typed, or picked with the
// browse button), "Delete EXE also", and the cleaning run with its status line and progress bar.
// The dialog is the run's CleanerHost: the status line, the bar and the message boxes; the files
// are the project walk's, as on the command line. The run itself goes to a worker thread so that
// the window stays painted and the bar moves while it works.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <memory>
#include <string>

#include "project_path_dialog.h"
#include "tidrak/fs/freedesktop_trash.h"
#include "tidrak/fs/paths.h"
#include "tidrak/picker/browse_location.h"
#include "tidrak/picker/local_file_system.h"
#include "tidrak/project/cleaner.h"
#include "velmora/ui/main_dialog.h"
#include "velmora/ui/progress_ctrl.h"

namespace tidrak {

class CTidrakDlg : public velmora::ui::MainDialog, public CleanerHost {
    Q_OBJECT

  public:
    explicit CTidrakDlg(QWidget* parent = nullptr);

    // The radio buttons: the project type of the next run.
    void OnVisualCpp();
    void OnBorlandBuilder();
    void OnPlainC();
    // The directory picker; after OK the directory field holds what it picked.
    void OnBrowse();
    // A cleaning run with what the controls show. A relative directory is taken against the
    // program's current directory, once, as the run starts.
    void OnClean();
    void OnAbout();
    void OnDeleteExe();

    // The picker as the browse button opens it, over this dialog.
    std::unique_ptr<CProjectPathDlg> CreateProjectPathDlg();

    // CleanerHost; called from the worker thread of the run.
    void SetStatus(const std::string& text) override;
    void BeginProgress(unsigned count) override;
    void StepProgress() override;
    void ResetProgress() override;
    void ShowMessage(const std::string& text, const std::string& title) override;

    int m_nProjectType = 0;  // a ProjectType; set by OnInitDialog and the radio buttons
    std::string m_strProjectDir;
    int m_bDeleteExe = 0;
    std::string m_strStatus;
    QPushButton* m_btnBrowse = nullptr;
    velmora::ui::ProgressCtrl m_progress;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(velmora::ui::DataExchange& dx) override;

  private:
    // The walk's trash; a run from the dialog deletes and never trashes.
    FreedesktopTrash trash_;
    BrowseLocation location_;  // where the next picker opens
    bool cleaning_ = false;
    // The bar has 16-bit bounds; a larger count is shown scaled instead of wrapping.
    unsigned progressCount_ = 0;
    unsigned progressDone_ = 0;
    int progressShown_ = 0;
};

}  // namespace tidrak
