// The desktop as tintra's Qt-free program reaches it: --paste and --pick need Qt, so the
// program is replaced by its dialog part with the same arguments, which answers them. Only
// when that part cannot be started do these return, with the reason on standard error.
#pragma once

#include <string>

#include "tintra/desktop_colors.h"

namespace tintra {

class DialogPartDesktop final : public DesktopColors {
  public:
    // `part` is the dialog part's file name, "tintra-dialog".
    explicit DialogPartDesktop(std::string part) : part_(std::move(part)) {}

    std::optional<std::string> ClipboardText() override;
    PickResult PickFromScreen() override;

  private:
    std::string part_;
};

}  // namespace tintra
