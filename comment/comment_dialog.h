// Comment's main dialog: the user names a source and a destination (typed, or chosen with the
// browse buttons), chooses whether to append, and presses "&Strip"; the scanners do the rest and
// report through the dialog's StripHost. Nothing is said on success; the bar keeps the position
// the scan left.
#pragma once

#include <QPushButton>
#include <string>

#include "velmora/ui/main_dialog.h"
#include "velmora/ui/progress_ctrl.h"

// The Windows-style filters of the two file dialogs, texts as the users know them.
inline constexpr const char* kSourceFilter =
    "C/C++ header file (*.h)|*.H|C code file (*.c)|*.C|C++ code file (*.cpp)|*.CPP|"
    "Visual Basic file (*.frm)|*.FRM|Visual Basic module (*.mod)|*.MOD|"
    "Visula Basic class (*.cls)|*CLS||";
inline constexpr const char* kDestinationFilter = "Text files(*.txt)|*.TXT|All files(*.*)|*.*||";

class CCommentDlg : public velmora::ui::MainDialog {
    Q_OBJECT

  public:
    explicit CCommentDlg(QWidget* parent = nullptr);

    // Handlers of the two browse buttons and "&Strip"; public so that tests call them directly.
    void OnBrowseSource();
    void OnBrowseDestination();
    void OnStrip();

    // The paths as handed to the scanners, copied unchanged from the edits; no length limit.
    std::string m_szSource;
    std::string m_szDestination;
    velmora::ui::ProgressCtrl m_progress;
    QPushButton* m_btnSource = nullptr;
    QPushButton* m_btnDestination = nullptr;
    int m_bAppend = 0;
    std::string m_strDestination;
    std::string m_strSource;

  protected:
    void DoDataExchange(velmora::ui::DataExchange& dx) override;
};
