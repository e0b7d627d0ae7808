// The frame that every tool's main dialog shares: the tool's icon as window icon, a fixed window
// with a minimise button and no maximise button, a task-bar entry, and the About entry. A window
// manager's window menu cannot be extended, so the entries the frame would append there (a
// separator, then the About entry) make up the dialog's context menu: right-click on the
// dialog's background or on a control without a menu of its own, Shift+F10 or the Menu key
// there. An edit keeps its own menu, with the About entry added at its end, for the mouse and
// both keys alike. Choosing the About entry is system command 0x0010, which OnSysCommand handles.
#pragma once

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <string_view>

#include "velmora/ui/dialog.h"

namespace velmora::ui {

// System command of the About entry; OnSysCommand compares identifiers with their low four bits
// cleared.
inline constexpr unsigned kAboutCommand = 0x0010;
inline constexpr unsigned kSysCommandMask = 0xFFF0;
// Default system commands that OnSysCommand carries out.
inline constexpr unsigned kScMinimize = 0xF020;
inline constexpr unsigned kScClose = 0xF060;
inline constexpr unsigned kScRestore = 0xF120;

// Where an icon of `icon` pixels goes to sit centred in `client` pixels: (client - icon + 1) / 2,
// truncating toward zero (36 and 32 give 2, 31 and 32 give 0, 20 and 32 give -5).
constexpr int CentredIconOffset(int client, int icon) {
    return (client - icon + 1) / 2;
}
constexpr QPoint CentredIconOrigin(QSize client, QSize icon) {
    return QPoint(CentredIconOffset(client.width(), icon.width()),
                  CentredIconOffset(client.height(), icon.height()));
}

// The text of a tool's About entry: its fixed ABOUTENTRY text when it has one, else string 101;
// empty when string 101 is empty or missing (then there is no entry at all).
QString AboutEntryText(std::string_view tool);

// The About box of a tool: template 100, no data, the default OK and cancel routes.
class AboutDlg : public Dialog {
    Q_OBJECT

  public:
    explicit AboutDlg(const std::string& tool, QWidget* parent = nullptr);
};

class MainDialog : public Dialog {
    Q_OBJECT

  public:
    // The tool's main dialog from its template (102 unless told otherwise).
    explicit MainDialog(const std::string& tool, int templateNumber = 102,
                        QWidget* parent = nullptr);

    // System commands: identifiers 0x0010 to 0x001F open the About box; every other one takes
    // the default processing (minimise, restore and close are carried out, the rest ignored).
    virtual void OnSysCommand(unsigned id, long lParam = 0);
    // Runs the About box modally over this dialog (also for a tool's own About button).
    void ShowAbout();

    // The tool's icon (window icon, About box, drag icon).
    const QIcon& AppIcon() const { return m_hAppIcon; }
    // The context menu holding the frame's entries (a separator, the About entry and the tool's
    // entries); nullptr until OnInitDialog has run. Its About action has object name "about".
    QMenu* WindowMenu() const;
    // A tool's own entry of the window menu, below the About entry in the order added (in the
    // edits' menus too); call it from the constructor. `shortcut`, when given, works anywhere in
    // the dialog and is shown beside the entry. The action gets `objectName`.
    QAction* AddWindowMenuEntry(const QString& text, const QString& objectName,
                                std::function<void()> handler, const QKeySequence& shortcut = {});
    // Shows the context menu at `globalPosition`.
    void PopupWindowMenu(const QPoint& globalPosition);

  protected:
    // The frame's steps (data exchange, the About entry, the icons); returns true. A tool calls
    // it first, then adds its own steps.
    bool OnInitDialog() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A separator, the About entry (when the tool has one) and the tool's entries at the end of
    // `menu`; nothing when there is neither.
    void AddFrameEntries(QMenu& menu);
    // Shift+F10 and the Menu key: a keyboard context-menu event to the focused control.
    void OpenMenuFromKeyboard();
    bool PopupEditMenu(QObject* watched, const QContextMenuEvent& event);

    QIcon m_hAppIcon;
    // Built when first asked for, after OnInitDialog: a menu costs the dialog's start more than
    // any other control, and most runs never open it.
    bool windowMenuDue_ = false;
    mutable QMenu* windowMenu_ = nullptr;
    QList<QAction*> toolEntries_;
};

}  // namespace velmora::ui
