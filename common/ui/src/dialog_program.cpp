#include "velmora/ui/dialog_program.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "velmora/command_line.h"
#include "velmora/terminal_text.h"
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

// Qt ends the process with a fatal message (and an abort) when its platform cannot open a
// display. While the application is being created, that message becomes the no-display line,
// Qt's reason on a second line and exit status 1, and the other messages wait: they are passed
// on once the application stands, and make up the reason when it does not.
std::string g_toolWithoutDisplay;
QtMessageHandler g_previousHandler = nullptr;
struct HeldMessage {
    QtMsgType type;
    QString category;  // empty for Qt's default category
    QString text;
};
std::vector<HeldMessage> g_heldMessages;

// "Could not load the Qt platform plugin "xcb" in "" even though it was found.": that a
// platform failed, after the message that told why.
bool OnlySaysAPlatformFailed(const QString& text) {
    return text.endsWith(QLatin1String("even though it was found."));
}

QString AsOneLine(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

}  // namespace

std::string DisplayFailureReason(const std::vector<QString>& messages, const QString& fatal) {
    QStringList reasons;
    for (const QString& message : messages) {
        const QString line = AsOneLine(message);
        if (!line.isEmpty() && !OnlySaysAPlatformFailed(line) && !reasons.contains(line)) {
            reasons << line;
        }
    }
    if (reasons.isEmpty()) {
        // Qt's own sentence, without the list of platforms that follows it.
        reasons << AsOneLine(fatal.section(QLatin1Char('\n'), 0, 0));
    }
    return EscapeForTerminal(reasons.join(QLatin1String("; ")).toStdString());
}

namespace {

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::vector<QString> texts;
        for (const HeldMessage& held : g_heldMessages) {
            texts.push_back(held.text);
        }
        ReportNoDisplay(g_toolWithoutDisplay);
        std::fprintf(stderr, "%s: Qt: %s\n", g_toolWithoutDisplay.c_str(),
                     DisplayFailureReason(texts, message).c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    const bool named = context.category != nullptr && std::strcmp(context.category, "default") != 0;
    g_heldMessages.push_back(
        {type, named ? QString::fromUtf8(context.category) : QString(), message});
}

void PassOnHeldMessages() {
    for (const HeldMessage& held : g_heldMessages) {
        g_previousHandler(held.type, QMessageLogContext(),
                          held.category.isEmpty() ? held.text : held.category + ": " + held.text);
    }
    g_heldMessages.clear();
}

}  // namespace

std::unique_ptr<QApplication> OpenDisplay(const std::string& tool, int& argc, char** argv) {
    g_toolWithoutDisplay = tool;
    if (!DisplayNamed()) {
        ReportNoDisplay(tool);
        return nullptr;
    }
    g_previousHandler = qInstallMessageHandler(HoldMessage);
    // Started as "velmora TOOL", the program still names itself to Qt, which derives the X11
    // window class (the menu entry's StartupWMClass) from argument zero. Qt keeps the
    // arguments for the application's lifetime, hence the static storage.
    static std::string programName;
    static std::vector<char*> qtArguments;
    programName = tool;
    qtArguments.assign(argv, argv + argc);
    if (argc > 0) {
        qtArguments[0] = programName.data();
    }
    qtArguments.push_back(nullptr);
    auto application = std::make_unique<QApplication>(argc, qtArguments.data());
    qInstallMessageHandler(g_previousHandler);
    PassOnHeldMessages();
    QApplication::setApplicationName(QString::fromStdString(tool));
    // Docks and Wayland compositors match the window to its .desktop file and icon by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APPLICATION_ID_PREFIX) +
                                        QString::fromStdString(tool));
    QApplication::setWindowIcon(ToolIcon(tool));
    return application;
}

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
    const std::unique_ptr<QApplication> application = OpenDisplay(tool_, argc, argv);
    if (!application) {
        return 1;
    }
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
