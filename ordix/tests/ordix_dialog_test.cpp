/*
 * Drives the dialog through key presses, clicks and focus changes and reads its edits back. Two
 * tests run it with DoModal, where a ModalAnswerer inspects it and then closes it with Escape;
 * those that need an active window without a modal loop call Open first. Controls are reached by
 * number, 1000 for the input, 1001 for the codes, 1002 for the ASCII button and 2 for Exit, and
 * the same numbers are their object names.
 */
#include "ordix_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "velmora/ui/testing/accessible_text.h"
#include "velmora/ui/testing/modal_answerer.h"

namespace ordix {
namespace {

using velmora::ui::testing::Answer;
using velmora::ui::testing::Inspect;
using velmora::ui::testing::ModalAnswerer;

// Gives a name instead of a pointer, so a failed comparison shows which control had the focus;
// "(none)" matches no control's number.
QString FocusedControl() {
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("(none)");
}

// Types `text` one character at a time, as a keyboard layout with these characters would
// (QTest::keyClicks only knows ASCII).
void Type(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// Escape, sent where the user's key would go.
Answer PressEscape() {
    return [](QWidget* modal) {
        // The focus is looked up when the answer runs, not when it is made, because only then is
        // the dialog open. Without a focused widget the key goes to the modal window itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : modal;
        QTest::keyClick(target, Qt::Key_Escape);
    };
}

// GoogleTest makes a new fixture for each test, so no input or codes carry over from one to the
// next; the clipboard is shared by the whole application.
class OrdixDialog : public ::testing::Test {
  protected:
    // Shown and active, as after opening, so that focus changes raise their events.
    void Open() {
        dialog.show();
        dialog.activateWindow();
        // The window system activates a window with some delay, so the wait is needed before a
        // test relies on focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    QLineEdit& Input() { return *dialog.Item<QLineEdit>(1000); }
    QLineEdit& Codes() { return *dialog.Item<QLineEdit>(1001); }
    QPushButton& Ascii() { return *dialog.Item<QPushButton>(1002); }

    COrdixDlg dialog;
};

TEST_F(OrdixDialog, OpensWithTheCaretInTheInput) {
    ModalAnswerer answerer;
    QString focusedAtOpening;
    // The answer has to be registered before DoModal, which returns only once the dialog is
    // closed. The focus is read first, then Escape closes it.
    answerer.Expect(Inspect([&](QWidget*) { focusedAtOpening = FocusedControl(); }, PressEscape()));
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(focusedAtOpening, "1000");
    EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST_F(OrdixDialog, EnterConvertsAndEscapeCloses) {
    ModalAnswerer answerer;
    QString codesAfterEnter;
    bool openAfterEnter = false;
    answerer.Expect(Inspect(
        [&](QWidget*) {
            QTest::keyClicks(&Input(), "AB");
            // The key goes to the input, not to the button: Return converts because ASCII is the
            // default button.
            QTest::keyClick(&Input(), Qt::Key_Return);
            codesAfterEnter = Codes().text();
            // Noted before Escape is sent, to show that Return converts without closing.
            openAfterEnter = dialog.isVisible();
        },
        PressEscape()));
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(codesAfterEnter, "65 66 ");
    EXPECT_TRUE(openAfterEnter);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST_F(OrdixDialog, ShowsTheCodesOfTheUtf8BytesAndKeepsThemForAnEmptyInput) {
    Open();
    struct Step {
        QString input;
        const char* codes;
    };
    // The steps share one dialog, so their order matters: the empty input must still show the
    // codes of the accented character before it, and the 0 after it shows that converting works
    // again.
    const Step steps[] = {
        {"AB", "65 66 "},
        {"a b", "97 32 98 "},
        {QString::fromUtf8("\xc3\xa9"), "-61 -87 "},  // e with acute accent: two bytes
        {"", "-61 -87 "},                             // nothing new: the last codes stay
        {"0", "48 "},
    };
    for (const auto& step : steps) {
        Input().setText(step.input);
        Ascii().click();
        EXPECT_EQ(Codes().text(), step.codes) << step.input.toStdString();
        // OnAscii writes the input back along with the codes, so the text must survive the way
        // through UTF-8.
        EXPECT_EQ(Input().text(), step.input);
    }
}

TEST_F(OrdixDialog, StartsWithAnEmptyCodesBoxThatAnEmptyInputLeavesEmpty) {
    Open();
    Ascii().click();
    EXPECT_EQ(Codes().text(), "");
    EXPECT_TRUE(Codes().isReadOnly());
}

TEST_F(OrdixDialog, InputTakesSixtyThreeCharactersTypedOrPasted) {
    Open();
    QTest::keyClicks(&Input(), QString(70, 'x'));
    EXPECT_EQ(Input().text(), QString(63, 'x'));

    // Without this the 63 x would leave no room for the pasted text.
    Input().clear();
    QApplication::clipboard()->setText(QString(100, 'y'));
    Input().paste();
    EXPECT_EQ(Input().text(), QString(63, 'y'));
}

TEST_F(OrdixDialog, LimitCountsCharactersAndTheWholeCodesTextIsShown) {
    Open();
    const QString accented = QString::fromUtf8("\xc3\xa9");
    Type(&Input(), accented.repeated(70));
    ASSERT_EQ(Input().text(), accented.repeated(63));  // 63 characters, 126 bytes
    Ascii().click();
    // Each character gives two codes in 8 characters, so the codes text is 63 * 8 = 504 long, far
    // beyond the input's limit, and must not be cut.
    EXPECT_EQ(Codes().text(), QString("-61 -87 ").repeated(63));
}

TEST_F(OrdixDialog, InputSelectsItsWholeTextEachTimeItGetsTheFocus) {
    struct Case {
        const char* how;
        int from;  // the control that has the focus before
        std::function<void(COrdixDlg&)> move;
    };
    const Case cases[] = {
        {"Tab from Exit", 2, [](COrdixDlg& d) { QTest::keyClick(d.GetDlgItem(2), Qt::Key_Tab); }},
        {"Shift+Tab from the codes", 1001,
         [](COrdixDlg& d) { QTest::keyClick(d.GetDlgItem(1001), Qt::Key_Tab, Qt::ShiftModifier); }},
        {"focus set by code", 1002,
         [](COrdixDlg& d) { d.GetDlgItem(1000)->setFocus(Qt::OtherFocusReason); }},
    };
    Open();
    for (const auto& c : cases) {
        Input().setText("hello");
        Input().setFocus(Qt::OtherFocusReason);
        // Drops the selection that getting the focus has just made; otherwise the text could still
        // be selected from before, and the check after the move would prove nothing.
        Input().deselect();
        Input().setCursorPosition(2);
        // The focus has to leave the input first, since setting it on the widget that already has
        // it raises no event.
        dialog.GetDlgItem(c.from)->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(FocusedControl(), QString::number(c.from)) << c.how;

        c.move(dialog);
        EXPECT_EQ(FocusedControl(), "1000") << c.how;
        EXPECT_EQ(Input().selectedText(), "hello") << c.how;
        // The next character typed replaces the whole text.
        QTest::keyClicks(&Input(), "W");
        EXPECT_EQ(Input().text(), "W") << c.how;
    }
}

// The input's own context menu does not take the focus away from it, so closing the menu is
// no new focus: the command works on the selection and the caret the user left there.
TEST_F(OrdixDialog, ContextMenuCommandsWorkOnTheSelectionTheUserMade) {
    struct Case {
        const char* command;
        const char* clipboardBefore;
        const char* text;
        const char* clipboard;
    };
    const Case cases[] = {
        {"Copy", "before", "hello world", "world"},
        {"Cut", "before", "hello ", "world"},
        {"Paste", "there", "hello there", "there"},
    };
    Open();
    for (const auto& c : cases) {
        Input().setText("hello world");
        Input().setFocus(Qt::OtherFocusReason);
        // Selects 5 characters from position 6, "world". It comes after setFocus, whose handler
        // would replace it by a selection of the whole text.
        Input().setSelection(6, 5);
        ASSERT_EQ(Input().selectedText(), "world");
        QApplication::clipboard()->setText(c.clipboardBefore);

        const QPoint at(5, 5);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, Input().mapToGlobal(at));
        QApplication::sendEvent(&Input(), &request);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << c.command;
        QAction* command = nullptr;
        for (QAction* action : menu->actions()) {
            // Removes the mnemonic mark and compares only the start, since a menu text may carry
            // its shortcut after the command.
            if (action->text().remove('&').startsWith(c.command)) {
                command = action;
            }
        }
        ASSERT_NE(command, nullptr) << c.command;
        menu->setActiveAction(command);
        QTest::keyClick(menu, Qt::Key_Return);

        EXPECT_EQ(FocusedControl(), "1000") << c.command;
        EXPECT_EQ(Input().text(), c.text) << c.command;
        EXPECT_EQ(QApplication::clipboard()->text(), c.clipboard) << c.command;
    }
}

TEST_F(OrdixDialog, EveryControlIsNamedAsTheScreenShowsIt) {
    // The button's expected name has no &, though its label marks a mnemonic with one.
    velmora::ui::testing::ExpectAccessibleNames(dialog, {{2, "Exit"},
                                                         {1000, "Enter the string here"},
                                                         {1001, "ASCII values for string"},
                                                         {1002, "ASCII"}});
}

}  // namespace
}  // namespace ordix
