// F1 in every dialog: the tool's manual page, velmora-TOOL(1), opened by the desktop through its
// man: address, the form GNOME's and KDE's help browsers (Yelp, KHelpCenter) take. Where nothing
// can show it, a message says so and names the command that shows it in a terminal.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace velmora::ui {

// "man:velmora-tintra(1)".
QString ManualAddress(std::string_view tool);

struct HelpOutcome {
    enum class Status {
        Shown,     // handed to a viewer
        NoViewer,  // nothing on this desktop opens the address
        Failed,    // a viewer is named but could not be started; `reason` says why
    };
    Status status = Status::Shown;
    std::string reason;
};

// What opens an address of the manual.
class HelpOpener {
  public:
    virtual ~HelpOpener() = default;
    virtual HelpOutcome Open(const QString& address) = 0;
};

// The desktop's handler of man: addresses, as GIO finds it (the user's and the system's
// mimeapps.list, the menu entries' MimeType=x-scheme-handler/man). GIO is loaded at the first
// F1, so that no dialog's start pays for it.
class DesktopHelpOpener final : public HelpOpener {
  public:
    HelpOutcome Open(const QString& address) override;
};

// The opener F1 uses in this process: the desktop's until another is set. Returns the one it
// replaces; `opener` must outlive its use, nullptr goes back to the desktop's.
HelpOpener* SetHelpOpener(HelpOpener* opener);

// Opens the manual of `tool` with the process's opener; where that fails, the message box that
// says so (title "Help").
void ShowToolHelp(std::string_view tool);

}  // namespace velmora::ui
