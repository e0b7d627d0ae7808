#include "tintra_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include "tintra/tintra_ids.h"
#include "velmora/ui/dialog_units.h"
#include "velmora/ui/messages.h"

namespace tintra {

using velmora::ui::DataExchange;
using velmora::ui::MulDiv;

namespace {

using namespace ids;
constexpr const char* kHexLabelCaption = "HEX color value :";

// Ticks every 25 positions. A tick at 1 would fall on the pixel row of the tick at 0 (the
// thumb travels 66 pixels over 255 positions at the standard font, under 255 pixels up to three
// times that), so the style's interval ticks are all that is drawn.
constexpr int kTickFrequency = 25;

// Pixel distances of the painted areas at a dialog font 13 pixels high.
constexpr int kStandardBaseUnitY = 13;
constexpr int kBarGapBelowSliders = 6;
constexpr int kBarHeight = 10;
constexpr int kSwatchGapAboveLabel = 4;

QColor FromColorRef(std::uint32_t colorRef) {
    return QColor(static_cast<int>(colorRef & 0xFFu), static_cast<int>(colorRef >> 8 & 0xFFu),
                  static_cast<int>(colorRef >> 16 & 0xFFu));
}

// Right and bottom edges excluded, as the areas are given.
QRect FromEdges(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

bool SystemClipboard::PutPlainText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data);  // the clipboard owns the data from here on
    return true;
}

QString SystemClipboard::PlainText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

PaintedAreas PlaceAreas(const AreaAnchors& anchors) {
    const auto scaled = [&](int pixels) {
        return MulDiv(pixels, anchors.baseUnitY, kStandardBaseUnitY);
    };
    const int barTop =
        anchors.greenSlider.y() + anchors.greenSlider.height() + scaled(kBarGapBelowSliders);
    const int barBottom = barTop + scaled(kBarHeight);
    const auto barUnder = [&](const QRect& slider) {
        return FromEdges(slider.x(), barTop, slider.x() + slider.width(), barBottom);
    };
    PaintedAreas areas;
    // The thumb's left edge is taken as it stands, in the slider's own coordinates.
    const int redLeft = anchors.redThumb.x() + 1;
    areas.redBar = FromEdges(redLeft, barTop, redLeft + anchors.redSlider.width(), barBottom);
    areas.greenBar = barUnder(anchors.greenSlider);
    areas.blueBar = barUnder(anchors.blueSlider);
    // The edit's first pixel is its edge line, one pixel at any font size.
    areas.swatch = FromEdges(anchors.hexEdit.x() + 1, anchors.greenSlider.y(),
                             anchors.hexEdit.x() + anchors.hexEdit.width(),
                             anchors.hexLabel.y() - scaled(kSwatchGapAboveLabel));
    return areas;
}

QRect SliderThumbRect(const QSlider& slider) {
    // The option QSlider paints itself with.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.tickPosition = static_cast<QSlider::TickPosition>(slider.tickPosition());
    option.tickInterval = slider.tickInterval();
    option.upsideDown = slider.orientation() == Qt::Horizontal
                            ? slider.invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider.invertedAppearance();
    option.direction = Qt::LeftToRight;
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    if (slider.orientation() == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                          &slider);
}

CTintraDlg::CTintraDlg(TextClipboard* clipboard, ScreenPicker* picker)
    : MainDialog("tintra"),
      clipboard_(clipboard ? clipboard : &systemClipboard_),
      picker_(picker ? picker : &desktopPicker_) {
    OnClicked(kCopyButton, [this] { OnCopy(); });
    AddWindowMenuEntry(
        QStringLiteral("&Paste colour code"), QStringLiteral("paste"), [this] { OnPaste(); },
        QKeySequence(Qt::CTRL | Qt::Key_V));
    AddWindowMenuEntry(
        QStringLiteral("P&ick colour from screen"), QStringLiteral("pick"), [this] { OnPick(); },
        QKeySequence(Qt::CTRL | Qt::Key_P));
    // The message map of the sliders: every way a slider tells of a change, including those
    // that leave the position where it was (a key at the end of the range, end of tracking).
    for (const int number : {kRedSlider, kGreenSlider, kBlueSlider}) {
        auto* slider = Item<QSlider>(number);
        connect(slider, &QSlider::actionTriggered, this, [this, slider] { OnVScroll(slider); });
        connect(slider, &QSlider::valueChanged, this, [this, slider] { OnVScroll(slider); });
        connect(slider, &QSlider::sliderReleased, this, [this, slider] { OnVScroll(slider); });
    }
    // No label names the sliders on the screen; the bars under them do, by their colour.
    GetDlgItem(kRedSlider)->setAccessibleName(QStringLiteral("Red"));
    GetDlgItem(kGreenSlider)->setAccessibleName(QStringLiteral("Green"));
    GetDlgItem(kBlueSlider)->setAccessibleName(QStringLiteral("Blue"));
    // The swatch is painted by the dialog; a transparent stand-in over it lets a screen reader
    // find it.
    swatchStandIn_ = new QWidget(this);
    swatchStandIn_->setObjectName(QStringLiteral("swatch"));
    swatchStandIn_->setAttribute(Qt::WA_TransparentForMouseEvents);
    swatchStandIn_->setAccessibleName(QStringLiteral("Colour swatch"));
    swatchStandIn_->setAccessibleDescription(
        QStringLiteral("Shows the colour that the red, green and blue sliders mix"));
}

void CTintraDlg::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, kBlueSlider, m_sliderBlue);
    DDX_Control(dx, kGreenSlider, m_sliderGreen);
    DDX_Control(dx, kRedSlider, m_sliderRed);
    DDX_Text(dx, kHexEdit, m_strHex);
    DDX_Text(dx, kRgbEdit, m_strRgb);
}

bool CTintraDlg::OnInitDialog() {
    MainDialog::OnInitDialog();
    for (QSlider* slider : {m_sliderRed, m_sliderGreen, m_sliderBlue}) {
        slider->setTickInterval(kTickFrequency);
        // The position is left alone: every thumb starts at 0, at the top.
        const QSignalBlocker quiet(slider);
        slider->setRange(kComponentMinimum, kComponentMaximum);
    }
    m_color = ColorMix();
    m_strHex = m_color.hexText();
    m_strRgb = m_color.rgbText();
    UpdateData(false);
    swatchStandIn_->setGeometry(Areas().swatch);
    return true;  // the focus goes to "&Exit", the first tab stop
}

void CTintraDlg::OnVScroll(QSlider* slider) {
    // sliderPosition is where the thumb is now, also while a key's action is still being
    // carried out and the value has not caught up.
    if (slider == m_sliderRed) {
        m_color.SetComponent(Component::Red, slider->sliderPosition());
    }
    if (slider == m_sliderGreen) {
        m_color.SetComponent(Component::Green, slider->sliderPosition());
    }
    if (slider == m_sliderBlue) {
        m_color.SetComponent(Component::Blue, slider->sliderPosition());
    }
    m_strHex = m_color.hexText();
    m_strRgb = m_color.rgbText();
    UpdateData(false);
    update(Areas().swatch);
}

void CTintraDlg::OnCopy() {
    // A clipboard that cannot be taken leaves everything as it was, without a word.
    clipboard_->PutPlainText(QString::fromStdString(m_strHex));
}

void CTintraDlg::OnPaste() {
    const auto color = ParseColorText(clipboard_->PlainText().toStdString());
    if (!color) {
        Beep();
        return;
    }
    SetSliders(*color);
}

void CTintraDlg::OnPick() {
    // The window keeps its events while the portal's picker is up; a second pick is not started
    // inside the first.
    if (picking_) {
        return;
    }
    picking_ = true;
    const PickResult pick = picker_->Pick(this);
    picking_ = false;
    switch (pick.status) {
        case PickResult::Status::Picked:
            SetSliders(pick.color);
            break;
        case PickResult::Status::Cancelled:
            break;
        case PickResult::Status::Unreadable:
            velmora::ui::ShowMessage(
                QStringLiteral("The colour under the pointer could not be read from the screen."),
                QStringLiteral("Tintra"));
            break;
        case PickResult::Status::Unavailable:
        case PickResult::Status::NoDisplay:
            velmora::ui::ShowMessage(
                QStringLiteral("Picking a colour from the screen is not available here."),
                QStringLiteral("Tintra"));
            break;
    }
}

void CTintraDlg::SetSliders(const Rgb& color) {
    const std::pair<QSlider*, int> positions[] = {
        {m_sliderRed, color.red}, {m_sliderGreen, color.green}, {m_sliderBlue, color.blue}};
    for (const auto& [slider, position] : positions) {
        {
            // One notification for each slider, also for one that stays where it was.
            const QSignalBlocker quiet(slider);
            slider->setValue(position);
        }
        OnVScroll(slider);
    }
}

void CTintraDlg::Beep() {
    QApplication::beep();
}

QRect CTintraDlg::HexLabelRect() const {
    for (const auto& control : Template().controls) {
        if (control.kind == velmora::ui::ControlKind::Text && control.caption == kHexLabelCaption) {
            return MapDialogRect(QRect(control.x, control.y, control.width, control.height));
        }
    }
    return QRect();
}

PaintedAreas CTintraDlg::Areas() const {
    AreaAnchors anchors;
    anchors.redSlider = GetDlgItem(kRedSlider)->geometry();
    anchors.redThumb = SliderThumbRect(*Item<QSlider>(kRedSlider));
    anchors.greenSlider = GetDlgItem(kGreenSlider)->geometry();
    anchors.blueSlider = GetDlgItem(kBlueSlider)->geometry();
    anchors.hexEdit = GetDlgItem(kHexEdit)->geometry();
    anchors.hexLabel = HexLabelRect();
    anchors.baseUnitY = Units().Base().y;
    return PlaceAreas(anchors);
}

void CTintraDlg::paintEvent(QPaintEvent* event) {
    // A minimised window is not painted at all here; the window manager shows the icon.
    const PaintedAreas areas = Areas();
    QPainter painter(this);
    painter.fillRect(areas.redBar, FromColorRef(PackColorRef(255, 0, 0)));
    painter.fillRect(areas.greenBar, FromColorRef(PackColorRef(0, 255, 0)));
    painter.fillRect(areas.blueBar, FromColorRef(PackColorRef(0, 0, 255)));
    painter.fillRect(areas.swatch, FromColorRef(m_color.colorRef()));
    painter.end();
    MainDialog::paintEvent(event);
}

}  // namespace tintra
