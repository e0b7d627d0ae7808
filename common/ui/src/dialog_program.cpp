#include "velmora/ui/dialog_program.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <cstring>

#include "velmora/ui/resources.h"

namespace velmora::ui {

namespace {

// The folder after "--grab"; "" when there is no --grab, and `missing` set when it has none.
std::string GrabFolder(int argc, char** argv, bool& missing) {
    missing = false;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--grab") == 0) {
            if (index + 1 >= argc || argv[index + 1][0] == '\0') {
                missing = true;
                return {};
            }
            return argv[index + 1];
        }
    }
    return {};
}

}  // namespace

void DialogProgram::AddGrab(std::string name, DialogFactory factory) {
    grabs_.emplace_back(std::move(name), std::move(factory));
}

int DialogProgram::Run(int argc, char** argv, const MainFactory& createMain) {
    bool grabWithoutFolder = false;
    const std::string grabFolder = GrabFolder(argc, argv, grabWithoutFolder);
    if (grabWithoutFolder) {
        std::fprintf(stderr, "%s: --grab needs the folder to write the pictures into\n",
                     tool_.c_str());
        return 2;
    }
    if (!grabFolder.empty()) {
        // Pictures need no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(tool_));
    QApplication::setWindowIcon(ToolIcon(tool_));
    if (!grabFolder.empty()) {
        return Grab(createMain, grabFolder) ? 0 : 1;
    }
    const std::unique_ptr<MainDialog> dialog = createMain();
    dialog->DoModal();
    return 0;
}

bool GrabToFile(Dialog& dialog, const std::string& path) {
    dialog.EnsureInitialized();
    dialog.show();
    QApplication::processEvents();
    const QPixmap picture = dialog.grab();
    dialog.hide();
    if (!picture.save(QString::fromStdString(path), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool DialogProgram::Grab(const MainFactory& createMain, const std::string& folder) const {
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        std::fprintf(stderr, "%s: cannot create the folder %s\n", tool_.c_str(), folder.c_str());
        return false;
    }
    const std::string prefix = folder + "/" + tool_ + "-";
    const std::unique_ptr<MainDialog> mainDialog = createMain();
    bool written = GrabToFile(*mainDialog, prefix + "main.png");
    mainDialog->show();
    {
        AboutDlg about(tool_, mainDialog.get());
        written = GrabToFile(about, prefix + "about.png") && written;
    }
    for (const auto& [name, factory] : grabs_) {
        const std::unique_ptr<Dialog> dialog = factory(mainDialog.get());
        written = GrabToFile(*dialog, prefix + name + ".png") && written;
    }
    mainDialog->hide();
    return written;
}

}  // namespace velmora::ui
