// The dialog's keyboard navigation, as the dialog manager of the platform has it: Tab and
// Shift+Tab over the tab stops in template order (a radio group is one stop), and the arrow keys
// within the focused control's group.
#include <QAbstractButton>
#include <QKeyEvent>
#include <QRadioButton>

#include "dialog_internal.h"
#include "velmora/ui/dialog.h"

namespace velmora::ui {

QWidget* Dialog::ControlOf(QWidget* widget) const {
    for (; widget && widget != this; widget = widget->parentWidget()) {
        for (QWidget* control : controls_) {
            if (control == widget) {
                return control;
            }
        }
    }
    return nullptr;
}

bool Dialog::TakesTabStop(std::size_t index) const {
    const QWidget* widget = controls_[index];
    return template_.controls[index].Has(kTabStop) && !widget->isHidden() && widget->isEnabled();
}

// Tabbing into a radio group lands on its checked button, if it has one.
QWidget* Dialog::TabTarget(std::size_t index) const {
    if (template_.controls[index].kind != ControlKind::RadioButton) {
        return controls_[index];
    }
    for (std::size_t other = groupOf_[index];
         other < controls_.size() && groupOf_[other] == groupOf_[index]; ++other) {
        const auto* radio = qobject_cast<QRadioButton*>(controls_[other]);
        if (radio && radio->isChecked() && !radio->isHidden() && radio->isEnabled()) {
            return controls_[other];
        }
    }
    return controls_[index];
}

bool Dialog::focusNextPrevChild(bool next) {
    const std::size_t count = controls_.size();
    if (count == 0) {
        return false;
    }
    // Where the focus is, as a template position; a radio button stands for its group's stop.
    std::size_t current = next ? count - 1 : 0;
    bool found = false;
    if (QWidget* focused = ControlOf(focusWidget())) {
        for (std::size_t index = 0; index < count; ++index) {
            if (controls_[index] == focused) {
                current = index;
                found = true;
            }
        }
    }
    const bool inRadioGroup = found && template_.controls[current].kind == ControlKind::RadioButton;
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t index =
            next ? (current + step) % count : (current + count - step) % count;
        if (!TakesTabStop(index)) {
            continue;
        }
        if (inRadioGroup && groupOf_[index] == groupOf_[current] &&
            template_.controls[index].kind == ControlKind::RadioButton) {
            continue;  // the group is one stop
        }
        TabTarget(index)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return found;
}

std::size_t Dialog::IndexOf(const QObject* control) const {
    for (std::size_t index = 0; index < controls_.size(); ++index) {
        if (controls_[index] == control) {
            return index;
        }
    }
    return controls_.size();
}

// A control the arrow keys may move to: one that takes the focus, shown and enabled. Group
// boxes, labels, pictures and progress bars never do, nor does a hidden list box.
bool Dialog::TakesArrowFocus(std::size_t index) const {
    const QWidget* widget = controls_[index];
    return !detail::IsStaticKind(template_.controls[index].kind) && !widget->isHidden() &&
           widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus;
}

// The group of a control runs from the control that starts it (the first, or one with `group`)
// up to the next one that starts a group; moving past either end wraps round.
bool Dialog::MoveInGroup(std::size_t index, bool forward) {
    const std::size_t first = groupOf_[index];
    std::size_t end = first + 1;
    while (end < controls_.size() && groupOf_[end] == first) {
        ++end;
    }
    const std::size_t size = end - first;
    for (std::size_t step = 1; step < size; ++step) {
        const std::size_t offset = index - first;
        const std::size_t next =
            first + (forward ? (offset + step) % size : (offset + size - step) % size);
        if (!TakesArrowFocus(next)) {
            continue;
        }
        controls_[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // An automatic radio button that the arrow keys reach is checked, as by a click.
        auto* radio = qobject_cast<QRadioButton*>(controls_[next]);
        if (radio && !radio->isChecked()) {
            radio->click();
        }
        return true;
    }
    return false;
}

// Up and Left move to the previous control of the group, Down and Right to the next; buttons of
// every kind leave these keys to the dialog, the other controls keep them.
bool Dialog::HandleArrowKey(QObject* watched, const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const std::size_t index = IndexOf(watched);
    if (modifiers != Qt::NoModifier || index == controls_.size() ||
        !detail::IsButtonKind(template_.controls[index].kind)) {
        return false;
    }
    switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            MoveInGroup(index, false);
            return true;
        case Qt::Key_Down:
        case Qt::Key_Right:
            MoveInGroup(index, true);
            return true;
        default:
            return false;
    }
}

}  // namespace velmora::ui
