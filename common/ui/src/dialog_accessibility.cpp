// Accessible names from the layout: what a sighted user reads beside a control is what a screen
// reader announces for it.
#include <QWidget>
#include <limits>
#include <optional>

#include "dialog_internal.h"
#include "velmora/ui/accessible_names.h"
#include "velmora/ui/dialog.h"

namespace velmora::ui {

namespace {

// How far above a control its label may end, in dialog units: less than a line of text, so that
// a label that belongs to the row above does not count.
constexpr int kLabelAboveGap = 6;
// A label's edge may touch the control's by a unit.
constexpr int kTouching = 1;

int Right(const ControlTemplate& control) {
    return control.x + control.width;
}
int Bottom(const ControlTemplate& control) {
    return control.y + control.height;
}
bool OverlapVertically(const ControlTemplate& a, const ControlTemplate& b) {
    return a.y < Bottom(b) && b.y < Bottom(a);
}
bool OverlapHorizontally(const ControlTemplate& a, const ControlTemplate& b) {
    return a.x < Right(b) && b.x < Right(a);
}

bool IsVisibleLabel(const ControlTemplate& control) {
    return control.kind == ControlKind::Text && !control.Has(kHidden) && !control.caption.empty();
}

// "Project directory : " names its control "Project directory".
QString LabelName(const ControlTemplate& label) {
    QString name = label.Has(kNoMnemonic)
                       ? detail::FromUtf8(label.caption)
                       : detail::WithoutMnemonics(detail::FromUtf8(label.caption));
    name = name.trimmed();
    if (name.endsWith(':')) {
        name.chop(1);
    }
    return name.trimmed();
}

// The nearest control of `kind` to the left of `control` on its row, as the template shows it.
std::optional<std::size_t> NearestOnTheLeft(const DialogTemplate& dialogTemplate,
                                            const ControlTemplate& control,
                                            bool (*accepts)(const ControlTemplate&)) {
    std::optional<std::size_t> nearest;
    for (std::size_t index = 0; index < dialogTemplate.controls.size(); ++index) {
        const ControlTemplate& other = dialogTemplate.controls[index];
        if (&other == &control || !accepts(other) || !OverlapVertically(other, control) ||
            Right(other) > control.x + kTouching) {
            continue;
        }
        if (!nearest || Right(other) > Right(dialogTemplate.controls[*nearest])) {
            nearest = index;
        }
    }
    return nearest;
}

std::optional<std::size_t> LabelAbove(const DialogTemplate& dialogTemplate,
                                      const ControlTemplate& control) {
    std::optional<std::size_t> nearest;
    int nearestGap = std::numeric_limits<int>::max();
    int nearestShift = std::numeric_limits<int>::max();
    for (std::size_t index = 0; index < dialogTemplate.controls.size(); ++index) {
        const ControlTemplate& label = dialogTemplate.controls[index];
        const int gap = control.y - Bottom(label);
        if (!IsVisibleLabel(label) || !OverlapHorizontally(label, control) || gap < -kTouching ||
            gap > kLabelAboveGap) {
            continue;
        }
        const int shift = std::abs(label.x - control.x);
        if (gap < nearestGap || (gap == nearestGap && shift < nearestShift)) {
            nearest = index;
            nearestGap = gap;
            nearestShift = shift;
        }
    }
    return nearest;
}

QString NameFromLabel(const DialogTemplate& dialogTemplate, const ControlTemplate& control) {
    std::optional<std::size_t> label = NearestOnTheLeft(dialogTemplate, control, IsVisibleLabel);
    if (!label) {
        label = LabelAbove(dialogTemplate, control);
    }
    return label ? LabelName(dialogTemplate.controls[*label]) : QString();
}

// "Project directory" becomes "project directory" after "Browse for the "; a word in capitals
// ("HEX") stays as it is.
QString InSentence(QString name) {
    if (name.size() > 1 && name[0].isUpper() && !name[1].isUpper()) {
        name[0] = name[0].toLower();
    }
    return name;
}

bool IsEdit(const ControlTemplate& control) {
    return control.kind == ControlKind::Edit;
}

QString PictureButtonName(const DialogTemplate& dialogTemplate, const ControlTemplate& button) {
    if (button.caption != "browse") {
        QString name = detail::FromUtf8(button.caption);
        if (!name.isEmpty()) {
            name[0] = name[0].toUpper();
        }
        return name;
    }
    const std::optional<std::size_t> edit = NearestOnTheLeft(dialogTemplate, button, IsEdit);
    const QString field =
        edit ? NameFromLabel(dialogTemplate, dialogTemplate.controls[*edit]) : QString();
    return field.isEmpty() ? QStringLiteral("Browse") : "Browse for the " + InSentence(field);
}

}  // namespace

QString AccessibleNameFromLayout(const DialogTemplate& dialogTemplate, std::size_t index) {
    const ControlTemplate& control = dialogTemplate.controls.at(index);
    switch (control.kind) {
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            return detail::WithoutMnemonics(detail::FromUtf8(control.caption)).trimmed();
        case ControlKind::PictureButton:
            return PictureButtonName(dialogTemplate, control);
        case ControlKind::Edit:
        case ControlKind::ListBox:
        case ControlKind::Slider:
            return NameFromLabel(dialogTemplate, control);
        case ControlKind::Progress: {
            const QString name = NameFromLabel(dialogTemplate, control);
            return name.isEmpty() ? QStringLiteral("Progress") : name;
        }
        case ControlKind::Text:
        case ControlKind::GroupBox:
        case ControlKind::Icon:
        case ControlKind::Frame:
            break;
    }
    return QString();
}

// Buttons keep the name their caption gives them, so that a caption changed by code is
// announced as it reads; the other controls get theirs from the layout.
void Dialog::NameControlsFromLayout() {
    for (std::size_t index = 0; index < controls_.size(); ++index) {
        const ControlKind kind = template_.controls[index].kind;
        if (kind == ControlKind::PushButton || kind == ControlKind::CheckBox ||
            kind == ControlKind::RadioButton) {
            continue;
        }
        const QString name = AccessibleNameFromLayout(template_, index);
        if (!name.isEmpty()) {
            controls_[index]->setAccessibleName(name);
        }
    }
}

}  // namespace velmora::ui
