// Murkel's main dialog (template 102): a source and a destination file, each with a browse
// button, and Encrypt and Decrypt, which ask for the key and run the transform with the
// progress bar.
#pragma once

#include <QPushButton>
#include <optional>
#include <string>

#include "murkel/messages.h"
#include "velmora/ui/file_dialog.h"
#include "velmora/ui/main_dialog.h"
#include "velmora/ui/progress_ctrl.h"

class CMurkelDlg : public velmora::ui::MainDialog {
    Q_OBJECT

  public:
    CMurkelDlg();

    // Handlers, public so that tests can call them.
    void OnBrowseSource();
    void OnBrowseDestination();
    void OnEncrypt();
    void OnDecrypt();

    // The paths last handed to the transform or picked; held whole, whatever their length.
    std::string m_szSource;
    std::string m_szDestination;
    velmora::ui::ProgressCtrl m_progress;
    QPushButton* m_btnDestination = nullptr;
    QPushButton* m_btnSource = nullptr;
    std::string m_strDestination;
    std::string m_strSource;

  protected:
    void DoDataExchange(velmora::ui::DataExchange& dx) override;

  private:
    // Asks for the key, transforms and reports; the bar is back at 0 afterwards in every case.
    void Transform(murkel::Direction direction);
    // The Open or Save As dialog with Murkel's filter; the chosen path, or nothing.
    std::optional<std::string> AskForFile(velmora::ui::FileDialogMode mode);
};
