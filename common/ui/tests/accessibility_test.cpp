// Accessible names from the layout: the label a sighted user reads beside or above a control.
#include <gtest/gtest.h>

#include <QLabel>
#include <string>

#include "ui_test_support.h"
#include "velmora/ui/accessible_names.h"
#include "velmora/ui/dialog.h"
#include "velmora/ui/testing/accessible_text.h"

namespace velmora::ui {
namespace {

using testing::AccessibleName;

const char* const kLabelledDialog =
    "DIALOG 7 \"Names\" 220 130\n"
    "    EDIT          1000 \"\"               56  3  80 12 tabstop\n"
    "    LTEXT         -1   \"Left of it : \"  2   4  50 8\n"  // after its edit in tab order
    "    PICTUREBUTTON 1001 \"browse\"         140 3  15 12 tabstop\n"
    "    LTEXT         -1   \"Above it :\"     2   20 60 8\n"
    "    EDIT          1002 \"\"               2   29 80 12\n"
    "    LTEXT         -1   \"HEX value :\"    150 20 60 8\n"
    "    EDIT          1003 \"\"               150 29 40 12\n"
    "    PICTUREBUTTON 1013 \"browse\"         194 29 15 12\n"
    "    LTEXT         -1   \"Too far above\"  100 44 60 8\n"
    "    SLIDER        1004 \"\"               100 60 60 12\n"  // 8 units below the label
    "    LTEXT         -1   \"&Mnemonic:\"     2   50 40 8\n"
    "    LISTBOX       1005 \"\"               2   59 60 30\n"
    "    LTEXT         -1   \"Hidden :\"       100 66 40 8 hidden\n"
    "    PROGRESS      1006 \"\"               100 75 60 8\n"
    "    LTEXT         -1   \"Status\"         150 96 60 8\n"
    "    LTEXT         -1   \"Progress : \"    100 96 40 8\n"
    "    PROGRESS      1007 \"\"               100 105 110 8\n"  // two labels above it
    "    LTEXT         -1   \"Row label :\"    2   96 40 8\n"
    "    LTEXT         -1   \"Above too :\"    50  90 40 8\n"
    "    EDIT          1008 \"\"               50  97 40 12\n"  // one on its row, one above
    "    CHECKBOX      1009 \"A && &B\"        2   115 60 10\n"
    "    PUSHBUTTON    1010 \"E&xit\"          150 115 50 12\n"
    "    PICTUREBUTTON 1011 \"emblem\"         70  115 15 12\n"
    "END\n";

TEST(AccessibleNames, ComeFromTheLabelThatNamesTheControlOnTheScreen) {
    const DialogTemplate dialogTemplate = OneTemplate(kLabelledDialog);
    struct Case {
        int number;
        const char* name;
    };
    const Case cases[] = {
        {1000, "Left of it"},                 // the label to its left, without " : "
        {1001, "Browse for the left of it"},  // a browse button says what it browses for
        {1002, "Above it"},                   // the label just above, without " :"
        {1003, "HEX value"},                  // a word in capitals keeps them ...
        {1013, "Browse for the HEX value"},   // ... after "Browse for the"
        {1004, ""},                           // a label a line above names nothing
        {1005, "Mnemonic"},                   // without the ampersand
        {1006, "Progress"},                   // a hidden label does not count; the default
        {1007, "Progress"},                   // of two labels above, the one lined up with it
        {1008, "Row label"},                  // the label on its row before the one above
        {1009, "A & B"},                      // a caption without the mnemonic's ampersand
        {1010, "Exit"},
        {1011, "Emblem"},  // another picture: its name
    };
    for (const Case& c : cases) {
        std::size_t index = 0;
        while (dialogTemplate.controls[index].number != c.number) {
            ++index;
        }
        EXPECT_EQ(AccessibleNameFromLayout(dialogTemplate, index).toStdString(), c.name)
            << c.number;
    }
}

TEST(AccessibleNames, TheDialogGivesThemToItsControls) {
    Dialog dialog("demo", OneTemplate(kLabelledDialog));
    EXPECT_EQ(AccessibleName(dialog.GetDlgItem(1000)), "Left of it");
    EXPECT_EQ(AccessibleName(dialog.GetDlgItem(1001)), "Browse for the left of it");
    EXPECT_EQ(AccessibleName(dialog.GetDlgItem(1006)), "Progress");
    EXPECT_EQ(AccessibleName(dialog.GetDlgItem(1009)), "A & B");
    EXPECT_EQ(AccessibleName(dialog.GetDlgItem(1010)), "Exit");
    // A label without a mnemonic takes no buddy, which would name the next control in template
    // order; the one with a mnemonic still moves the focus on with it.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        EXPECT_EQ(label->buddy() != nullptr, label->text() == "&Mnemonic:")
            << label->text().toStdString();
    }
}

}  // namespace
}  // namespace velmora::ui
