// Small helpers of the dialog layer's own tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>

#include "velmora/ui/dialog.h"
#include "velmora/ui/dialog_template.h"

namespace velmora::ui {

// The one dialog template of `script` (which must parse).
inline DialogTemplate OneTemplate(const std::string& script) {
    ResourceScript parsed;
    const ParseResult result = ParseResourceScript(script, "test.dlg", parsed);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(parsed.dialogs.size(), 1u);
    return parsed.dialogs.empty() ? DialogTemplate{} : parsed.dialogs.begin()->second;
}

// Shows `dialog` (not modal), initialised, as the active window.
inline void ShowActive(Dialog& dialog) {
    dialog.EnsureInitialized();
    dialog.show();
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// The object name of the widget that has the focus in `dialog`'s window.
inline std::string FocusName(const QWidget& dialog) {
    const QWidget* focused = dialog.focusWidget();
    return focused ? focused->objectName().toStdString() : std::string("(none)");
}

}  // namespace velmora::ui
