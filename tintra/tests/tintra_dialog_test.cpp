/*
 * Exercises the Tintra dialog from pure geometry up to whole modal runs. The area tests feed
 * template rectangles to PlaceAreas with no dialog at all. The fixture tests drive one initialized
 * dialog through its sliders, keys, mouse and menus, then compare slider positions, the two texts
 * and grabbed pixels, which have to agree. Fakes for the clipboard, the screen picker and the bell
 * replace the desktop where a test needs a given outcome. Answers to modal windows have to be
 * queued before the call that opens the window, because that call blocks until the window closes.
 */
#include "tintra_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QTest>
#include <functional>
#include <utility>

#include "velmora/ui/dialog_units.h"
#include "velmora/ui/resources.h"
#include "velmora/ui/testing/accessible_text.h"
#include "velmora/ui/testing/modal_answerer.h"

// Readable failures for the Qt values compared below.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// Both PrintTo overloads stay in the global namespace because googletest finds them by
// argument-dependent lookup, and QString and QColor are global types. Moved into tintra they would
// no longer be found, and failures would print raw bytes.
void PrintTo(const QColor& colour, std::ostream* out) {
    *out << "rgb(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ")";
}

namespace tintra {
namespace {

using velmora::ui::testing::Answer;
using velmora::ui::testing::Inspect;
using velmora::ui::testing::ModalAnswerer;

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);

// The result is still in dialog units; it means pixels only after DialogUnits::ToPixels.
QRect UnitsRect(const velmora::ui::ControlTemplate& control) {
    return QRect(control.x, control.y, control.width, control.height);
}

// The anchors the dialog would find with its controls placed at `base`, from its own template.
AreaAnchors AnchorsAt(velmora::ui::DialogBaseUnits base, QRect redThumb) {
    const auto& dialog = velmora::ui::FindTemplate("tintra", 102);
    const velmora::ui::DialogUnits units(base);
    // The lookup result is dereferenced unchecked, so a number passed here has to exist in
    // template 102.
    const auto at = [&](int number) {
        return units.ToPixels(UnitsRect(*dialog.FindControl(number)));
    };
    AreaAnchors anchors;
    anchors.redSlider = at(1000);
    // Handed in by the caller because a template describes controls only; where the thumb lies
    // depends on the live slider and its style.
    anchors.redThumb = redThumb;
    anchors.greenSlider = at(1001);
    anchors.blueSlider = at(1002);
    anchors.hexEdit = at(1005);
    // The label is found by its exact caption instead of a number. If the caption in the template
    // changes, hexLabel keeps its default value and the swatch expectations below fail.
    for (const auto& control : dialog.controls) {
        if (control.caption == "HEX color value :") {
            anchors.hexLabel = units.ToPixels(UnitsRect(control));
        }
    }
    // Carries the font's scale to the distances that are not template units. With 13 the bars
    // start 6 pixels under the sliders and are 10 high; with 26 it is 12 and 20.
    anchors.baseUnitY = base.y;
    return anchors;
}

// Left, top, right, bottom with the right and bottom edges excluded.
struct Edges {
    int left, top, right, bottom;
};

// QRect::right() and bottom() name the last pixel inside, hence the + 1. QRect(10, 0, 21, 11)
// gives 10, 0, 31, 11.
Edges EdgesOf(const QRect& rect) {
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

// Uses EXPECT rather than ASSERT so that one wrong edge does not hide the others; the area name
// tells the failures of several calls apart.
void ExpectEdges(const QRect& rect, Edges expected, const char* area) {
    const Edges actual = EdgesOf(rect);
    EXPECT_EQ(actual.left, expected.left) << area;
    EXPECT_EQ(actual.top, expected.top) << area;
    EXPECT_EQ(actual.right, expected.right) << area;
    EXPECT_EQ(actual.bottom, expected.bottom) << area;
}

// The vertical numbers for the bars: the sliders start at 13 and are 50 units high, 50 * 1.625 =
// 81.25, rounded to 81, so they end at 94. Six pixels further is 100, and ten pixels of height end
// at 110.
TEST(TintraAreas, FallOnTheFixedPixelsAtTheStandardFontMetrics) {
    // 1 dialog unit = 1.5 pixels across and 1.625 down; a thumb 10 pixels into its slider.
    const PaintedAreas areas = PlaceAreas(AnchorsAt({6, 13}, QRect(10, 0, 21, 11)));
    ExpectEdges(areas.redBar, {11, 100, 53, 110}, "red bar");
    ExpectEdges(areas.greenBar, {62, 100, 104, 110}, "green bar");
    ExpectEdges(areas.blueBar, {113, 100, 155, 110}, "blue bar");
    ExpectEdges(areas.swatch, {166, 13, 264, 50}, "swatch");
}

TEST(TintraAreas, FollowTheControlsAtAnotherFont) {
    // Twice the standard font: the sliders end at 189 (50 units of 26/8 pixels, rounded half
    // up), the fixed distances double.
    const AreaAnchors anchors = AnchorsAt({12, 26}, QRect(20, 0, 42, 22));
    const PaintedAreas areas = PlaceAreas(anchors);
    // The left edge is the thumb's 20 plus 1, not plus 2: this one-pixel step does not grow with
    // the font, while the width doubles from 42 to 84. The swatch's left edge behaves the same
    // way, 165 + 1 becoming 330 + 1.
    ExpectEdges(areas.redBar, {21, 201, 105, 221}, "red bar");
    ExpectEdges(areas.greenBar, {123, 201, 207, 221}, "green bar");
    ExpectEdges(areas.blueBar, {225, 201, 309, 221}, "blue bar");
    ExpectEdges(areas.swatch, {331, 26, 528, 99}, "swatch");
    // Still under the sliders and above the hex label.
    EXPECT_EQ(areas.greenBar.left(), anchors.greenSlider.left());
    EXPECT_EQ(areas.blueBar.right(), anchors.blueSlider.right());
    EXPECT_LT(areas.swatch.bottom(), anchors.hexLabel.top());
}

// A clipboard that another program holds.
class HeldClipboard final : public TextClipboard {
  public:
    bool PutPlainText(const QString&) override {
        // Counted so that a test can tell a single refused attempt from a button that did nothing
        // or a dialog that retried.
        ++attempts;
        return false;
    }
    QString PlainText() override { return QString(); }
    int attempts = 0;
};

// Answers every pick with `answer` and counts the picks.
class GivenPicker final : public ScreenPicker {
  public:
    PickResult Pick(const QWidget*) override {
        ++picks;
        // What the user does while the pick is up, once.
        if (const auto hook = std::exchange(during, nullptr)) {
            hook();
        }
        return answer;
    }
    PickResult answer;
    int picks = 0;
    std::function<void()> during;
};

// Records where the dialog was asked to paint and how often it sounded the bell.
class RecordingTintraDlg : public CTintraDlg {
  public:
    using CTintraDlg::CTintraDlg;
    // Grows with each paint event and is not cleared here, so a test that wants the effect of one
    // action has to reset it first. A grab() of the dialog paints too and adds to it.
    QRegion painted;
    int beeps = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        painted += event->region();
        CTintraDlg::paintEvent(event);
    }
    // Does not call the base class, so the tests stay silent and only the count shows that the
    // bell was asked for.
    void Beep() override { ++beeps; }
};

class TintraDialog : public ::testing::Test {
  protected:
    // Tests that do not call Open() rely on this: the controls exist and can be looked up and
    // grabbed although the dialog was never shown.
    void SetUp() override { dialog.EnsureInitialized(); }

    // Shown and active, so that keys reach the focused control.
    void Open() {
        dialog.show();
        dialog.activateWindow();
        // A failed ASSERT returns from Open() only; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    QSlider& Slider(int number) { return *dialog.Item<QSlider>(number); }
    QString HexText() { return dialog.Item<QLineEdit>(1005)->text(); }
    QString RgbText() { return dialog.Item<QLineEdit>(1006)->text(); }
    // grab() renders the dialog on the spot, shown or not, so a colour can be checked without
    // waiting for a repaint. For the same reason it cannot show that the dialog asked for one;
    // EverySliderMoveRepaintsTheSwatch looks at paint events for that.
    QColor PixelAt(const QRect& area) { return dialog.grab().toImage().pixelColor(area.center()); }
    QColor SwatchColour() { return PixelAt(dialog.Areas().swatch); }

    // The sliders' positions, and the texts and the swatch that must follow them.
    void ExpectColour(const Rgb& color) {
        // Holds only once a slider has notified the dialog. Before that the RGB text is the start
        // text "000 000 000", padded with zeros, while FormatRgbText pads with spaces.
        EXPECT_EQ(Slider(1000).value(), color.red);
        EXPECT_EQ(Slider(1001).value(), color.green);
        EXPECT_EQ(Slider(1002).value(), color.blue);
        EXPECT_EQ(HexText(),
                  QString::fromStdString(FormatHexColor(color.red, color.green, color.blue)));
        EXPECT_EQ(RgbText(),
                  QString::fromStdString(FormatRgbText(color.red, color.green, color.blue)));
        EXPECT_EQ(SwatchColour(), QColor(color.red, color.green, color.blue));
    }

    // Declared before the dialog, which receives its address: members are built in order and
    // destroyed in reverse, so the picker outlives the dialog. The null beside it selects no fake
    // clipboard, and the copy and paste tests work on the application's own.
    GivenPicker picker;
    RecordingTintraDlg dialog{nullptr, &picker};
};

TEST_F(TintraDialog, OpensBlackWithTheStartTextsAndAllThumbsAtTheTop) {
    EXPECT_EQ(dialog.windowTitle(), "Tintra");
    // The start texts have to be read before the loop below, since moving the thumbs there
    // replaces the RGB text.
    EXPECT_EQ(HexText(), "#000000");
    EXPECT_EQ(RgbText(), "000 000 000");
    EXPECT_EQ(dialog.GetDlgItem(1004), nullptr);
    for (const int number : {1000, 1001, 1002}) {
        SCOPED_TRACE(number);
        QSlider& slider = Slider(number);
        EXPECT_EQ(slider.orientation(), Qt::Vertical);
        EXPECT_EQ(slider.minimum(), 0);
        EXPECT_EQ(slider.maximum(), 255);
        EXPECT_EQ(slider.value(), 0);
        EXPECT_EQ(slider.tickPosition(), QSlider::TicksBothSides);
        EXPECT_EQ(slider.tickInterval(), 25);
        // The minimum is at the top: the thumb at 0 sits above the thumb at 255.
        const QRect atMinimum = SliderThumbRect(slider);
        slider.setSliderPosition(255);
        EXPECT_GT(SliderThumbRect(slider).top(), atMinimum.bottom());
        slider.setSliderPosition(0);
    }
    // Putting the thumbs back at 0 was a notification like any other.
    EXPECT_EQ(RgbText(), "  0   0   0");
    EXPECT_EQ(SwatchColour(), kBlack);

    // Comes last because QApplication::focusWidget() reports a widget only while one of the
    // application's windows is active.
    Open();
    EXPECT_EQ(QApplication::focusWidget(), dialog.GetDlgItem(1));
    EXPECT_TRUE(dialog.Item<QPushButton>(1)->isDefault());
    EXPECT_EQ(dialog.Item<QPushButton>(1)->text(), "&Exit");
}

TEST_F(TintraDialog, PaintsThePrimaryBarsWithoutOutline) {
    const PaintedAreas areas = dialog.Areas();
    const QImage picture = dialog.grab().toImage();
    struct Bar {
        const char* name;
        QRect area;
        QColor colour;
    };
    const Bar bars[] = {{"red", areas.redBar, kRed},
                        {"green", areas.greenBar, kGreen},
                        {"blue", areas.blueBar, kBlue}};
    for (const auto& bar : bars) {
        SCOPED_TRACE(bar.name);
        // An ASSERT, because pixelColor() on a point outside the image gives an invalid colour,
        // and the corner checks would then report a misleading difference.
        ASSERT_TRUE(picture.rect().contains(bar.area));
        // Filled to its corners, no outline, nothing beyond.
        for (const QPoint corner : {bar.area.topLeft(), bar.area.topRight(), bar.area.bottomLeft(),
                                    bar.area.bottomRight(), bar.area.center()}) {
            EXPECT_EQ(picture.pixelColor(corner), bar.colour) << corner.x() << "," << corner.y();
        }
        // One pixel above the top left corner and one below the bottom right corner must differ
        // from the bar, which catches a bar that is a row too tall or shifted.
        EXPECT_NE(picture.pixelColor(bar.area.topLeft() - QPoint(0, 1)), bar.colour);
        EXPECT_NE(picture.pixelColor(bar.area.bottomRight() + QPoint(0, 1)), bar.colour);
    }
    // Green and blue span their sliders exactly, 6 pixels below them.
    for (const auto& [bar, number] :
         {std::pair{areas.greenBar, 1001}, std::pair{areas.blueBar, 1002}}) {
        const QRect slider = dialog.GetDlgItem(number)->geometry();
        EXPECT_EQ(bar.left(), slider.left()) << number;
        EXPECT_EQ(bar.right(), slider.right()) << number;
        // bottom() is the slider's last row, so + 1 reaches its edge and + 6 is the gap. The
        // literal 6 and 10 fit a dialog at the standard font metrics; at twice the font they would
        // be 12 and 20.
        EXPECT_EQ(bar.top(), slider.bottom() + 1 + 6) << number;
        EXPECT_EQ(bar.height(), 10) << number;
    }
    // The red one starts one pixel after the thumb's left edge, as wide as its slider.
    EXPECT_EQ(areas.redBar.left(), SliderThumbRect(Slider(1000)).left() + 1);
    EXPECT_EQ(areas.redBar.width(), Slider(1000).width());
    // The swatch lies across the hex edit less its first pixel.
    const QRect hexEdit = dialog.GetDlgItem(1005)->geometry();
    EXPECT_EQ(areas.swatch.left(), hexEdit.left() + 1);
    EXPECT_EQ(areas.swatch.right(), hexEdit.right());
    EXPECT_EQ(areas.swatch.top(), Slider(1000).geometry().top());
    EXPECT_EQ(picture.pixelColor(areas.swatch.topLeft()), kBlack);
    EXPECT_EQ(picture.pixelColor(areas.swatch.bottomRight()), kBlack);
}

TEST_F(TintraDialog, KeysOnAFocusedSliderUpdateTextsAndSwatch) {
    Open();
    Slider(1000).setFocus();
    struct Step {
        Qt::Key key;
        int position;
        const char* hexText;
        const char* rgbText;
    };
    // The rows run in order, each starting where the previous one ended: PageDown takes 1 to 11
    // with a page step of 10, and PageUp takes 255 to 245, which is F5. In the first row the value
    // stays 0, so QSlider emits no valueChanged; the dialog has to react to the key itself to
    // replace the start text.
    const Step steps[] = {
        {Qt::Key_Up, 0, "#000000", "  0   0   0"},  // at the top already: reformatted all the same
        {Qt::Key_Down, 1, "#010000", "  1   0   0"},
        {Qt::Key_PageDown, 11, "#0B0000", " 11   0   0"},
        {Qt::Key_End, 255, "#FF0000", "255   0   0"},
        {Qt::Key_Down, 255, "#FF0000", "255   0   0"},
        {Qt::Key_PageUp, 245, "#F50000", "245   0   0"},
        {Qt::Key_Home, 0, "#000000", "  0   0   0"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.hexText);
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(Slider(1000).value(), step.position);
        EXPECT_EQ(HexText(), step.hexText);
        EXPECT_EQ(RgbText(), step.rgbText);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(SwatchColour(), kRed);
}

TEST_F(TintraDialog, PositionsSetOnTheSlidersMixTheSwatch) {
    struct Step {
        int number;
        int position;
        const char* hexText;
        const char* rgbText;
        QColor swatch;
    };
    // Each row moves one slider and keeps the other two from the rows before, so a handler that
    // read only the slider that moved would fail. Position 10 shows the zero padding in hex, 0A,
    // against the space padding in the RGB text.
    const Step steps[] = {
        {1001, 128, "#008000", "  0 128   0", QColor(0, 128, 0)},
        {1002, 255, "#0080FF", "  0 128 255", QColor(0, 128, 255)},
        {1000, 10, "#0A80FF", " 10 128 255", QColor(10, 128, 255)},
        {1001, 0, "#0A00FF", " 10   0 255", QColor(10, 0, 255)},
        {1002, 16, "#0A0010", " 10   0  16", QColor(10, 0, 16)},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.hexText);
        Slider(step.number).setValue(step.position);
        EXPECT_EQ(HexText(), step.hexText);
        EXPECT_EQ(RgbText(), step.rgbText);
        EXPECT_EQ(SwatchColour(), step.swatch);
    }
    // The bars keep their primaries whatever the mix.
    const PaintedAreas areas = dialog.Areas();
    EXPECT_EQ(PixelAt(areas.redBar), kRed);
    EXPECT_EQ(PixelAt(areas.greenBar), kGreen);
    EXPECT_EQ(PixelAt(areas.blueBar), kBlue);
}

TEST_F(TintraDialog, DraggingAndClickingBesideTheThumbUpdateAsTheThumbMoves) {
    Open();
    QSlider& blue = Slider(1002);
    // Taken while the value is 0, so the press lands on the thumb and starts a drag; a press
    // beside the thumb would page instead.
    const QRect thumb = SliderThumbRect(blue);
    QTest::mousePress(&blue, Qt::LeftButton, {}, thumb.center());
    QTest::mouseMove(&blue, QPoint(thumb.center().x(), blue.height() / 2));
    // Not released yet: the texts follow the thumb.
    ASSERT_GT(blue.value(), 0);
    ASSERT_LT(blue.value(), 255);
    EXPECT_EQ(HexText(), QString::fromStdString(FormatHexColor(0, 0, blue.value())));
    EXPECT_EQ(RgbText(), QString::fromStdString(FormatRgbText(0, 0, blue.value())));
    // Aims 20 pixels past the slider's lower end to show that the position is held at the maximum.
    QTest::mouseMove(&blue, QPoint(thumb.center().x(), blue.height() + 20));
    EXPECT_EQ(blue.value(), 255);
    EXPECT_EQ(HexText(), "#0000FF");
    QTest::mouseRelease(&blue, Qt::LeftButton, {}, QPoint(thumb.center().x(), blue.height() + 20));
    EXPECT_EQ(SwatchColour(), kBlue);

    // A click above the thumb pages toward the top.
    QTest::mouseClick(&blue, Qt::LeftButton, {}, QPoint(thumb.center().x(), 2));
    EXPECT_EQ(blue.value(), 255 - blue.pageStep());
    EXPECT_EQ(HexText(), QString::fromStdString(FormatHexColor(0, 0, 255 - blue.pageStep())));
}

TEST_F(TintraDialog, EverySliderMoveRepaintsTheSwatch) {
    Open();
    // Lets the paint events caused by opening the dialog run out. Left pending, they would land in
    // the recorded region of the first slider and pass the check without any repaint of its own.
    QApplication::processEvents();
    const QRect swatch = dialog.Areas().swatch;
    for (const int number : {1000, 1001, 1002}) {
        SCOPED_TRACE(number);
        dialog.painted = QRegion();
        Slider(number).setFocus();
        QTest::keyClick(&Slider(number), Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_TRUE(dialog.painted.contains(swatch));
    }
}

TEST_F(TintraDialog, CopyPutsExactlyTheHexTextOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known other text, so that a copy that writes nothing cannot pass on what an earlier test
    // left behind.
    clipboard->setText("something else");
    // No answer is queued: the object is here to record any message box, and the test ends by
    // requiring that there was none.
    ModalAnswerer answerer;
    dialog.OnCopy();
    EXPECT_EQ(clipboard->text(), "#000000");
    ASSERT_NE(clipboard->mimeData(), nullptr);
    // Compares the raw bytes, so a trailing newline or terminator would be noticed.
    EXPECT_EQ(clipboard->mimeData()->data("text/plain"), QByteArray("#000000"));

    Slider(1000).setValue(255);
    Slider(1001).setValue(171);
    QTest::mouseClick(dialog.Item<QPushButton>(1003), Qt::LeftButton);
    EXPECT_EQ(clipboard->text(), "#FFAB00");
    EXPECT_EQ(HexText(), "#FFAB00");
    EXPECT_EQ(RgbText(), "255 171   0");
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST(TintraCopy, AClipboardThatCannotBeTakenCopiesNothingAndShowsNothing) {
    QGuiApplication::clipboard()->setText("held elsewhere");
    // Declared before the dialog that keeps its address, so it is destroyed after it.
    HeldClipboard held;
    CTintraDlg dialog(&held);
    dialog.EnsureInitialized();
    ModalAnswerer answerer;
    QTest::mouseClick(dialog.Item<QPushButton>(1003), Qt::LeftButton);
    EXPECT_EQ(held.attempts, 1);
    EXPECT_TRUE(answerer.Seen().empty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "held elsewhere");
    EXPECT_EQ(dialog.Item<QLineEdit>(1005)->text(), "#000000");
}

TEST_F(TintraDialog, APastedColourSetsTheSlidersAndAnythingElseOnlySoundsTheBell) {
    struct Step {
        const char* clipboard;
        Rgb sliders;  // after the paste
        bool beeps;
    };
    // The rows build on each other: a refused row repeats the colour of the row before. In #FFF
    // each digit stands for two. The alpha in RGBA(1 2 3 / 0.5) is accepted and dropped. For
    // hsl(30 100% 50%) green is half of 255, 127.5, rounded up to 128. For hsl(210, 50%, 40%) the
    // channels are 0.2, 0.4 and 0.6 of 255, so 51, 102 and 153. A hue of 361 is refused, not
    // wrapped round to 1.
    const Step steps[] = {
        // Black at the start is still a notification of each slider: the RGB text reformats.
        {"#000000", {0, 0, 0}, false},
        {"#FF8000", {255, 128, 0}, false},
        {"  0a0b0c\t", {10, 11, 12}, false},
        {"rgb(256 0 0)", {10, 11, 12}, true},  // out of range: nothing changes
        {"#FFF", {255, 255, 255}, false},
        {"red", {255, 255, 255}, true},
        {"rgb(0, 128, 255)", {0, 128, 255}, false},
        {"", {0, 128, 255}, true},
        {"RGBA(1 2 3 / 0.5)", {1, 2, 3}, false},
        {"hsl(30 100% 50%)", {255, 128, 0}, false},
        {"hsl(210, 50%, 40%)", {51, 102, 153}, false},
        {"hsl(361 0% 0%)", {51, 102, 153}, true},
        {" 1  15  16", {1, 15, 16}, false},
        {"255 255 255 255", {1, 15, 16}, true},
        {"#GG0000", {1, 15, 16}, true},
        {"rgb(0 0 0)", {0, 0, 0}, false},
    };
    // A running total, compared after each row, so a bell on a row that should be silent shows up
    // at that row.
    int beeps = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.clipboard);
        QGuiApplication::clipboard()->setText(step.clipboard);
        dialog.OnPaste();
        beeps += step.beeps ? 1 : 0;
        EXPECT_EQ(dialog.beeps, beeps);
        ExpectColour(step.sliders);
    }
    EXPECT_EQ(RgbText(), "  0   0   0");  // not the start text
}

TEST_F(TintraDialog, PasteAndPickAreBelowTheAboutEntryInEveryMenu) {
    Open();
    QStringList names;
    for (const QAction* action : dialog.WindowMenu()->actions()) {
        names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    EXPECT_EQ(names, QStringList({"-", "about", "paste", "pick"}));
    const QList<QAction*> actions = dialog.WindowMenu()->actions();
    EXPECT_EQ(actions[1]->text(), "&About Tintra...");
    EXPECT_EQ(actions[2]->text(), "&Paste colour code");
    EXPECT_EQ(actions[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(actions[3]->text(), "P&ick colour from screen");
    EXPECT_EQ(actions[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    // The read-only edits' own menus end with them too.
    QWidget* hex = dialog.GetDlgItem(1005);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), hex->mapToGlobal(QPoint(2, 2)));
    // sendEvent() has to return with the menu still open, which is what lets the next line find it
    // as the active popup.
    QApplication::sendEvent(hex, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions().back()->objectName(), "pick");
    // Counted from the end, because the edit's own entries come first and their number is Qt's
    // affair.
    EXPECT_EQ(menu->actions()[menu->actions().size() - 2]->objectName(), "paste");
    QGuiApplication::clipboard()->setText("#102030");
    menu->actions()[menu->actions().size() - 2]->trigger();
    menu->close();
    ExpectColour({16, 32, 48});
}

TEST_F(TintraDialog, CtrlVPastesAndCtrlPPicksWhereverTheFocusIs) {
    Open();
    // Differs from each pasted colour below, so both shortcuts have to change the sliders in each
    // round; a key that did nothing would leave the other's colour standing.
    picker.answer = {PickResult::Status::Picked, {200, 100, 50}};
    int pasted = 0;
    for (const int number : {1, 1000, 1002, 1003, 1005, 1006}) {
        SCOPED_TRACE(number);
        dialog.GetDlgItem(number)->setFocus();
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(FormatHexColor(number % 256, 7, 9)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        ++pasted;
        ExpectColour({number % 256, 7, 9});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        ExpectColour({200, 100, 50});
    }
    EXPECT_EQ(picker.picks, pasted);
    EXPECT_EQ(dialog.beeps, 0);
}

TEST_F(TintraDialog, APickSetsTheSlidersACancelledOneNothingAndNoWayToPickSaysSo) {
    // A colour other than the starting black, so a cancelled pick that reset the sliders would be
    // noticed.
    Slider(1001).setValue(77);
    ModalAnswerer answerer;

    picker.answer = {PickResult::Status::Cancelled, {}};
    dialog.OnPick();
    ExpectColour({0, 77, 0});
    EXPECT_TRUE(answerer.Seen().empty());

    picker.answer = {PickResult::Status::Picked, {1, 128, 255}};
    dialog.OnPick();
    ExpectColour({1, 128, 255});
    EXPECT_TRUE(answerer.Seen().empty());

    // Neither a way to pick nor a pixel read: a message each, the colour kept.
    const std::pair<PickResult::Status, const char*> said[] = {
        {PickResult::Status::Unavailable,
         "Picking a colour from the screen is not available here."},
        {PickResult::Status::Unreadable,
         "The colour under the pointer could not be read from the screen."},
    };
    for (const auto& [status, text] : said) {
        SCOPED_TRACE(text);
        picker.answer = {status, {}};
        // Seen() keeps the messages of earlier rounds, so the check is for one more than before.
        const std::size_t before = answerer.Seen().size();
        answerer.Expect(velmora::ui::testing::PressOk());
        dialog.OnPick();
        ASSERT_EQ(answerer.Seen().size(), before + 1);
        EXPECT_EQ(answerer.Seen().back().title, "Tintra");
        EXPECT_EQ(answerer.Seen().back().text, text);
        EXPECT_EQ(answerer.Seen().back().icon, QMessageBox::Information);
        ExpectColour({1, 128, 255});
    }
    EXPECT_EQ(answerer.Unexpected(), 0);
    // One for each status tried: cancelled, picked, unavailable and unreadable.
    EXPECT_EQ(picker.picks, 4);
}

TEST_F(TintraDialog, CtrlPWhileAPickIsUpStartsNoSecondOne) {
    Open();
    picker.answer = {PickResult::Status::Picked, {9, 8, 7}};
    // The second Ctrl+P is sent from inside Pick(), while the first call is still on the stack.
    picker.during = [this] { QTest::keyClick(&dialog, Qt::Key_P, Qt::ControlModifier); };
    QTest::keyClick(&dialog, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(picker.picks, 1);
    ExpectColour({9, 8, 7});
    // Shows that the block on a second pick ends with the first one; a flag left set would keep
    // the count at 1.
    QTest::keyClick(&dialog, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(picker.picks, 2);
}

// The desktop's own way on the offscreen platform, with a session bus where no portal can be:
// neither way works.
TEST(TintraPick, WithoutPortalOrX11TheMessageSaysItIsNotAvailable) {
    // Set before the dialog is made, and it stays set for the rest of the test process. The dialog
    // below gets no picker, so the pick goes the desktop's own way.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tintra-test-bus");
    CTintraDlg dialog;
    dialog.EnsureInitialized();
    ModalAnswerer answerer;
    answerer.Expect(velmora::ui::testing::PressOk());
    dialog.OnPick();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, "Picking a colour from the screen is not available here.");
    EXPECT_EQ(dialog.Item<QLineEdit>(1005)->text(), "#000000");
}

// Enter where the user's key would go; the cancel route if that left the dialog open.
Answer PressEnterOn(int number, QString& focused) {
    // The answer keeps a reference to the caller's string, which has to live until the modal
    // window has closed. The first function presses Enter; the second sends Escape only if the
    // window is still visible, so a key that closed nothing gives a result of 2 and a failed check
    // instead of a hang.
    return Inspect(
        [number, &focused](QWidget* modal) {
            QWidget* control = modal->findChild<QWidget*>(QString::number(number));
            control->setFocus();
            // Records where the focus really went. Without it a control that refused the focus
            // would go unnoticed and the key would be tested on another one.
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        },
        [](QWidget* modal) {
            if (modal->isVisible()) {
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
}

TEST(TintraEnter, ClosesTheDialogThroughTheOkRouteFromEveryControlButCopy) {
    for (const int number : {1, 1000, 1001, 1002, 1005, 1006}) {
        SCOPED_TRACE(number);
        // A fresh dialog for each control, since each round ends with the dialog closed.
        CTintraDlg dialog;
        ModalAnswerer answerer;
        QString focused;
        answerer.Expect(PressEnterOn(number, focused));
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_EQ(focused, QString::number(number));
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(answerer.Unexpected(), 0);
    }
}

TEST(TintraEnter, OnCopyPressesCopyAndLeavesTheDialogOpen) {
    QGuiApplication::clipboard()->setText("before");
    CTintraDlg dialog;
    ModalAnswerer answerer;
    QString focused;
    QString copied;
    answerer.Expect(Inspect(
        [&](QWidget* modal) {
            modal->findChild<QWidget*>("1003")->setFocus();
            focused = QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Read while the dialog is still open, so the text is known to come from Enter on Copy
            // and not from anything done on closing.
            copied = QGuiApplication::clipboard()->text();
        },
        velmora::ui::testing::Cancel()));
    EXPECT_EQ(dialog.DoModal(), 2);  // still open after Enter, closed by Escape
    EXPECT_EQ(focused, "1003");
    EXPECT_EQ(copied, "#000000");
    EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST_F(TintraDialog, EveryControlAndTheSwatchAreNamedForScreenReaders) {
    using velmora::ui::testing::AccessibleDescription;
    using velmora::ui::testing::AccessibleName;
    // The spoken names carry neither the mnemonic ampersand nor the label's colon: the button
    // "&Exit" is "Exit", and "HEX color value :" is "HEX color value".
    velmora::ui::testing::ExpectAccessibleNames(dialog, {{1, "Exit"},
                                                         {1000, "Red"},
                                                         {1001, "Green"},
                                                         {1002, "Blue"},
                                                         {1003, "Copy"},
                                                         {1005, "HEX color value"},
                                                         {1006, "RGB value"}});
    // The painted swatch has a stand-in where it is, which takes neither focus nor clicks.
    auto* swatch = dialog.findChild<QWidget*>("swatch");
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->geometry(), dialog.Areas().swatch);
    EXPECT_EQ(AccessibleName(swatch), "Colour swatch");
    EXPECT_FALSE(AccessibleDescription(swatch).empty());
    EXPECT_EQ(swatch->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(swatch->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace tintra
