// What a screen reader is told about a widget, through Qt's accessibility interfaces.
#pragma once

#include <QAccessible>
#include <QWidget>
#include <string>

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

}  // namespace velmora::ui::testing
