// The resource script format: what a good script yields, and a clear error with its line for
// everything the parser does not know.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <map>
#include <string>

#include "velmora/ui/dialog_template.h"

namespace velmora::ui {
namespace {

// One script holds all three statements the parser knows, so the checks can follow each of them in
// a single result. STRING 7 stands after END to show that a closed dialog returns the parser to
// top-level statements.
TEST(ResourceScript, ReadsDialogsControlsAndStrings) {
    // C++ and the script both escape with a backslash, so the source writes \\\" for the script's
    // \" and \\n for its \n. Coordinates appear both with and without commas, because the parser
    // must take either.
    const std::string script =
        "# a comment line\n"
        "STRING 101 \"&About Demo...\"\n"
        "ABOUTENTRY \"&About Fixed...\"\n"
        "DIALOG 102 \"Demo\" 186, 95 minimizebox appwindow  # trailing comment\n"
        "    PUSHBUTTON 2 \"E&xit\" 126, 38, 50, 14 tabstop\n"
        "    EDIT 1005 \"\" 4 73 152 12 border tabstop autohscroll password\n"
        "    LTEXT -1 \"Say \\\"hi\\\"\\n# not a comment\" 4 1 90 8 nomnemonic nowrap\n"
        "    RTEXT -1 \"right\" 0x10 1 20 8\n"
        "END\n"
        "STRING 7 \"\"\n";
    ResourceScript parsed;
    const ParseResult result = ParseResourceScript(script, "demo.dlg", parsed);
    // A failed parse ends the test here with the parser's own message, before the at() calls below
    // can throw on a missing key.
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(parsed.strings.at(101), "&About Demo...");
    // at() throws for an absent key, so this also shows that an empty string is stored and not
    // dropped.
    EXPECT_EQ(parsed.strings.at(7), "");
    EXPECT_EQ(parsed.aboutEntry, "&About Fixed...");
    const DialogTemplate& dialog = parsed.dialogs.at(102);
    EXPECT_EQ(dialog.caption, "Demo");
    EXPECT_EQ(dialog.width, 186);
    EXPECT_EQ(dialog.height, 95);
    EXPECT_TRUE(dialog.HasStyle(kStyleMinimizeBox));
    EXPECT_TRUE(dialog.HasStyle(kStyleAppWindow));
    EXPECT_FALSE(dialog.HasStyle(kStyleSysMenu));
    // Controls 0 to 3 are indexed without a bounds check below, so a wrong count has to stop the
    // test.
    ASSERT_EQ(dialog.controls.size(), 4u);
    const ControlTemplate& exit = dialog.controls[0];
    EXPECT_EQ(exit.kind, ControlKind::PushButton);
    EXPECT_EQ(exit.number, 2);
    EXPECT_EQ(exit.caption, "E&xit");
    EXPECT_EQ((std::vector<int>{exit.x, exit.y, exit.width, exit.height}),
              (std::vector<int>{126, 38, 50, 14}));
    // The whole flag word is compared, not one bit, so a flag the script did not ask for fails as
    // well.
    EXPECT_EQ(exit.flags, std::uint32_t{kTabStop});
    const ControlTemplate& edit = dialog.controls[1];
    EXPECT_EQ(edit.flags, std::uint32_t{kBorder | kTabStop | kAutoHScroll | kPassword});
    const ControlTemplate& label = dialog.controls[2];
    // Inside quotes # is plain text, though on the DIALOG line it started a comment, and the
    // escaped n has become a real line break.
    EXPECT_EQ(label.caption, "Say \"hi\"\n# not a comment");
    EXPECT_EQ(label.number, -1);
    EXPECT_TRUE(label.Has(kNoMnemonic));
    // No flag sets the alignment: LTEXT gives 'L' and RTEXT gives 'R'.
    EXPECT_EQ(label.textAlign, 'L');
    EXPECT_EQ(dialog.controls[3].textAlign, 'R');
    // Written as 0x10 in the script, so numbers may be hexadecimal.
    EXPECT_EQ(dialog.controls[3].x, 16);
    // The addresses are compared: FindControl points into the template's own vector, so its result
    // is valid only as long as the controls stay in place.
    EXPECT_EQ(dialog.FindControl(1005), &dialog.controls[1]);
    EXPECT_EQ(dialog.FindControl(1006), nullptr);
}

// Both scripts go into one ResourceScript. Control number 1000 may recur in another dialog, while
// the names of both scripts share one map.
TEST(ResourceScript, NamesNumbersForCode) {
    const std::string main =
        "DIALOG 102 \"Main\" 100 50\n"
        "    PUSHBUTTON 2 \"E&xit\" 1 1 50 14\n"
        "    EDIT InputEdit=1000 \"\" 1 20 50 12\n"
        "    PUSHBUTTON AsciiButton=0x3EA \"&ASCII\" 1 40 50 14\n"
        "END\n";
    const std::string key =
        "DIALOG KeyTemplate=130 \"Key\" 100 50\n"
        "    EDIT KeyEdit2=1000 \"\" 1 1 50 12\n"
        "END\n";
    ResourceScript parsed;
    ASSERT_TRUE(ParseResourceScript(main, "main.dlg", parsed).ok);
    const ParseResult result = ParseResourceScript(key, "key.dlg", parsed);
    ASSERT_TRUE(result.ok) << result.error;
    // Comparing the whole map proves that dialog 102 and button 2, written without a name, add no
    // entry. 0x3EA is 3 * 256 + 14 * 16 + 10 = 1002.
    EXPECT_EQ(
        parsed.names,
        (std::map<std::string, int>{
            {"AsciiButton", 1002}, {"InputEdit", 1000}, {"KeyEdit2", 1000}, {"KeyTemplate", 130}}));
    // Dialog 102 came from the first script and is still there after the second parse.
    const DialogTemplate& dialog = parsed.dialogs.at(102);
    EXPECT_EQ(dialog.name, "");
    EXPECT_EQ(dialog.controls[0].name, "");
    EXPECT_EQ(dialog.controls[1].name, "InputEdit");
    EXPECT_EQ(dialog.FindControl(1000), &dialog.controls[1]);
    EXPECT_EQ(dialog.FindControl(1002), &dialog.controls[2]);
    EXPECT_EQ(parsed.dialogs.at(130).name, "KeyTemplate");
    EXPECT_EQ(parsed.dialogs.at(130).controls[0].number, 1000);
}

struct BadScript {
    // Becomes the test's name, so it must be unique and hold only letters, digits, underscores,
    // blanks and hyphens.
    const char* what;
    const char* text;
    const char* error;  // the whole message, with the file name and line
};

const BadScript kBadScripts[] = {
    {"unknown control kind", "DIALOG 1 \"x\" 10 10\n  BUTTON 3 \"b\" 1 1 1 1\nEND\n",
     "bad.dlg:2: unknown control kind 'BUTTON'"},
    {"unknown flag", "DIALOG 1 \"x\" 10 10\n\n  EDIT 3 \"\" 1 1 1 1 tabstp\nEND\n",
     "bad.dlg:3: unknown flag 'tabstp' on EDIT"},
    {"flag given as text", "DIALOG 1 \"x\" 10 10\n  EDIT 3 \"\" 1 1 1 1 \"tabstop\"\nEND\n",
     "bad.dlg:2: unknown flag 'tabstop' on EDIT"},
    {"unknown style", "DIALOG 1 \"x\" 10 10 resizable\nEND\n",
     "bad.dlg:1: unknown dialog style 'resizable'"},
    {"unknown statement", "MENU 5\n",
     "bad.dlg:1: unknown statement 'MENU' (expected DIALOG, "
     "STRING or ABOUTENTRY)"},
    {"missing END", "DIALOG 4 \"x\" 10 10\n  LTEXT -1 \"a\" 1 1 1 1\n",
     "bad.dlg:3: DIALOG 4 has no END"},
    {"too few numbers", "DIALOG 1 \"x\" 10 10\n  LTEXT -1 \"a\" 1 1 1\nEND\n",
     "bad.dlg:2: LTEXT needs a number, a caption, x, y, width and height"},
    {"a word for a number", "DIALOG 1 \"x\" 10 10\n  LTEXT -1 \"a\" 1 one 1 1\nEND\n",
     "bad.dlg:2: 'one' is not a number (x, y, width, height)"},
    {"negative size", "DIALOG 1 \"x\" 10 10\n  LTEXT -1 \"a\" 1 1 -1 1\nEND\n",
     "bad.dlg:2: a control's width and height cannot be negative"},
    {"unquoted caption", "DIALOG 1 \"x\" 10 10\n  LTEXT -1 a 1 1 1 1\nEND\n",
     "bad.dlg:2: LTEXT needs a control number and a quoted caption"},
    {"unclosed text", "STRING 3 \"open\n", "bad.dlg:1: a text has no closing quote"},
    {"unknown escape", "STRING 3 \"a\\qb\"\n", "bad.dlg:1: unknown escape \\q in a text"},
    {"dialog twice", "DIALOG 1 \"x\" 10 10\nEND\nDIALOG 1 \"y\" 10 10\nEND\n",
     "bad.dlg:3: DIALOG 1 is defined twice"},
    {"string twice", "STRING 3 \"a\"\nSTRING 3 \"b\"\n", "bad.dlg:2: STRING 3 is defined twice"},
    {"control twice", "DIALOG 1 \"x\" 10 10\n  EDIT 9 \"\" 1 1 1 1\n  EDIT 9 \"\" 1 1 1 1\nEND\n",
     "bad.dlg:3: control 9 appears twice"},
    {"zero-sized dialog", "DIALOG 1 \"x\" 0 10\nEND\n",
     "bad.dlg:1: DIALOG needs a number, a quoted caption and a positive width and height"},
    {"END outside a dialog", "END\n",
     "bad.dlg:1: unknown statement 'END' (expected DIALOG, STRING or ABOUTENTRY)"},
    {"name for -1", "DIALOG 1 \"x\" 10 10\n  LTEXT Label=-1 \"a\" 1 1 1 1\nEND\n",
     "bad.dlg:2: control -1 takes no name: no code addresses it"},
    {"name in lower case", "DIALOG 1 \"x\" 10 10\n  EDIT input=3 \"\" 1 1 1 1\nEND\n",
     "bad.dlg:2: 'input' is not a name (a capital letter, then letters and digits)"},
    {"name with an underscore", "DIALOG 1 \"x\" 10 10\n  EDIT Input_Edit=3 \"\" 1 1 1 1\nEND\n",
     "bad.dlg:2: 'Input_Edit' is not a name (a capital letter, then letters and digits)"},
    {"empty name", "DIALOG 1 \"x\" 10 10\n  EDIT =3 \"\" 1 1 1 1\nEND\n",
     "bad.dlg:2: '' is not a name (a capital letter, then letters and digits)"},
    {"name without a number", "DIALOG 1 \"x\" 10 10\n  EDIT Input= \"\" 1 1 1 1\nEND\n",
     "bad.dlg:2: EDIT needs a control number and a quoted caption"},
    {"bad dialog name", "DIALOG 1key=1 \"x\" 10 10\nEND\n",
     "bad.dlg:1: '1key' is not a name (a capital letter, then letters and digits)"},
    {"name twice",
     "DIALOG Main=1 \"x\" 10 10\n  EDIT Input=3 \"\" 1 1 1 1\n  EDIT Input=4 \"\" 1 1 1 "
     "1\nEND\n",
     "bad.dlg:3: the name Input is given twice"},
    {"a control named as its dialog",
     "DIALOG Main=1 \"x\" 10 10\n  EDIT Main=3 \"\" 1 1 1 1\nEND\n",
     "bad.dlg:2: the name Main is given twice"},
};

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScriptTest, IsRefusedWithItsLine) {
    ResourceScript parsed;
    // The file name has to stay bad.dlg, since each expected message in the table begins with it.
    const ParseResult result = ParseResourceScript(GetParam().text, "bad.dlg", parsed);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Errors, BadScriptTest, ::testing::ValuesIn(kBadScripts),
                         [](const ::testing::TestParamInfo<BadScript>& param) {
                             // gtest accepts only letters, digits and underscores in this name, so
                             // 'zero-sized dialog' turns into zero_sized_dialog.
                             std::string name = param.param.what;
                             for (char& c : name) {
                                 if (c == ' ' || c == '-') {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

// Every resource script the programs carry parses: a broken one would stop its program.
TEST(ResourceScript, EveryProgramsScriptsParse) {
    // Counted for the lower bound at the end, which notices scripts dropping out of the resources
    // even while dialog 100 and string 101 still load.
    int scripts = 0;
    for (const char* tool : {"tidrak", "murkel", "comment", "tintra", "ordix", "ermino", "demo"}) {
        const QDir folder(QStringLiteral(":/") + QLatin1String(tool));
        // A new one for each tool, so that its scripts add up while dialog 100 and string 101 may
        // recur in the next tool.
        ResourceScript parsed;
        for (const QString& name : folder.entryList({"*.dlg"}, QDir::Files)) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray text = file.readAll();
            const ParseResult result =
                ParseResourceScript(text.toStdString(), name.toStdString(), parsed);
            EXPECT_TRUE(result.ok) << tool << ": " << result.error;
            ++scripts;
        }
        EXPECT_EQ(parsed.dialogs.count(100), 1u) << tool << " has no About box template";
        EXPECT_EQ(parsed.strings.count(101), 1u) << tool << " has no string 101";
    }
    EXPECT_GE(scripts, 14);
}

}  // namespace
}  // namespace velmora::ui
