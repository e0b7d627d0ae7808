// Helpers that the dialog's source files share; not part of the layer's interface.
#pragma once

#include <QString>
#include <string>

#include "velmora/ui/dialog_template.h"

namespace velmora::ui::detail {

inline QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "&Open" shown as "Open" where no mnemonic can work; "&&" stays one ampersand.
inline QString WithoutMnemonics(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

// True when `text` marks a mnemonic: an ampersand before a character other than an ampersand.
inline bool HasMnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] != '&') {
                return true;
            }
            ++i;
        }
    }
    return false;
}

// Labels, group boxes, pictures, frames and progress bars: controls that never take the focus.
inline bool IsStaticKind(ControlKind kind) {
    return kind == ControlKind::Text || kind == ControlKind::GroupBox ||
           kind == ControlKind::Icon || kind == ControlKind::Frame || kind == ControlKind::Progress;
}

// Push buttons, picture buttons, check boxes and radio buttons: the controls that leave the arrow
// keys to the dialog (edits, list boxes and sliders use them themselves).
inline bool IsButtonKind(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::PictureButton ||
           kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
}

}  // namespace velmora::ui::detail
