// The application entry of a dialog program: runs the tool's main dialog modally and ends the
// program when it closes, by any route. With "--grab DIR" it instead builds its dialogs on the
// offscreen platform (the main dialog after initialisation, the About box and every dialog
// registered with AddGrab), writes each as DIR/<tool>-<name>.png and exits.
//
//     int main(int argc, char* argv[]) {
//         velmora::ui::DialogProgram program("murkel");
//         program.AddGrab("password", [](QWidget* parent) {
//             return std::make_unique<CKeyDlg>(parent);
//         });
//         return program.Run<CMurkelDlg>(argc, argv);
//     }
#pragma once

#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "velmora/tool_program.h"
#include "velmora/ui/main_dialog.h"

namespace velmora::ui {

class DialogProgram {
  public:
    using MainFactory = std::function<std::unique_ptr<MainDialog>()>;
    using DialogFactory = std::function<std::unique_ptr<Dialog>(QWidget* parent)>;

    explicit DialogProgram(std::string tool) : tool_(std::move(tool)) {}

    // A further dialog for --grab, built with the main dialog as parent.
    void AddGrab(std::string name, DialogFactory factory);

    // Creates the application, then the main dialog, and runs it. Returns the exit status
    // (0; 1 when --grab could not write a picture, 2 for "--grab" without a folder).
    template <class MainDlg>
    int Run(int argc, char** argv) {
        return Run(argc, argv, [] { return std::make_unique<MainDlg>(); });
    }
    int Run(int argc, char** argv, const MainFactory& createMain);

    // Writes the pictures of --grab into `folder` (an application must exist); returns false
    // when one could not be written, with the reason on standard error.
    bool Grab(const MainFactory& createMain, const std::string& folder) const;

  private:
    std::string tool_;
    std::vector<std::pair<std::string, DialogFactory>> grabs_;
};

// The application on the display, for a command-line form of a tool that needs the desktop (a
// form that reads the clipboard); nullptr, with the no-display line on standard error, when no
// display can be opened. `argc` must outlive the application.
std::unique_ptr<QApplication> OpenDisplay(const std::string& tool, int& argc, char** argv);
// Whether a display is named, and the no-display line: the Qt-free program says it too.
using velmora::DisplayNamed;
using velmora::ReportNoDisplay;

// Why Qt could not open a display, in one line for the terminal: the messages Qt gave while
// it tried (each platform's reason), else the first line of its fatal message.
std::string DisplayFailureReason(const std::vector<QString>& messages, const QString& fatal);

// Renders `dialog` (initialised first) into a PNG file; false when it cannot be written.
bool GrabToFile(Dialog& dialog, const std::string& path);

}  // namespace velmora::ui
