// The names that screen readers announce for a dialog's controls, decided once from the
// template's layout. Dialog gives every control its name as it builds it; a tool sets its own
// (setAccessibleName, setAccessibleDescription) where the layout cannot tell.
#pragma once

#include <QString>
#include <cstddef>

#include "velmora/ui/dialog_template.h"

namespace velmora::ui {

// The name of control `index` of `dialogTemplate`:
// - a button, check box or radio button: its caption without the mnemonic's ampersand;
// - an edit, list box, slider or progress bar: the label that names it on the screen, the
//   static text just to its left on its row, else the one just above it (the nearest, then the
//   one whose left edge lines up best), without its trailing " :"; a progress bar that has no
//   label is "Progress";
// - a picture button with the browse picture: "Browse for the " and the name of the edit to its
//   left on its row ("Browse for the project directory"); another picture, the picture's name.
// Empty for labels, group boxes, pictures and frames (a label is read as its text) and for a
// control that nothing names.
QString AccessibleNameFromLayout(const DialogTemplate& dialogTemplate, std::size_t index);

}  // namespace velmora::ui
