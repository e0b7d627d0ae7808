// Every caption and every check box or radio button indicator of every tool's dialogs fits the
// rectangle its control has, at the screen's pixel ratio. CTest runs this at scale 1, 1.5 and 2
// (QT_SCALE_FACTOR). The text's width is its ink as painted at that ratio.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <cstdlib>
#include <string>
#include <vector>

#include "velmora/ui/dialog.h"
#include "velmora/ui/resources.h"

namespace velmora::ui {
namespace {

qreal ScreenRatio() {
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// How far right the ink of `text` reaches when painted in `font` at `pixelRatio`, in pixels
// from the pen's start.
qreal InkWidth(const QFont& font, const QString& text, qreal pixelRatio) {
    // Space to the left of the pen, in logical pixels, for ink that starts before the pen
    // position.
    constexpr int kMargin = 8;
    const QFontMetrics metrics(font);
    // Twice the advance and three line heights leave space for ink that overhangs the font's
    // metrics. The size is multiplied into device pixels here, while the painter below works in
    // logical ones.
    QImage image(
        QSize(metrics.horizontalAdvance(text) * 2 + 2 * kMargin, metrics.height() * 3) * pixelRatio,
        QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(kMargin, metrics.height() * 2), text);
    }
    int right = -1;
    // Each row is searched only to the right of the furthest ink so far, so `right` ends as the
    // last column with ink in any row. Every pixel that is not pure white counts, including the
    // pale edges of smoothed glyphs.
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = right + 1; x < image.width(); ++x) {
            if (line[x] != qRgb(255, 255, 255)) {
                right = x;
            }
        }
    }
    // Turns the column back into a logical distance from the pen: at ratio 2, column 115 gives 116
    // / 2 - 8 = 50. Text without ink gives 0.
    return right < 0 ? 0.0 : (right + 1) / pixelRatio - kMargin;
}

// The text a control shows: without the ampersand of a mnemonic.
QString Shown(QString text) {
    // Doubled ampersands are parked as character 1 while the single ones are removed, so "A && &B"
    // ends as "A & B". Removing first would lose the ampersand that is meant to be seen.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove('&');
    text.replace(QChar(1), QChar('&'));
    return text;
}

// The style works out its rectangles from the option, not from the widget, so the option must
// carry the widget's rectangle, direction and font metrics as well as its text.
QStyleOptionButton ButtonOption(QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return option;
}

// Where the caption of `widget` starts and how far it may reach, in its own pixels; false for
// a widget without a one-line caption.
bool CaptionRoom(QWidget* widget, int& left, int& right) {
    QStyle* style = widget->style();
    // Push buttons come before the QAbstractButton case, which would also match them and ask the
    // style for a check box's contents.
    if (auto* push = qobject_cast<QPushButton*>(widget)) {
        const QStyleOptionButton option = ButtonOption(push);
        const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        left = contents.left();
        // Left plus width is the edge just past the contents; QRect::right() would be one pixel
        // less.
        right = contents.left() + contents.width();
        return !push->text().isEmpty();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
        const QStyleOptionButton option = ButtonOption(button);
        left = style
                   ->subElementRect(
                       radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                       &option, button)
                   .left();
        // The style gives the start of the caption after the indicator, and the caption may run up
        // to the control's edge. An empty caption is still measured, with an ink width of 0.
        right = widget->width();
        return true;
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        // The title's place depends on the text, the alignment and the parts that are shown, so
        // these are set before the style is asked.
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.textAlignment = box->alignment();
        left = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box)
                   .left();
        right = box->width();
        return true;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // A wrapping label counts as one line only while it is too low for two: with a font 16
        // pixels high, a height of 31 is measured and 32 is passed over.
        const bool oneLine =
            !label->wordWrap() || label->height() < 2 * label->fontMetrics().height();
        left = 0;
        right = label->width();
        return oneLine && label->pixmap().isNull() && !label->text().isEmpty();
    }
    return false;
}

QString Caption(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return Shown(button->text());
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        return Shown(box->title());
    }
    auto* label = qobject_cast<QLabel*>(widget);
    // QLabel treats an ampersand as a mnemonic only when it has a buddy; without one the character
    // is painted and must be measured.
    return label && label->buddy() ? Shown(label->text()) : label ? label->text() : QString();
}

struct DialogOfTool {
    std::string tool;
    int number;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in its
// messages, in place of the raw bytes of the struct.
void PrintTo(const DialogOfTool& dialog, std::ostream* out) {
    *out << dialog.tool << " template " << dialog.number;
}

// Yields one entry for each dialog template in the listed tools' scripts. A template added to one
// of these scripts is tested without a change here, but a new tool has to be added to the list.
std::vector<DialogOfTool> EveryDialog() {
    std::vector<DialogOfTool> dialogs;
    for (const char* tool : {"tidrak", "murkel", "comment", "tintra", "ordix", "ermino"}) {
        for (const auto& [number, dialogTemplate] : ToolScript(tool).dialogs) {
            dialogs.push_back({tool, number});
        }
    }
    return dialogs;
}

class CaptionRoomTest : public ::testing::TestWithParam<DialogOfTool> {};

TEST_P(CaptionRoomTest, EveryCaptionFitsItsControl) {
    Dialog dialog(GetParam().tool, GetParam().number);
    const qreal ratio = ScreenRatio();
    // Direct children only, so that widgets a control builds inside itself are not measured as
    // controls of the dialog.
    for (QWidget* widget : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        int left = 0;
        int right = 0;
        if (!CaptionRoom(widget, left, right)) {
            continue;
        }
        const QString caption = Caption(widget);
        const qreal ink = InkWidth(widget->font(), caption, ratio);
        // The ink is fractional and is not rounded: a caption starting at 20 with 50.5 of ink
        // fails in a control that ends at 70.
        EXPECT_LE(left + ink, right) << '"' << caption.toStdString() << "\" at ratio " << ratio;
    }
}

TEST_P(CaptionRoomTest, EveryIndicatorFitsItsControl) {
    Dialog dialog(GetParam().tool, GetParam().number);
    for (auto* button : dialog.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        // Other kinds of button have no indicator to measure.
        if (!radio && !qobject_cast<QCheckBox*>(button)) {
            continue;
        }
        const QStyleOptionButton option = ButtonOption(button);
        const QRect indicator = button->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option,
            button);
        // Both rectangles are in the button's own coordinates, so an indicator taller than its
        // control fails even when it is centred.
        EXPECT_TRUE(button->rect().contains(indicator))
            << '"' << button->text().toStdString() << "\" indicator " << indicator.width() << 'x'
            << indicator.height() << " at " << indicator.y() << " in a control " << button->height()
            << " high, ratio " << ScreenRatio();
    }
}

// The room comes on top of the template's rectangle; the control's corner stays in place.
TEST_P(CaptionRoomTest, ControlsKeepTheirTemplatePlace) {
    Dialog dialog(GetParam().tool, GetParam().number);
    for (const ControlTemplate& control : dialog.Template().controls) {
        if (control.number == -1 || control.kind == ControlKind::Icon) {
            continue;  // unnumbered controls cannot be told apart; pictures take their own size
        }
        const QRect placed =
            dialog.MapDialogRect(QRect(control.x, control.y, control.width, control.height));
        const QRect geometry = dialog.GetDlgItem(control.number)->geometry();
        EXPECT_TRUE(geometry.contains(placed)) << control.number;
        EXPECT_EQ(geometry.left(), placed.left()) << control.number;
        // One pixel of slack, because QRect::center() rounds to whole pixels. A control placed at
        // 10 with height 12 has its centre at 15; grown to height 15 from 9, it has it at 16.
        EXPECT_LE(std::abs(geometry.center().y() - placed.center().y()), 1) << control.number;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryToolsDialogs, CaptionRoomTest, ::testing::ValuesIn(EveryDialog()),
                         [](const ::testing::TestParamInfo<DialogOfTool>& param) {
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores, so the tool and the template number are
                             // joined without a separator, as in "ordix7".
                             return param.param.tool + std::to_string(param.param.number);
                         });

// The scale CTest asked for is the one the dialogs were measured at.
TEST(CaptionRoomScale, TheScreenHasTheAskedScale) {
    // Without this check, a scale that did not take effect would go unnoticed, since the other
    // tests would simply measure at the ratio they find. An unset variable stands for 1.
    const char* asked = std::getenv("QT_SCALE_FACTOR");
    EXPECT_DOUBLE_EQ(ScreenRatio(), asked ? std::atof(asked) : 1.0);
}

}  // namespace
}  // namespace velmora::ui
