// The desktop as tintra's command line reaches it: Qt's application is made at the first
// question (--paste, --pick), so that the other forms need no display.
#pragma once

#include <QCoreApplication>
#include <memory>
#include <optional>
#include <string>

#include "tintra/desktop_colors.h"

namespace tintra {

class ProgramDesktop final : public DesktopColors {
  public:
    // `program` is argv[0]; Qt sees no other argument, as the command line has read them.
    explicit ProgramDesktop(char* program);

    // Needs a display; without one the no-display line is said. On Wayland a window of its own
    // takes the keyboard focus for the read.
    std::optional<std::string> ClipboardText() override;
    // Without a display the portal alone is asked; when it does not answer either, the
    // no-display line is said.
    PickResult PickFromScreen() override;

  private:
    // The application on the display; false after the no-display line.
    bool OpenDisplay();

    int argc_ = 1;
    char* argv_[2];
    std::unique_ptr<QCoreApplication> application_;
};

}  // namespace tintra
