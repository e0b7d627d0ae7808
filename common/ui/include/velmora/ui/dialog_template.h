// Dialog templates as data: a dialog's caption, size, styles and its controls in template order,
// laid out in dialog units. Templates live in resource scripts (text files, *.dlg) that the
// programs carry as Qt resources; this header parses them. It builds no widgets (dialog.h does).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::ui {

enum class ControlKind {
    PushButton,     // PUSHBUTTON: a push button; flag "default" makes it the default button
    GroupBox,       // GROUPBOX: a frame with a title around other controls
    RadioButton,    // RADIOBUTTON: automatic radio button; "group" starts a new group
    CheckBox,       // CHECKBOX: automatic check box, bound to 0 or 1
    Edit,           // EDIT: single-line edit, or multi-line with "multiline"
    Text,           // LTEXT, CTEXT, RTEXT: static text, left, centred or right aligned
    ListBox,        // LISTBOX: a list of strings
    Progress,       // PROGRESS: a progress bar
    Slider,         // SLIDER: a trackbar, horizontal or "vertical"
    Icon,           // ICON: a picture at the standard icon size; caption names the picture
    PictureButton,  // PICTUREBUTTON: a push button showing a 16x16 picture named by the caption
    Frame,          // FRAME: an empty rectangle (etched, black or gray frame, or nothing)
};

// Control notes, as a bit set.
enum ControlFlag : std::uint32_t {
    kDefault = 1u << 0,            // the default push button
    kTabStop = 1u << 1,            // reached with Tab
    kGroup = 1u << 2,              // starts a group (radio buttons, arrow-key navigation)
    kReadOnly = 1u << 3,           // edit: read-only
    kPassword = 1u << 4,           // edit: characters masked
    kNoMnemonic = 1u << 5,         // text: '&' is shown, not taken as a mnemonic
    kHidden = 1u << 6,             // never shown until code shows it
    kDisabled = 1u << 7,           // created disabled
    kMultiLine = 1u << 8,          // edit: several lines
    kAutoHScroll = 1u << 9,        // edit: scrolls horizontally as the user types
    kAutoVScroll = 1u << 10,       // edit: scrolls vertically
    kVScroll = 1u << 11,           // a vertical scroll bar
    kHScroll = 1u << 12,           // a horizontal scroll bar
    kBorder = 1u << 13,            // a border (edits and list boxes have one unless "noborder")
    kNoBorder = 1u << 14,          // no border
    kStaticEdge = 1u << 15,        // a thin sunken edge instead of the border
    kNoWrap = 1u << 16,            // text: no word wrap
    kSort = 1u << 17,              // list box: kept sorted
    kNotify = 1u << 18,            // list box: tells the dialog about selection changes
    kNoIntegralHeight = 1u << 19,  // list box: exact height (accepted; always so here)
    kVertical = 1u << 20,          // slider: vertical, minimum at the top
    kAutoTicks = 1u << 21,         // slider: a tick at every value
    kTicksBoth = 1u << 22,         // slider: ticks on both sides
    kTicksTopLeft = 1u << 23,      // slider: ticks above (horizontal) or left (vertical)
    kNoTicks = 1u << 24,           // slider: no ticks
    kRightJust = 1u << 25,         // icon: keeps its lower-right corner when it takes the icon size
    kEtched = 1u << 26,            // frame: etched
    kBlack = 1u << 27,             // frame: black
    kGray = 1u << 28,              // frame: gray
};

struct ControlTemplate {
    ControlKind kind = ControlKind::Text;
    int number = -1;      // control number; -1 for labels and pictures no code addresses
    std::string name;     // the number's name for code (InputEdit=1000), or empty
    std::string caption;  // UTF-8; for pictures the picture's name
    int x = 0, y = 0, width = 0, height = 0;  // dialog units
    std::uint32_t flags = 0;
    // LTEXT, CTEXT or RTEXT for Text controls.
    char textAlign = 'L';

    bool Has(ControlFlag flag) const { return (flags & flag) != 0; }
};

// Window styles of a dialog.
enum DialogStyle : std::uint32_t {
    kStyleSysMenu = 1u << 0,      // a system menu and close box (all dialogs have one here)
    kStyleMinimizeBox = 1u << 1,  // a minimise button
    kStyleAppWindow = 1u << 2,    // a task-bar entry of its own
    kStyleModalFrame = 1u << 3,   // fixed frame (all dialogs are fixed size here)
};

struct DialogTemplate {
    int number = 0;
    std::string name;           // the number's name for code (KeyTemplate=130), or empty
    std::string caption;        // UTF-8
    int width = 0, height = 0;  // client size in dialog units
    std::uint32_t styles = 0;
    std::vector<ControlTemplate> controls;  // template order = tab order

    bool HasStyle(DialogStyle style) const { return (styles & style) != 0; }
    // The control with that number, or nullptr.
    const ControlTemplate* FindControl(int controlNumber) const;
};

// What one or more resource scripts hold: dialog templates and a string table, by number.
struct ResourceScript {
    std::map<int, DialogTemplate> dialogs;
    std::map<int, std::string> strings;
    // Fixed text of the About entry (ABOUTENTRY); empty: the entry shows string 101.
    std::string aboutEntry;
    // Every name given to a dialog's or a control's number, with the number: the tool's code
    // reads them from a header generated at build time, so no number is written twice.
    std::map<std::string, int> names;
};

struct ParseResult {
    bool ok = false;
    std::string error;  // "name:line: what is wrong" when !ok
};

// Parses one resource script into `into` (which may already hold other scripts' entries; a
// number defined twice is an error, and so is a name given twice). Unknown kinds, flags, styles
// and statements are errors.
ParseResult ParseResourceScript(std::string_view text, std::string_view sourceName,
                                ResourceScript& into);

}  // namespace velmora::ui
