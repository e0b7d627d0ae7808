// Picking a pixel of the screen: through the desktop portal (org.freedesktop.portal.Screenshot's
// PickColor) when one answers, on X11 too; otherwise, on X11, by grabbing the pointer with a
// cross-hair cursor until a click and reading the pixel under it from the root window.
#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "tintra/desktop_colors.h"

namespace tintra {

// The portal's pick, with `parentWindow` as the portal names a window ("x11:1a00003", or "" for
// none): Picked, or Cancelled when the user cancelled. Nothing when no portal could pick (no
// session bus, no service, an error reply, a failure answered, the portal gone before its
// answer); the next way is then tried.
std::optional<PickResult> PickThroughPortal(const QString& parentWindow);

// The X11 grab on the display named by DISPLAY: Picked on a left click, Cancelled by Escape or
// a right click, Unreadable when the clicked pixel could not be read. Nothing when there is no
// X11 display, its root window's pixels cannot be read (XWayland) or the pointer cannot be
// grabbed.
std::optional<PickResult> PickOnX11();

// The portal, else the X11 grab (only where Qt itself runs on X11), else Unavailable. `window`
// is the window the pick is made for, or nullptr.
PickResult PickColorFromScreen(const QWidget* window);

// What the dialog picks with.
class ScreenPicker {
  public:
    virtual ~ScreenPicker() = default;
    virtual PickResult Pick(const QWidget* window) = 0;
};

class DesktopScreenPicker final : public ScreenPicker {
  public:
    PickResult Pick(const QWidget* window) override { return PickColorFromScreen(window); }
};

}  // namespace tintra
