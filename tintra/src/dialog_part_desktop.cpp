/*
 * Answers both desktop requests by restarting in the dialog part, and reports no display if that
 * call returns.
 */
#include "tintra/dialog_part_desktop.h"

#include "velmora/tool_program.h"

namespace tintra {

std::optional<std::string> DialogPartDesktop::ClipboardText() {
    velmora::RestartInDialogPart(part_);
    return std::nullopt;
}

PickResult DialogPartDesktop::PickFromScreen() {
    velmora::RestartInDialogPart(part_);
    return {PickResult::Status::NoDisplay, {}};
}

}  // namespace tintra
