// What a screen reader is told about a widget, through Qt's accessibility interfaces.
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "velmora/ui/dialog.h"

namespace velmora::ui::testing {

inline std::string AccessibleText(QWidget* widget, QAccessible::Text which) {
    QAccessibleInterface* accessible =
        widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return accessible ? accessible->text(which).toStdString() : std::string("(no interface)");
}

inline std::string AccessibleName(QWidget* widget) {
    return AccessibleText(widget, QAccessible::Name);
}

inline std::string AccessibleDescription(QWidget* widget) {
    return AccessibleText(widget, QAccessible::Description);
}

struct NamedControl {
    int number;
    const char* name;
};

// Expects the accessible name of each control in `expected`, and every control of the dialog's
// template that takes the focus or shows progress to be among them.
inline void ExpectAccessibleNames(const Dialog& dialog, const std::vector<NamedControl>& expected) {
    for (const NamedControl& control : expected) {
        EXPECT_EQ(AccessibleName(dialog.GetDlgItem(control.number)), control.name)
            << "control " << control.number;
    }
    for (const ControlTemplate& control : dialog.Template().controls) {
        if (control.kind == ControlKind::Text || control.kind == ControlKind::GroupBox ||
            control.kind == ControlKind::Icon || control.kind == ControlKind::Frame) {
            continue;
        }
        const bool listed =
            std::any_of(expected.begin(), expected.end(),
                        [&](const NamedControl& e) { return e.number == control.number; });
        EXPECT_TRUE(listed) << "control " << control.number << " is not in the table";
    }
}

}  // namespace velmora::ui::testing
