// A small dialog program on the dialog layer: every control kind, data exchange, a message and
// a long piece of work driving the progress bar. The layer's tests and screenshots use it.
#pragma once

#include <string>

#include "velmora/ui/main_dialog.h"
#include "velmora/ui/progress_ctrl.h"

class CDemoDlg : public velmora::ui::MainDialog {
    Q_OBJECT

  public:
    explicit CDemoDlg(QWidget* parent = nullptr);

    std::string m_strName;
    int m_bLoud = 0;
    std::string m_strChoice;
    int m_nSpeed = 0;
    velmora::ui::ProgressCtrl m_progress;
    int m_nRuns = 0;

    void OnRun();

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(velmora::ui::DataExchange& dx) override;
};
