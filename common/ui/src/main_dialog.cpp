#include "velmora/ui/main_dialog.h"

#include <QContextMenuEvent>
#include <QShortcut>

#include "velmora/ui/resources.h"

namespace velmora::ui {

AboutDlg::AboutDlg(std::string tool, QWidget* parent)
    : Dialog(std::move(tool), kAboutTemplate, parent) {
    setWindowIcon(ToolIcon(Tool()));
}

MainDialog::MainDialog(std::string tool, int templateNumber, QWidget* parent)
    : Dialog(std::move(tool), templateNumber, parent), m_hAppIcon(ToolIcon(Tool())) {
    // A window of its own with a task-bar entry: title, window menu, minimise and close, fixed
    // size (set by Dialog), no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The Menu key arrives as a context-menu event; Shift+F10 is a shortcut of its own.
    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(shiftF10, &QShortcut::activated, this, [this] {
        QWidget* anchor = focusWidget() ? focusWidget() : this;
        PopupWindowMenu(anchor->mapToGlobal(QPoint(0, anchor->height())));
    });
}

QString AboutEntryText(std::string_view tool) {
    const std::string entry = LoadString(tool, kAboutEntryString);
    if (entry.empty()) {
        return QString();
    }
    const std::string& fixed = ToolScript(tool).aboutEntry;
    return QString::fromStdString(fixed.empty() ? entry : fixed);
}

bool MainDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    windowMenu_ = new QMenu(this);
    windowMenu_->setObjectName(QStringLiteral("windowMenu"));
    const QString entry = AboutEntryText(Tool());
    if (!entry.isEmpty()) {
        windowMenu_->addSeparator();
        QAction* about = windowMenu_->addAction(entry);
        about->setObjectName(QStringLiteral("about"));
        connect(about, &QAction::triggered, this, [this] { OnSysCommand(kAboutCommand, 0); });
    }
    setWindowIcon(m_hAppIcon);
    return true;
}

void MainDialog::PopupWindowMenu(const QPoint& globalPosition) {
    EnsureInitialized();
    if (windowMenu_ && !windowMenu_->actions().isEmpty()) {
        windowMenu_->popup(globalPosition);
    }
}

void MainDialog::contextMenuEvent(QContextMenuEvent* event) {
    PopupWindowMenu(event->globalPos());
    event->accept();
}

void MainDialog::OnSysCommand(unsigned id, long) {
    if ((id & kSysCommandMask) == kAboutCommand) {
        ShowAbout();
        return;
    }
    switch (id & kSysCommandMask) {
        case kScClose:
            close();
            break;
        case kScMinimize:
            showMinimized();
            break;
        case kScRestore:
            showNormal();
            break;
        default:
            break;
    }
}

void MainDialog::ShowAbout() {
    AboutDlg about(Tool(), this);
    about.DoModal();
}

}  // namespace velmora::ui
