#include "velmora/ui/main_dialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>

#include "velmora/ui/resources.h"

namespace velmora::ui {

AboutDlg::AboutDlg(const std::string& tool, QWidget* parent)
    : Dialog(tool, kAboutTemplate, parent) {
    setWindowIcon(ToolIcon(Tool()));
}

MainDialog::MainDialog(const std::string& tool, int templateNumber, QWidget* parent)
    : Dialog(tool, templateNumber, parent), m_hAppIcon(ToolIcon(Tool())) {
    // A window of its own with a task-bar entry: title, window menu, minimise and close, fixed
    // size (set by Dialog), no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Shift+F10 and the Menu key ask the focused control for its menu, as a right-click does.
    // Some platforms send the Menu key as a context-menu event of their own as well; the menu
    // that event opens is up by the time the key arrives, and takes it.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] { OpenMenuFromKeyboard(); });
    }
    // A multi-line edit gets the mouse's context-menu events on its viewport.
    for (auto* text : findChildren<QPlainTextEdit*>(Qt::FindDirectChildrenOnly)) {
        text->viewport()->installEventFilter(this);
    }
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
    windowMenuDue_ = true;
    setWindowIcon(m_hAppIcon);
    return true;
}

QMenu* MainDialog::WindowMenu() const {
    if (!windowMenu_ && windowMenuDue_) {
        auto* self = const_cast<MainDialog*>(this);
        windowMenu_ = new QMenu(self);
        windowMenu_->setObjectName(QStringLiteral("windowMenu"));
        self->AddFrameEntries(*windowMenu_);
    }
    return windowMenu_;
}

QAction* MainDialog::AddWindowMenuEntry(const QString& text, const QString& objectName,
                                        std::function<void()> handler,
                                        const QKeySequence& shortcut) {
    auto* entry = new QAction(text, this);
    entry->setObjectName(objectName);
    if (!shortcut.isEmpty()) {
        entry->setShortcut(shortcut);
        addAction(entry);  // the shortcut works while the menu is closed
    }
    connect(entry, &QAction::triggered, this, std::move(handler));
    toolEntries_.append(entry);
    return entry;
}

void MainDialog::AddFrameEntries(QMenu& menu) {
    const QString entry = AboutEntryText(Tool());
    if (entry.isEmpty() && toolEntries_.isEmpty()) {
        return;
    }
    menu.addSeparator();
    if (!entry.isEmpty()) {
        QAction* about = menu.addAction(entry);
        about->setObjectName(QStringLiteral("about"));
        connect(about, &QAction::triggered, this, [this] { OnSysCommand(kAboutCommand, 0); });
    }
    menu.addActions(toolEntries_);
}

void MainDialog::OpenMenuFromKeyboard() {
    if (QApplication::activePopupWidget()) {
        return;  // a menu is up already
    }
    QWidget* target = focusWidget() ? focusWidget() : this;
    // At the caret of an edit, else below the control's left corner.
    const QRect caret = target->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint position = caret.isValid() ? caret.bottomLeft() : QPoint(0, target->height());
    QContextMenuEvent event(QContextMenuEvent::Keyboard, position, target->mapToGlobal(position));
    QApplication::sendEvent(target, &event);  // a control without a menu passes it on to us
}

// An edit's own menu (undo, cut, copy, paste, ...) with the About entry at its end.
bool MainDialog::PopupEditMenu(QObject* watched, const QContextMenuEvent& event) {
    QMenu* menu = nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(watched)) {
        menu = line->createStandardContextMenu();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(watched)) {
        menu = text->createStandardContextMenu();
    } else if (auto* viewed = qobject_cast<QPlainTextEdit*>(watched->parent());
               viewed && viewed->viewport() == watched) {
        menu = viewed->createStandardContextMenu();
    }
    if (!menu) {
        return false;
    }
    menu->setObjectName(QStringLiteral("editMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddFrameEntries(*menu);
    menu->popup(event.globalPos());
    return true;
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu &&
        PopupEditMenu(watched, *static_cast<QContextMenuEvent*>(event))) {
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

void MainDialog::PopupWindowMenu(const QPoint& globalPosition) {
    EnsureInitialized();
    QMenu* menu = WindowMenu();
    if (menu && !menu->actions().isEmpty()) {
        menu->popup(globalPosition);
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
