// The frame of the main dialogs and the About boxes of the six programs.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo_dialog.h"
#include "ui_test_support.h"
#include "velmora/ui/main_dialog.h"
#include "velmora/ui/resources.h"
#include "velmora/ui/testing/modal_answerer.h"

namespace velmora::ui {
namespace {

using testing::Cancel;
using testing::Inspect;
using testing::ModalAnswerer;
using testing::PressOk;

QImage GrabOf(Dialog& dialog) {
    dialog.EnsureInitialized();
    dialog.show();
    QApplication::processEvents();
    QImage image = dialog.grab().toImage();
    dialog.hide();
    return image;
}

TEST(CentredIcon, HalvesTheSpareRoomTruncatingTowardZero) {
    struct Case {
        int client, icon, expected;
    };
    const Case cases[] = {{36, 32, 2}, {31, 32, 0},  {20, 32, -5}, {32, 32, 0},
                          {33, 32, 1}, {0, 32, -15}, {64, 16, 24}};
    for (const Case& c : cases) {
        EXPECT_EQ(CentredIconOffset(c.client, c.icon), c.expected) << c.client << " " << c.icon;
    }
    EXPECT_EQ(CentredIconOrigin(QSize(36, 20), QSize(32, 32)), QPoint(2, -5));
}

struct AboutCase {
    const char* tool;
    const char* name;
    QSize size;         // dialog units
    QPoint ok;          // dialog units
    const char* entry;  // the About entry of the main dialog
};

const AboutCase kAboutCases[] = {
    {"tidrak", "Tidrak", {216, 61}, {180, 2}, "&About Tidrak..."},
    {"murkel", "Murkel", {237, 66}, {201, 4}, "&About Murkel..."},
    {"comment", "Comment", {212, 62}, {177, 3}, "&About Comment..."},
    {"tintra", "Tintra", {217, 62}, {180, 2}, "&About Tintra..."},
    {"ordix", "Ordix", {217, 66}, {182, 3}, "&About Ordix..."},
    {"ermino", "Ermino", {217, 63}, {182, 2}, "&About Ermino..."},
};

class AboutBoxTest : public ::testing::TestWithParam<AboutCase> {};

TEST_P(AboutBoxTest, ShowsTheToolsNameVersionAndFocusOnOk) {
    const AboutCase& expected = GetParam();
    AboutDlg about(expected.tool);
    ShowActive(about);
    EXPECT_EQ(about.windowTitle(), QString("About ") + expected.name);
    EXPECT_EQ(about.size(), about.MapDialogRect(QRect(QPoint(), expected.size)).size());
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);

    auto* ok = about.Item<QPushButton>(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->geometry(), about.MapDialogRect(QRect(expected.ok, QSize(32, 14))));
    EXPECT_EQ(about.focusWidget(), ok);
    // OK is the only tab stop: Tab stays on it.
    QTest::keyClick(ok, Qt::Key_Tab);
    EXPECT_EQ(about.focusWidget(), ok);

    QStringList texts;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts << label->text();
            // One line each, not cut off.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
        }
    }
    const QString version = QString(expected.name) + " Version 1.0";
    EXPECT_TRUE(texts.contains(version)) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Part of the Velmora collection"));
    // The addresses the build names once, which the package names too.
    EXPECT_TRUE(texts.contains(CollectionHomepage())) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(CollectionContact())) << texts.join('|').toStdString();
    EXPECT_EQ(texts.size(), 5);
    // Two pictures: the tool's icon and the emblem, at the standard icon size.
    int pictures = 0;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) {
            ++pictures;
            EXPECT_EQ(label->size(), QSize(32, 32));
        }
    }
    EXPECT_EQ(pictures, 2);
    about.hide();
}

// The pictures are drawn: the icon's and the emblem's squares are not plain background. The
// rendering is kept in the build folder for a look.
TEST_P(AboutBoxTest, RendersItsPictures) {
    AboutDlg about(GetParam().tool);
    const QImage image = GrabOf(about);
    const QRgb background = image.pixel(image.width() / 2, image.height() - 2);
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        if (label->pixmap().isNull()) {
            continue;
        }
        int drawn = 0;
        const QRect square = label->geometry();
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                drawn += image.pixel(x, y) != background ? 1 : 0;
            }
        }
        EXPECT_GT(drawn, 32 * 32 / 4) << "picture at " << square.x() << "," << square.y();
    }
    if (const char* binary = std::getenv("VELMORA_BINARY_DIR")) {
        const QString folder = QString(binary) + "/pictures";
        QDir().mkpath(folder);
        image.save(folder + "/" + GetParam().tool + "-about.png");
    }
}

TEST_P(AboutBoxTest, EnterEscapeAndOkEachEndIt) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
        AboutDlg about(GetParam().tool);
        ShowActive(about);
        QTest::keyClick(about.focusWidget(), key);
        EXPECT_FALSE(about.isVisible()) << key;
        EXPECT_EQ(about.result(), key == Qt::Key_Escape ? kIdCancel : kIdOk);
    }
}

TEST_P(AboutBoxTest, TheAboutEntryNamesTheTool) {
    EXPECT_EQ(AboutEntryText(GetParam().tool), QString(GetParam().entry));
}

INSTANTIATE_TEST_SUITE_P(Tools, AboutBoxTest, ::testing::ValuesIn(kAboutCases),
                         [](const ::testing::TestParamInfo<AboutCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(AboutBox, OrdixHasOkAfterTheAuthorLine) {
    const DialogTemplate& ordix = FindTemplate("ordix", kAboutTemplate);
    ASSERT_EQ(ordix.controls.size(), 8u);
    EXPECT_EQ(ordix.controls[0].kind, ControlKind::Icon);
    EXPECT_EQ(ordix.controls[3].number, kIdOk);
    const DialogTemplate& murkel = FindTemplate("murkel", kAboutTemplate);
    EXPECT_EQ(murkel.controls[0].number, kIdOk);
}

TEST(AboutBox, TheVersionLineTakesNoMnemonic) {
    for (const char* tool : {"tidrak", "murkel", "comment", "tintra", "ordix", "ermino"}) {
        const DialogTemplate& about = FindTemplate(tool, kAboutTemplate);
        int versionLines = 0;
        for (const ControlTemplate& control : about.controls) {
            if (control.caption.find(" Version 1.0") != std::string::npos) {
                ++versionLines;
                EXPECT_TRUE(control.Has(kNoMnemonic)) << tool;
            }
        }
        EXPECT_EQ(versionLines, 1) << tool;
    }
}

// The emblem takes the icon size with its lower-right corner where the template puts it.
TEST(AboutBox, TheEmblemKeepsItsLowerRightCorner) {
    AboutDlg about("tidrak");
    const QRect emblemUnits = about.MapDialogRect(QRect(6, 28, 20, 20));
    bool found = false;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull() &&
            label->geometry().bottomRight() == emblemUnits.bottomRight()) {
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

// The browse buttons' picture: an open folder in yellow, white and olive with a black outline,
// and a small black arrow above it (in the top third, where the folder is not).
TEST(Pictures, TheBrowsePictureIsAYellowAndOliveFolderWithABlackArrowAbove) {
    const QImage image = LoadPicture("tidrak", "browse", QSize(64, 64)).toImage();
    ASSERT_FALSE(image.isNull());
    int yellow = 0, olive = 0, white = 0, blackAbove = 0, green = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 200) {
                continue;
            }
            const int r = c.red(), g = c.green(), b = c.blue();
            yellow += r > 220 && g > 220 && b < 60 ? 1 : 0;
            olive += r > 100 && r < 150 && g > 100 && g < 150 && b < 50 ? 1 : 0;
            white += r > 235 && g > 235 && b > 235 ? 1 : 0;
            blackAbove += y < image.height() / 3 && r < 50 && g < 50 && b < 50 ? 1 : 0;
            green += g > r + 40 && g > b + 40 ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 64 * 64 / 10);
    EXPECT_GT(olive, 64 * 64 / 50);
    EXPECT_GT(white, 0);
    EXPECT_GT(blackAbove, 20);
    EXPECT_EQ(green, 0);
    if (const char* binary = std::getenv("VELMORA_BINARY_DIR")) {
        QDir().mkpath(QString(binary) + "/pictures");
        image.save(QString(binary) + "/pictures/browse.png");
    }
}

// The window icon is drawn from the tool's SVG file only when the window system asks for a
// size: each size is the picture the About box shows at that size, and the disabled look is
// the style's, not the normal picture again.
TEST(Pictures, TheToolIconIsDrawnFromItsPictureAtEverySizeAskedFor) {
    const QIcon icon = ToolIcon("ordix");
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 32, 48, 128}) {
        SCOPED_TRACE(side);
        const QSize size(side, side);
        const QImage drawn =
            icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage expected = LoadPicture("ordix", "icon", size)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(drawn.size(), size);
        EXPECT_EQ(drawn, expected);
        EXPECT_NE(icon.pixmap(size, QIcon::Disabled)
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  drawn);
    }
}

class FrameTest : public ::testing::Test {
  protected:
    ~FrameTest() override { dialog.hide(); }
    CDemoDlg dialog;
    ModalAnswerer answerer;
};

TEST_F(FrameTest, MainWindowIsFixedWithMinimiseButNoMaximise) {
    ShowActive(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Demo");
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_FALSE(dialog.AppIcon().pixmap(32, 32).isNull());
}

TEST_F(FrameTest, TheContextMenuHoldsASeparatorAndTheAboutEntry) {
    ShowActive(dialog);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(2, 2),
                                 dialog.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&dialog, &rightClick);
    QMenu* menu = dialog.WindowMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(actions[1]->text(), "&About Demo...");
    menu->hide();

    answerer.Expect(Inspect([](QWidget* box) {
        // Modal over the main dialog, with the focus on OK.
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        EXPECT_EQ(box->focusWidget()->objectName(), "1");
    }));
    actions[1]->trigger();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].className, "velmora::ui::AboutDlg");
    EXPECT_EQ(answerer.Seen()[0].title, "About Demo");
    EXPECT_EQ(answerer.Unexpected(), 0);
}

// Shift+F10 and the Menu key do the same on every control: the frame's menu where the control
// has no menu of its own, the edit's own menu with the About entry at its end in an edit.
TEST_F(FrameTest, ShiftF10AndTheMenuKeyOpenTheSameMenuOnEveryControl) {
    struct Case {
        int control;
        const char* menu;  // object name of the menu that opens
    };
    const Case cases[] = {
        {1004, "windowMenu"},  // push button
        {1001, "windowMenu"},  // check box
        {1008, "windowMenu"},  // slider
        {1002, "windowMenu"},  // list box
        {1000, "editMenu"},    // edit
        {1010, "editMenu"},    // read-only edit
    };
    ShowActive(dialog);
    for (const Case& c : cases) {
        for (const QKeySequence& keys :
             {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
            SCOPED_TRACE(std::to_string(c.control) + " " + keys.toString().toStdString());
            QWidget* control = dialog.GetDlgItem(c.control);
            control->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(control, keys[0].key(), keys[0].keyboardModifiers());
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->objectName(), c.menu);
            ASSERT_FALSE(menu->actions().isEmpty());
            EXPECT_EQ(menu->actions().back()->objectName(), "about");
            EXPECT_EQ(menu->actions().back()->text(), "&About Demo...");
            if (std::string(c.menu) == "editMenu") {
                EXPECT_GT(menu->actions().size(), 4);  // the edit's own commands come first
                EXPECT_EQ(menu->parentWidget(), control);
            }
            menu->close();
            // The offscreen platform leaves the closed menu's window active.
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        }
    }
}

TEST_F(FrameTest, AnEditMenusAboutEntryOpensTheAboutBox) {
    ShowActive(dialog);
    QWidget* edit = dialog.GetDlgItem(1000);
    // A right-click gives the same menu as the keys.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2),
                            edit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(edit, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->objectName(), "editMenu");
    answerer.Expect(PressOk());
    menu->actions().back()->trigger();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].title, "About Demo");
    menu->close();
}

TEST_F(FrameTest, SystemCommandsSixteenToThirtyOneOpenTheAboutBox) {
    ShowActive(dialog);
    for (unsigned id = 0x0010; id <= 0x001F; ++id) {
        answerer.Expect(PressOk());
        dialog.OnSysCommand(id);
    }
    EXPECT_EQ(answerer.Seen().size(), 16u);
    EXPECT_EQ(answerer.Pending(), 0u);
    // Every other command takes the default processing, which opens nothing.
    for (const unsigned id : {0x0000u, 0x000Fu, 0x0020u, 0x0110u, 0xF010u, 0xF030u, 0xF100u}) {
        dialog.OnSysCommand(id);
    }
    QTest::qWait(50);
    EXPECT_EQ(answerer.Seen().size(), 16u);
    EXPECT_TRUE(dialog.isVisible());
    // SC_CLOSE ends the dialog through the cancel route.
    dialog.OnSysCommand(kScClose);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), kIdCancel);
}

TEST_F(FrameTest, TheAboutBoxOpensAnyNumberOfTimesAndBlocksTheMainDialog) {
    ShowActive(dialog);
    // A click on check box 1001 as the window system delivers it (through the window).
    QWidget* check = dialog.GetDlgItem(1001);
    const QPoint onTheBox = check->mapTo(&dialog, QPoint(5, check->height() / 2));
    for (int i = 0; i < 3; ++i) {
        answerer.Expect(Inspect(
            [&](QWidget*) {
                // A click on the main dialog's button does not reach it while the box is up.
                QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, onTheBox);
            },
            i == 1 ? Cancel() : PressOk()));
        dialog.ShowAbout();
    }
    EXPECT_EQ(answerer.Seen().size(), 3u);
    EXPECT_EQ(dialog.GetCheck(1001), 0);
    // With the box closed the same click gets through.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, onTheBox);
    EXPECT_EQ(dialog.GetCheck(1001), 1);
}

TEST(Frame, AnEmptyString101AddsNoEntry) {
    EXPECT_EQ(AboutEntryText("noabout"), QString());
    MainDialog dialog("noabout");
    dialog.EnsureInitialized();
    ASSERT_NE(dialog.WindowMenu(), nullptr);
    EXPECT_TRUE(dialog.WindowMenu()->actions().isEmpty());
    dialog.PopupWindowMenu(QPoint(0, 0));
    EXPECT_FALSE(dialog.WindowMenu()->isVisible());
}

// A tool's entries go below the About entry, in the window menu and the edits' menus alike,
// and their shortcuts work with the menu closed; without an About entry they follow the
// separator alone.
class DialogWithEntries : public MainDialog {
  public:
    explicit DialogWithEntries(const char* tool) : MainDialog(tool) {
        AddWindowMenuEntry(
            "&First", "first", [this] { ++first; }, QKeySequence(Qt::CTRL | Qt::Key_J));
        AddWindowMenuEntry("&Second", "second", [this] { ++second; });
    }
    int first = 0;
    int second = 0;
};

QStringList NamesOf(const QMenu& menu) {
    QStringList names;
    for (const QAction* action : menu.actions()) {
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    return names;
}

TEST(Frame, AToolsEntriesFollowTheAboutEntryAndTheirShortcutsWork) {
    DialogWithEntries dialog("demo");
    ShowActive(dialog);
    ASSERT_NE(dialog.WindowMenu(), nullptr);
    EXPECT_EQ(NamesOf(*dialog.WindowMenu()), QStringList({"-", "about", "first", "second"}));
    EXPECT_EQ(dialog.WindowMenu()->actions()[2]->text(), "&First");

    QWidget* edit = dialog.GetDlgItem(1000);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2),
                            edit->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(edit, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(NamesOf(*menu).mid(NamesOf(*menu).size() - 4),
              QStringList({"-", "about", "first", "second"}));
    menu->actions().back()->trigger();
    EXPECT_EQ(dialog.second, 1);
    menu->close();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    QTest::keyClick(dialog.GetDlgItem(1004), Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(dialog.first, 1);
    EXPECT_EQ(dialog.second, 1);

    DialogWithEntries withoutAbout("noabout");
    withoutAbout.EnsureInitialized();
    EXPECT_EQ(NamesOf(*withoutAbout.WindowMenu()), QStringList({"-", "first", "second"}));
}

// Each route that closes the main dialog ends its modal run, so the program ends.
TEST(Frame, EveryRouteEndsTheModalRun) {
    struct Route {
        const char* what;
        std::function<void(MainDialog&)> close;
        int result;
    };
    const Route routes[] = {
        {"Exit button", [](MainDialog& d) { d.Item<QPushButton>(2)->click(); }, kIdCancel},
        {"OK button", [](MainDialog& d) { d.Item<QPushButton>(1)->click(); }, kIdOk},
        {"Escape", [](MainDialog& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); },
         kIdCancel},
        {"close box", [](MainDialog& d) { d.close(); }, kIdCancel},
        {"system menu Close", [](MainDialog& d) { d.OnSysCommand(kScClose); }, kIdCancel},
    };
    for (const Route& route : routes) {
        CDemoDlg dialog;
        bool closedFromInside = false;
        QTimer::singleShot(0, &dialog, [&] {
            closedFromInside = dialog.isVisible();
            route.close(dialog);
        });
        QTimer::singleShot(5000, &dialog, [&] { dialog.done(-1); });  // never hang
        EXPECT_EQ(dialog.DoModal(), route.result) << route.what;
        EXPECT_TRUE(closedFromInside) << route.what;
        EXPECT_FALSE(dialog.isVisible()) << route.what;
    }
}

}  // namespace
}  // namespace velmora::ui
