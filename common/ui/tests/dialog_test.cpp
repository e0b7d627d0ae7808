// Dialogs from templates: placement in dialog units, lookup by number, the keyboard (tab order,
// default button, Enter and Escape, mnemonics) and data exchange.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <string>
#include <vector>

#include "demo_dialog.h"
#include "ui_test_support.h"
#include "velmora/ui/dialog.h"
#include "velmora/ui/dialog_units.h"
#include "velmora/ui/testing/modal_answerer.h"

namespace velmora::ui {
namespace {

// MulDiv gives a * b / c rounded to the nearest integer. The large product at the end,
// 3,000,000,000, is beyond a 32-bit int although the result 750000 fits.
TEST(MulDiv, RoundsHalvesAwayFromZero) {
    struct Case {
        int a, b, c, expected;
    };
    // The halves tell the rounding rules apart: 6.5 must give 7, where rounding halves to even
    // would give 6, and -17.5 must give -18, where adding a half and rounding down would give -17.
    const Case cases[] = {
        {10, 7, 4, 18},    // 17.5
        {11, 7, 4, 19},    // 19.25
        {1, 13, 8, 2},     // 1.625
        {4, 13, 8, 7},     // 6.5
        {3, 13, 8, 5},     // 4.875
        {-10, 7, 4, -18},  // -17.5
        {10, -7, 4, -18}, {0, 7, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
    }
    // The product is taken in 64 bits.
    EXPECT_EQ(MulDiv(1000000, 3000, 4000), 750000);
}

TEST(DialogUnits, BaseUnitsComeFromTheDialogFont) {
    const QFont font = DialogFont();
    EXPECT_EQ(font.pointSize(), 8);
    const DialogBaseUnits base = BaseUnitsOf(font);
    const QFontMetrics metrics(font);
    // The average letter width, whichever way it is rounded, and the font's height.
    const double average = metrics.horizontalAdvance(QStringLiteral(
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                           52.0;
    // Rounding to the nearest pixel leaves a gap of at most 0.5, so an average of 5.5 may become 5
    // or 6. The tiny extra term absorbs floating-point error.
    EXPECT_LE(std::abs(base.x - average), 0.5 + 1e-9);
    EXPECT_EQ(base.y, metrics.height());
    // A font without usable metrics could pass the checks above with zero on both sides, so a
    // plausible width is required too.
    EXPECT_GT(base.x, 3);
}

// Each control sits at its template rectangle converted to pixels, and the dialog's client area
// is its template size converted.
TEST(DialogUnits, ControlsSitAtTheirConvertedRectangles) {
    CDemoDlg dialog;
    // Built from the font and not taken from the dialog, so that the expected rectangles are
    // worked out independently of it.
    const DialogUnits units(BaseUnitsOf(DialogFont()));
    // Horizontal values are scaled by base.x / 4 and vertical ones by base.y / 8. With a base.x of
    // 6, for example, the edit starts at 36 * 6 / 4 = 54 pixels and is 110 * 6 / 4 = 165 wide.
    const DialogBaseUnits base = units.Base();
    // Edit 1000 of the demo: 36, 4, 110 x 12 dialog units.
    const QRect expected(MulDiv(36, base.x, 4), MulDiv(4, base.y, 8), MulDiv(110, base.x, 4),
                         MulDiv(12, base.y, 8));
    EXPECT_EQ(dialog.GetDlgItem(1000)->geometry(), expected);
    for (const ControlTemplate& control : dialog.Template().controls) {
        // Number -1 cannot be looked up, and an icon takes the size of its picture instead of its
        // template rectangle.
        if (control.number == -1 || control.kind == ControlKind::Icon) {
            continue;
        }
        EXPECT_EQ(dialog.GetDlgItem(control.number)->geometry(),
                  units.ToPixels(QRect(control.x, control.y, control.width, control.height)))
            << "control " << control.number;
    }
    EXPECT_EQ(dialog.size(), QSize(MulDiv(200, base.x, 4), MulDiv(130, base.y, 8)));
    // Equal minimum and maximum sizes are what keeps the user from resizing the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

TEST(Dialog, FindsEveryNumberedControlByNumberAndObjectName) {
    CDemoDlg dialog;
    struct Expected {
        int number;
        const char* className;
    };
    const Expected controls[] = {
        {1000, "QLineEdit"},    {1001, "QCheckBox"},   {1002, "velmora::ui::ListBox"},
        {1003, "QProgressBar"}, {1004, "QPushButton"}, {1005, "QRadioButton"},
        {1008, "QSlider"},      {1009, "QPushButton"}, {1010, "QLineEdit"},
        {1, "QPushButton"},     {2, "QPushButton"},
    };
    for (const Expected& expected : controls) {
        QWidget* control = dialog.GetDlgItem(expected.number);
        ASSERT_NE(control, nullptr) << expected.number;
        // The meta-object names the widget's actual class, so a plain QListWidget in place of
        // ListBox would fail here.
        EXPECT_STREQ(control->metaObject()->className(), expected.className);
        // The object name is the control number in decimal. The keyboard tests find their controls
        // by this name, so both lookups have to agree.
        EXPECT_EQ(dialog.findChild<QWidget*>(QString::number(expected.number)), control);
    }
    // Several controls may carry -1, so the lookup answers null for it and does not pick one of
    // them.
    EXPECT_EQ(dialog.GetDlgItem(-1), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(4711), nullptr);
}

// The order of the lines is the tab order. The group flags on 1002 and 1004 split the controls
// into three groups: the first label to 1001, the two radio buttons, and 1004 to the end. The
// keyboard tests depend on this layout, so a moved line or flag changes their expected walks.
const char* const kKeyboardDialog =
    "DIALOG 5 \"Keys\" 150 90\n"
    "    LTEXT       -1   \"&Name:\"    2 2 30 8\n"
    "    EDIT        1000 \"\"          34 2 60 12 tabstop autohscroll\n"
    "    CHECKBOX    1001 \"&Loud\"     2 16 60 10 tabstop\n"
    "    RADIOBUTTON 1002 \"&Slow\"     2 28 60 10 group tabstop\n"
    "    RADIOBUTTON 1003 \"&Fast\"     2 40 60 10\n"
    "    EDIT        1004 \"\"          2 52 60 12 group\n"  // no tab stop
    "    PUSHBUTTON  1005 \"&Go\"       100 2 45 14 default tabstop\n"
    "    PUSHBUTTON  1006 \"&Hidden\"   100 18 45 14 tabstop hidden\n"
    "    PUSHBUTTON  1007 \"&Off\"      100 34 45 14 tabstop disabled\n"
    "    PUSHBUTTON  1    \"OK\"        100 50 45 14 tabstop\n"
    "    PUSHBUTTON  2    \"Cancel\"    100 66 45 14 tabstop\n"
    "    LTEXT       -1   \"A&&B\"      2 70 40 8\n"
    "    LTEXT       -1   \"C&D\"       2 80 40 8 nomnemonic\n"
    "END\n";

// gtest builds a new fixture for each test, so the dialog starts unshown and both counters start
// at zero.
class KeyboardTest : public ::testing::Test {
  protected:
    KeyboardTest() : dialog("demo", OneTemplate(kKeyboardDialog)) {
        dialog.OnClicked(1005, [this] { ++goPresses; });
        dialog.OnClicked(1001, [this] { ++checkClicks; });
    }
    // Runs after a failed ASSERT too, so no test leaves its window open for the next one.
    ~KeyboardTest() override { dialog.hide(); }

    // Sends the key to whichever control has the focus at that moment and notes where the focus
    // went. The starting control is not in the result, and the dialog must be shown and active
    // first, or there is no focus widget to press.
    std::vector<std::string> TabWalk(Qt::Key key, int presses) {
        std::vector<std::string> names;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(dialog.focusWidget(), key);
            names.push_back(FocusName(dialog));
        }
        return names;
    }

    Dialog dialog;
    int goPresses = 0;
    int checkClicks = 0;
};

TEST_F(KeyboardTest, FocusStartsOnTheFirstTabStop) {
    ShowActive(dialog);
    EXPECT_EQ(FocusName(dialog), "1000");
}

TEST_F(KeyboardTest, TabFollowsTemplateOrderOverTabStops) {
    // Focus begins on 1000, and the dialog has six stops, so six presses make one full round and
    // prove the wrap at the end as well.
    ShowActive(dialog);
    // The radio group is one stop; 1004 has no tab stop, 1006 is hidden, 1007 disabled.
    EXPECT_EQ(TabWalk(Qt::Key_Tab, 6),
              (std::vector<std::string>{"1001", "1002", "1005", "1", "2", "1000"}));
    // The forward walk ended on 1000, so this one starts there and visits the same stops in
    // reverse.
    EXPECT_EQ(TabWalk(Qt::Key_Backtab, 6),
              (std::vector<std::string>{"2", "1", "1005", "1002", "1001", "1000"}));
}

TEST_F(KeyboardTest, TabIntoARadioGroupLandsOnItsCheckedButton) {
    // 1003 has no tabstop flag of its own. Once checked, it stands for the group in place of 1002.
    dialog.SetCheck(1003, 1);
    ShowActive(dialog);
    EXPECT_EQ(TabWalk(Qt::Key_Tab, 3), (std::vector<std::string>{"1001", "1003", "1005"}));
    // Going back from 1005 must also land on the checked button, not on the first of the group.
    EXPECT_EQ(TabWalk(Qt::Key_Backtab, 1), (std::vector<std::string>{"1003"}));
    // Arrow keys move within the group and check the button they reach.
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Up);
    // Up from 1003 reaches 1002, and the check moves along with the focus.
    EXPECT_EQ(FocusName(dialog), "1002");
    EXPECT_EQ(dialog.GetCheck(1002), 1);
    EXPECT_EQ(dialog.GetCheck(1003), 0);
}

// The arrow keys move within the focused control's group (from its start up to the next start,
// wrapping round), over the controls that can take the focus; the edits keep them.
TEST_F(KeyboardTest, ArrowKeysMoveWithinTheGroup) {
    struct Case {
        const char* from;
        Qt::Key key;
        const char* to;
    };
    // Each row relies on the group limits in kKeyboardDialog. From button 2, Down passes the two
    // labels at the end, wraps round and stops at 1004, the first control of that group.
    const Case cases[] = {
        {"1001", Qt::Key_Down, "1000"},  // past the group's end to its start, over the label
        {"1001", Qt::Key_Up, "1000"},
        {"1001", Qt::Key_Right, "1000"},
        {"1005", Qt::Key_Down, "1"},  // over the hidden and the disabled button
        {"1", Qt::Key_Right, "2"},
        {"2", Qt::Key_Down, "1004"},  // wraps to the group's start, an edit without tab stop
        {"1", Qt::Key_Left, "1005"},
        {"1005", Qt::Key_Up, "1004"},
        {"1000", Qt::Key_Down, "1000"},  // an edit keeps its arrow keys
        {"1000", Qt::Key_Left, "1000"},
        {"1004", Qt::Key_Up, "1004"},
    };
    ShowActive(dialog);
    for (const Case& c : cases) {
        QWidget* from = dialog.findChild<QWidget*>(c.from);
        // The focus is set afresh for each row, so no row depends on where the one before it
        // ended.
        from->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(from, c.key);
        EXPECT_EQ(FocusName(dialog), c.to) << c.from << " key " << c.key;
    }
    EXPECT_EQ(goPresses + checkClicks, 0);  // moving presses nothing
}

TEST_F(KeyboardTest, ARadioButtonReachedByTheArrowKeysIsCheckedAndClicked) {
    int fastClicks = 0;
    dialog.OnClicked(1003, [&fastClicks] { ++fastClicks; });
    // Code sets the starting check, and only the handler of 1003 is counted, so fastClicks shows
    // just what the arrow keys do to that button.
    dialog.SetCheck(1002, 1);
    ShowActive(dialog);
    dialog.GetDlgItem(1002)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(dialog.GetDlgItem(1002), Qt::Key_Down);
    EXPECT_EQ(FocusName(dialog), "1003");
    EXPECT_EQ(dialog.GetCheck(1003), 1);
    EXPECT_EQ(dialog.GetCheck(1002), 0);
    // The arrow key counts as a click, so the handler of a radio button runs just as it does for
    // the mouse.
    EXPECT_EQ(fastClicks, 1);
    QTest::keyClick(dialog.GetDlgItem(1003), Qt::Key_Down);  // wraps to the group's first
    EXPECT_EQ(FocusName(dialog), "1002");
    EXPECT_EQ(dialog.GetCheck(1002), 1);
    // Leaving 1003 unchecks it but is no click on it, so the count stays at one.
    EXPECT_EQ(fastClicks, 1);
}

TEST_F(KeyboardTest, RadioButtonsOfAGroupAreExclusive) {
    dialog.SetCheck(1002, 1);
    dialog.Item<QRadioButton>(1003)->click();
    EXPECT_EQ(dialog.GetCheck(1002), 0);
    EXPECT_EQ(dialog.GetCheck(1003), 1);
    // Code may clear the group altogether.
    dialog.SetCheck(1003, 0);
    // Qt ignores setChecked(false) on the checked button of an exclusive group. A sum of zero
    // therefore shows that SetCheck does more than pass its value on.
    EXPECT_EQ(dialog.GetCheck(1002) + dialog.GetCheck(1003), 0);
    // The arguments are the first and last button of the range and then the one to check.
    dialog.CheckRadioButton(1002, 1003, 1002);
    EXPECT_EQ(dialog.GetCheck(1002), 1);
}

TEST_F(KeyboardTest, EnterPressesTheDefaultButtonFromAnEdit) {
    ShowActive(dialog);
    QTest::keyClick(dialog.GetDlgItem(1000), Qt::Key_Return);
    EXPECT_EQ(goPresses, 1);
    EXPECT_TRUE(dialog.isVisible());
    // ... and from a check box, which is no push button.
    dialog.GetDlgItem(1001)->setFocus();
    // Key_Enter is the keypad key and Key_Return the main one; the two checks together cover both.
    QTest::keyClick(dialog.GetDlgItem(1001), Qt::Key_Enter);
    EXPECT_EQ(goPresses, 2);
    // Enter goes to the default button and leaves the check box itself alone.
    EXPECT_EQ(checkClicks, 0);
}

TEST_F(KeyboardTest, EnterOnAnotherPushButtonPressesThatOne) {
    ShowActive(dialog);
    // A push button with the focus takes Enter away from the default button 1005. Button 1 has no
    // handler here, so its built-in action closes the dialog with kIdOk.
    dialog.GetDlgItem(1)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog.GetDlgItem(1), Qt::Key_Return);
    EXPECT_EQ(goPresses, 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), kIdOk);
}

TEST_F(KeyboardTest, EscapeTakesTheCancelRoute) {
    ShowActive(dialog);
    QTest::keyClick(dialog.GetDlgItem(1000), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // No handler is set for button 2 either, so Escape closes the dialog with the result that
    // button stands for.
    EXPECT_EQ(dialog.result(), kIdCancel);
    EXPECT_EQ(goPresses, 0);
}

TEST_F(KeyboardTest, MnemonicsPressButtonsAndFocusTheControlAfterALabel) {
    ShowActive(dialog);
    // Focus starts on 1000, so it has to be moved away before Alt+N can be seen to bring it back.
    dialog.GetDlgItem(1005)->setFocus();
    QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(FocusName(dialog), "1000");
    QTest::keyClick(&dialog, Qt::Key_L, Qt::AltModifier);
    QTest::keyClick(&dialog, Qt::Key_G, Qt::AltModifier);
    QTest::qWait(300);  // a mnemonic animates the click
    EXPECT_EQ(dialog.GetCheck(1001), 1);
    EXPECT_EQ(checkClicks, 1);
    EXPECT_EQ(goPresses, 1);
}

TEST_F(KeyboardTest, LabelsShowAmpersandsAsTheTemplateAsks) {
    // The labels exist as soon as the dialog is constructed, so this test does not show it.
    const auto labels = dialog.findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* label : labels) {
        texts << label->text();
    }
    // "A&&B" has no control after it to take a mnemonic: shown as "A&B"; "C&D" takes none.
    EXPECT_TRUE(texts.contains("A&B")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("C&D")) << texts.join('|').toStdString();
    for (const QLabel* label : labels) {
        if (label->text() == "C&D" || label->text() == "A&B") {
            // A QLabel without a buddy draws its ampersands literally, which is why A&&B has to be
            // reduced to A&B beforehand while C&D is passed on as it is.
            EXPECT_EQ(label->buddy(), nullptr);
        }
    }
}

// The demo dialog's bindings: edit 1000 (at most 10 characters), check box 1001, radio group
// 1005, list box 1002.
TEST(DataExchange, MembersGoIntoTheControlsAndBack) {
    CDemoDlg dialog;
    dialog.EnsureInitialized();
    dialog.m_strName = "Ada";
    dialog.m_bLoud = 1;
    // The value is an index from the first button of the group: 2 selects 1005 + 2 = 1007, and
    // clicking 1005 below gives 0 again.
    dialog.m_nSpeed = 2;
    dialog.m_strChoice = "BAN";  // selects the first string starting with it, ignoring case
    // false carries the members into the controls, true reads the controls back into the members.
    EXPECT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(dialog.Item<QLineEdit>(1000)->text(), "Ada");
    EXPECT_TRUE(dialog.Item<QCheckBox>(1001)->isChecked());
    EXPECT_TRUE(dialog.Item<QRadioButton>(1007)->isChecked());
    EXPECT_EQ(dialog.Item<ListBox>(1002)->GetCurSel(), 1);

    dialog.Item<QLineEdit>(1000)->setText(QString::fromUtf8("Zoë"));
    dialog.Item<QCheckBox>(1001)->setChecked(false);
    dialog.Item<QRadioButton>(1005)->click();
    dialog.Item<ListBox>(1002)->SetCurSel(3);
    EXPECT_TRUE(dialog.UpdateData(true));
    // The member holds UTF-8, so the one letter ë comes back as the two bytes C3 AB.
    EXPECT_EQ(dialog.m_strName, "Zo\xC3\xAB");
    EXPECT_EQ(dialog.m_bLoud, 0);
    EXPECT_EQ(dialog.m_nSpeed, 0);
    EXPECT_EQ(dialog.m_strChoice, "pear");

    // -1 clears the selection, and the exchange then has to empty the member and not keep the
    // earlier pear.
    dialog.Item<ListBox>(1002)->SetCurSel(-1);
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.m_strChoice, "");
}

TEST(DataExchange, MaxCharsLimitsTypingAndPasting) {
    CDemoDlg dialog;
    ShowActive(dialog);
    auto* edit = dialog.Item<QLineEdit>(1000);
    edit->setFocus();
    // Sixteen letters are typed and the last six are refused.
    QTest::keyClicks(edit, "abcdefghijklmnop");
    EXPECT_EQ(edit->text(), "abcdefghij");
    edit->clear();
    QApplication::clipboard()->setText("0123456789ABCDEF");
    edit->paste();
    // A paste that is too long is cut to the limit, not rejected as a whole.
    EXPECT_EQ(edit->text(), "0123456789");
    dialog.UpdateData(true);
    EXPECT_EQ(dialog.m_strName, "0123456789");
    dialog.hide();
}

TEST(ListBox, SortedBoxesKeepCaseInsensitiveOrder) {
    ListBox sorted(true);
    for (const char* entry : {"pear", "Apple", "banana", "[..]", "apple", "Cherry"}) {
        sorted.AddString(entry);
    }
    QStringList order;
    for (int i = 0; i < sorted.GetCount(); ++i) {
        order << sorted.GetText(i);
    }
    // The comparison has to work as if in lower case: '[' (0x5B) comes before 'a' (0x61) but after
    // 'Z' (0x5A), so comparing capitals would put [..] last. Apple and apple count as equal and
    // keep the order in which they were added.
    EXPECT_EQ(order, (QStringList{"[..]", "Apple", "apple", "banana", "Cherry", "pear"}));
    ListBox plain(false);
    plain.AddString("b");
    // AddString returns the index of the new string. An unsorted box appends, so a lands at 1
    // behind b.
    EXPECT_EQ(plain.AddString("a"), 1);
    EXPECT_EQ(plain.SelectString("x"), -1);
    EXPECT_EQ(plain.GetCurSel(), -1);
}

TEST(ListBox, SelChangeReportsTheUserNotTheCode) {
    CDemoDlg dialog;
    ShowActive(dialog);
    int changes = 0;
    dialog.OnSelChange(1002, [&] { ++changes; });
    auto* list = dialog.Item<ListBox>(1002);
    list->SetCurSel(2);
    EXPECT_EQ(changes, 0);
    // Item rectangles are in viewport coordinates, so the mouse events below go to the viewport
    // and not to the list itself.
    const QRect first = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list->GetCurSel(), 0);
    // Pressed on the first string and dragged to the second: the selection follows the mouse,
    // and the change is reported once, as the button comes up.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, first.center() + QPoint(0, 1));
    const QPoint second = list->visualItemRect(list->item(1)).center();
    // No button causes a move, so the first button argument is NoButton, while the second says
    // that the left one is still held.
    QMouseEvent drag(QEvent::MouseMove, second, list->viewport()->mapToGlobal(second), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drag);
    EXPECT_EQ(list->GetCurSel(), 1);
    // The selection has already moved to the second string, but the count stays at 1 until the
    // release.
    EXPECT_EQ(changes, 1);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(changes, 2);
    // Only the left button selects.
    const QPoint third = list->visualItemRect(list->item(2)).center();
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(list->viewport(), button, {}, third);
    }
    // Both clicks were on the third string, so index 1 shows that neither moved the selection.
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(changes, 2);
    dialog.hide();
}

TEST(Controls, KindsAreBuiltAsTheirFlagsAsk) {
    const DialogTemplate tmpl = OneTemplate(
        "DIALOG 9 \"Kinds\" 200 120\n"
        "  EDIT 1 \"\" 2 2 60 12 password\n"
        "  EDIT 2 \"\" 2 16 60 12 readonly\n"
        "  EDIT 3 \"long text\" 2 30 60 40 multiline readonly vscroll\n"
        "  SLIDER 4 \"\" 70 2 20 60 vertical both autoticks tabstop\n"
        "  GROUPBOX -1 \"Box\" 100 2 60 60\n"
        "  CHECKBOX 5 \"In the box\" 104 12 50 10 tabstop\n"
        "END\n");
    Dialog dialog("demo", tmpl);
    EXPECT_EQ(dialog.Item<QLineEdit>(1)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.Item<QLineEdit>(2)->isReadOnly());
    auto* multi = dialog.Item<QPlainTextEdit>(3);
    // The pointer is null if the control is not a QPlainTextEdit, and the lines below would
    // dereference it.
    ASSERT_NE(multi, nullptr);
    EXPECT_TRUE(multi->isReadOnly());
    EXPECT_EQ(multi->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Without this, Tab could be taken as text by the edit and the keyboard user could not get
    // past it.
    EXPECT_TRUE(multi->tabChangesFocus());
    auto* slider = dialog.Item<QSlider>(4);
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    // Qt draws a vertical slider with its minimum at the bottom, so the appearance has to be
    // inverted.
    EXPECT_TRUE(slider->invertedAppearance());  // minimum at the top
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksBothSides);
    EXPECT_EQ(slider->tickInterval(), 1);
    // A group box defined before its contents does not catch their clicks.
    ShowActive(dialog);
    // Its template rectangle, 104, 12 and 50 x 10, lies inside the group box's, 100, 2 and 60 x
    // 60, so the two widgets overlap.
    auto* check = dialog.Item<QCheckBox>(5);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    EXPECT_TRUE(check->isChecked());
    dialog.hide();
}

}  // namespace
}  // namespace velmora::ui
