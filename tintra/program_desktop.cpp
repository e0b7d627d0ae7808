#include "program_desktop.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "screen_pick.h"
#include "velmora/ui/dialog_program.h"

namespace tintra {

namespace {

constexpr const char* kTool = "tintra";
// How long the desktop may take to give the reading window the keyboard focus.
constexpr int kFocusMilliseconds = 3000;

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// A Wayland compositor shows the clipboard only to a client with the keyboard focus, and
// --paste has no window: a window of one transparent pixel is shown until the compositor gives
// it the focus (the clipboard's offer comes just before), as wl-paste does. False when no focus
// came in time (a compositor without a keyboard, one that keeps new windows from the focus).
bool TakeKeyboardFocus() {
    QWidget surface;
    surface.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    surface.setAttribute(Qt::WA_TranslucentBackground);
    surface.setWindowTitle(QString::fromLatin1(kTool));
    surface.resize(1, 1);
    surface.show();
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &loop, [&] {
        if (surface.isActiveWindow()) {
            loop.quit();
        }
    });
    if (!surface.isActiveWindow()) {
        timeout.start(kFocusMilliseconds);
        loop.exec();
    }
    return surface.isActiveWindow();
}

}  // namespace

// Qt goes on using the argument array after construction, so it is a member, ended by a null
// entry.
ProgramDesktop::ProgramDesktop(char* program) : argv_{program, nullptr} {}

// A failed attempt leaves application_ null, so the next call tries again.
bool ProgramDesktop::OpenDisplay() {
    if (!application_) {
        application_ = velmora::ui::OpenDisplay(kTool, argc_, argv_);
    }
    return application_ != nullptr;
}

std::optional<std::string> ProgramDesktop::ClipboardText() {
    if (!OpenDisplay()) {
        return std::nullopt;
    }
    if (OnWayland() && !TakeKeyboardFocus()) {
        std::fprintf(stderr,
                     "%s: the clipboard cannot be read: the desktop gave no keyboard focus to "
                     "read it\n",
                     kTool);
        return std::nullopt;
    }
    return QGuiApplication::clipboard()->text().toStdString();
}

PickResult ProgramDesktop::PickFromScreen() {
    if (!velmora::ui::DisplayNamed()) {
        // The portal needs no display of ours, only the session bus.
        application_ = std::make_unique<QCoreApplication>(argc_, argv_);
        // Whatever pick comes back is final; only an empty answer leads to the no-display report.
        if (auto pick = PickThroughPortal(QString())) {
            return *pick;
        }
        velmora::ui::ReportNoDisplay(kTool);
        return PickResult{PickResult::Status::NoDisplay, {}};
    }
    if (!OpenDisplay()) {
        return PickResult{PickResult::Status::NoDisplay, {}};
    }
    return PickColorFromScreen(nullptr);
}

}  // namespace tintra
