// A dialog program's own resources, compiled in as Qt resources: every resource script
// (":/<tool>/*.dlg") with its dialog templates and strings, the tool's icon (":/<tool>/icon.svg")
// and the pictures shared by all programs (":/common/*.svg").
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <string>
#include <string_view>

#include "velmora/ui/dialog_template.h"

namespace velmora::ui {

// Resource numbers common to every dialog program.
inline constexpr int kAboutTemplate = 100;
inline constexpr int kAboutEntryString = 101;
inline constexpr int kMainTemplate = 102;

// The collection's web address and e-mail address, as the build names them once (the package
// takes the same); "@HOMEPAGE@" and "@CONTACT@" in a resource script's texts stand for them.
QString CollectionHomepage();
QString CollectionContact();

// All resource scripts of `tool`, parsed once. A script that does not parse stops the program
// with its error on standard error: templates are part of the program, not user input.
const ResourceScript& ToolScript(std::string_view tool);

// Template `number` of `tool`; stops the program when there is none.
const DialogTemplate& FindTemplate(std::string_view tool, int number);

// String `number` of `tool`; empty when the string is missing.
std::string LoadString(std::string_view tool, int number);

// The tool's icon (":/<tool>/icon.svg").
QIcon ToolIcon(std::string_view tool);

// A picture by name, drawn at `size` pixels: "icon" is the tool's icon; any other name is
// looked up as ":/<tool>/<name>.svg", then ":/common/<name>.svg". A null pixmap when missing.
QPixmap LoadPicture(std::string_view tool, std::string_view name, QSize size,
                    qreal devicePixelRatio = 1.0);

}  // namespace velmora::ui
