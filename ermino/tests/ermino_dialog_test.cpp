/*
 * Works the dialog with key presses and clicks and reads its controls back. Two tests run it
 * modally through DoModal, with the answer queued beforehand because that call returns only once
 * the dialog has closed. Others show it with Open and use the controls directly, and message boxes
 * are answered by a ModalAnswerer.
 */
#include "ermino_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "velmora/ui/testing/accessible_text.h"
#include "velmora/ui/testing/modal_answerer.h"

namespace ermino {
namespace {

using velmora::ui::testing::Answer;
using velmora::ui::testing::Inspect;
using velmora::ui::testing::ModalAnswerer;
using velmora::ui::testing::PressOk;

// strerror gives bytes in the locale's encoding, hence the conversion from the local 8-bit form.
QString CLibraryText(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

// The controls carry their number as object name, so the code edit reads "1001".
QString FocusedControl() {
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("(none)");
}

// The focus is looked up when the answer runs, not when it is made. Without a focused control the
// key goes to the modal window itself.
Answer PressEscape() {
    return [](QWidget* modal) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : modal;
        QTest::keyClick(target, Qt::Key_Escape);
    };
}

class ErminoDialog : public ::testing::Test {
  protected:
    // Waits until the window is active, as focus and keys depend on it.
    void Open() {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    QLineEdit& Code() { return *dialog.Item<QLineEdit>(1001); }
    QPlainTextEdit& Description() { return *dialog.Item<QPlainTextEdit>(1002); }
    QPushButton& Display() { return *dialog.Item<QPushButton>(1000); }

    CErminoDlg dialog;
};

TEST_F(ErminoDialog, OpensWithTheCaretInTheCodeEdit) {
    ModalAnswerer answerer;
    QString focusedAtOpening;
    answerer.Expect(Inspect([&](QWidget*) { focusedAtOpening = FocusedControl(); }, PressEscape()));
    // Escape ends the dialog with 2, which is also the number of its Exit button.
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(focusedAtOpening, "1001");
    EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST_F(ErminoDialog, EnterDisplaysAndEscapeCloses) {
    ModalAnswerer answerer;
    QString descriptionAfterEnter;
    bool openAfterEnter = false;
    answerer.Expect(Inspect(
        [&](QWidget*) {
            // Runs while DoModal is still waiting, so the keys reach a dialog that is open.
            QTest::keyClicks(&Code(), "2");
            QTest::keyClick(&Code(), Qt::Key_Return);
            descriptionAfterEnter = Description().toPlainText();
            // Noted before Escape is sent: Enter has to display the description and leave the
            // dialog open.
            openAfterEnter = dialog.isVisible();
        },
        PressEscape()));
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(descriptionAfterEnter, CLibraryText(ENOENT));
    EXPECT_TRUE(openAfterEnter);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST_F(ErminoDialog, DisplaysTheDescriptionOfTheCode) {
    Open();
    struct Case {
        const char* code;
        QString description;
    };
    // The last code has 19 digits, but its leading zeros add nothing to the value, so it is still
    // 13.
    const Case cases[] = {
        {"2", CLibraryText(ENOENT)},
        {"002", CLibraryText(ENOENT)},
        {"", CLibraryText(0)},
        {"13", CLibraryText(EACCES)},
        {"4000", "no description available"},
        {"4294967298", "no description available"},  // not wrapped round to 2
        {"0000000000000000013", CLibraryText(EACCES)},
    };
    ModalAnswerer answerer;
    for (const auto& c : cases) {
        Code().setText(c.code);
        Display().click();
        EXPECT_EQ(Description().toPlainText(), c.description) << c.code;
        EXPECT_EQ(Code().text(), c.code);
    }
    // No case may bring up a message box, not even the codes without a description.
    EXPECT_EQ(answerer.Seen().size(), 0u);
    EXPECT_TRUE(Description().isReadOnly());
}

TEST_F(ErminoDialog, RefusesACodeThatIsNotAllDigitsAndKeepsTheDescription) {
    Open();
    Code().setText("2");
    Display().click();
    // Puts a known description in place, so that the loop can tell if a refused code changes it.
    ASSERT_EQ(Description().toPlainText(), CLibraryText(ENOENT));

    for (const char* code : {"-2", "+2", " 2", "2 ", "0x2", "1,000", "two"}) {
        // A new answerer for each code, so the count of boxes seen starts again at none. The
        // answer has to be queued before the click, which waits for the box to close.
        ModalAnswerer answerer;
        answerer.Expect(PressOk());
        Code().setText(code);
        Display().click();
        // Ends the test if there was no box, since the next line reads the first one.
        ASSERT_EQ(answerer.Seen().size(), 1u) << code;
        const auto& box = answerer.Seen()[0];
        EXPECT_EQ(box.text, "You can only enter numberic data as your error code !");
        EXPECT_EQ(box.title, "Check");
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.buttons, QStringList{"OK"});
        EXPECT_EQ(Description().toPlainText(), CLibraryText(ENOENT)) << code;
        EXPECT_EQ(Code().text(), code);
    }
}

TEST_F(ErminoDialog, EveryControlIsNamedAsTheScreenShowsIt) {
    // Pairs each control's number with the name that assistive tools read out for it.
    velmora::ui::testing::ExpectAccessibleNames(dialog, {{2, "Exit"},
                                                         {1000, "Display"},
                                                         {1001, "Enter the Error code"},
                                                         {1002, "Error description"}});
}

}  // namespace
}  // namespace ermino
