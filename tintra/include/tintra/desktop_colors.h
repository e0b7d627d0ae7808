// What Tintra takes from the desktop beyond its own window: the clipboard's text and a pixel of
// the screen. The program provides them (Qt, the desktop portal, X11); the command line and the
// dialog only read the answers.
#pragma once

#include <optional>
#include <string>

#include "tintra/color_code.h"

namespace tintra {

struct PickResult {
    enum class Status {
        Picked,       // `color` is the pixel's colour
        Cancelled,    // Escape, a right click, or the portal's dialog closed without a colour
        Unreadable,   // a click, but the screen's pixel under it could not be read
        Unavailable,  // a display, but neither the portal nor an X11 grab to pick with
        NoDisplay,    // neither a display nor a portal; already said on standard error
    };
    Status status = Status::Unavailable;
    Rgb color;
};

class DesktopColors {
  public:
    virtual ~DesktopColors() = default;
    // The clipboard's plain text, empty when it holds none. Nothing when it cannot be read (no
    // display, a Wayland desktop that gave no focus to read it), which has already been said on
    // standard error.
    virtual std::optional<std::string> ClipboardText() = 0;
    // A pixel that the user picks on the screen.
    virtual PickResult PickFromScreen() = 0;
};

}  // namespace tintra
