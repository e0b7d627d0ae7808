/*
 * Answers clipboard and screen-pick requests through Qt, creating the application object only when
 * a request needs it and keeping it in application_.
 */
#include "program_desktop.h"

#include <QClipboard>
#include <QGuiApplication>

#include "screen_pick.h"
#include "velmora/ui/dialog_program.h"

namespace tintra {

namespace {
constexpr const char* kTool = "tintra";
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
