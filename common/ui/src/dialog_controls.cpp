// Building a dialog's controls from its template: one widget per template control, placed in
// dialog units, with the room its caption and indicator need whatever the screen's pixel ratio.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

#include "dialog_internal.h"
#include "velmora/ui/dialog.h"
#include "velmora/ui/resources.h"

namespace velmora::ui {

using detail::FromUtf8;
using detail::HasMnemonic;
using detail::IsStaticKind;
using detail::WithoutMnemonics;

namespace {

// The standard icon size at which ICON controls show their picture.
constexpr int kIconSize = 32;
// The picture of a PICTUREBUTTON.
constexpr int kButtonPictureSize = 16;

void ApplyReadOnlyLook(QWidget* edit) {
    // Read-only edits show the dialog's background, as the classic controls do.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
}

QWidget* CreateEdit(const ControlTemplate& control, QWidget* parent) {
    const QString text = FromUtf8(control.caption);
    if (control.Has(kMultiLine)) {
        auto* edit = new QPlainTextEdit(text, parent);
        edit->setReadOnly(control.Has(kReadOnly));
        edit->setTabChangesFocus(true);
        edit->setVerticalScrollBarPolicy(control.Has(kVScroll) ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(control.Has(kHScroll) ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
        edit->setLineWrapMode(control.Has(kAutoHScroll) || control.Has(kHScroll)
                                  ? QPlainTextEdit::NoWrap
                                  : QPlainTextEdit::WidgetWidth);
        if (control.Has(kNoBorder)) {
            edit->setFrameShape(QFrame::NoFrame);
        } else if (control.Has(kStaticEdge)) {
            edit->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            edit->setLineWidth(1);
        }
        if (control.Has(kReadOnly)) {
            ApplyReadOnlyLook(edit);
        }
        return edit;
    }
    auto* edit = new QLineEdit(text, parent);
    edit->setReadOnly(control.Has(kReadOnly));
    if (control.Has(kPassword)) {
        edit->setEchoMode(QLineEdit::Password);
    }
    if (control.Has(kNoBorder)) {
        edit->setFrame(false);
    } else if (control.Has(kStaticEdge)) {
        edit->setFrame(false);
        edit->setStyleSheet(QStringLiteral(
            "QLineEdit { border: 1px solid palette(mid); background: palette(window); "
            "padding: 0px 1px; }"));
    }
    if (control.Has(kReadOnly)) {
        ApplyReadOnlyLook(edit);
    }
    return edit;
}

QWidget* CreateSlider(const ControlTemplate& control, QWidget* parent) {
    const bool vertical = control.Has(kVertical);
    auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
    slider->setRange(0, 100);
    if (vertical) {
        // Minimum at the top; Down and Page Down raise the value.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
    }
    if (control.Has(kNoTicks)) {
        slider->setTickPosition(QSlider::NoTicks);
    } else if (control.Has(kTicksBoth)) {
        slider->setTickPosition(QSlider::TicksBothSides);
    } else if (control.Has(kTicksTopLeft)) {
        slider->setTickPosition(QSlider::TicksAbove);
    } else {
        slider->setTickPosition(QSlider::TicksBelow);
    }
    if (control.Has(kAutoTicks)) {
        slider->setTickInterval(1);
    } else {
        // Without automatic ticks only the two ends carry one.
        const auto endsOnly = [slider](int minimum, int maximum) {
            slider->setTickInterval(maximum > minimum ? maximum - minimum : 1);
        };
        endsOnly(slider->minimum(), slider->maximum());
        QObject::connect(slider, &QSlider::rangeChanged, slider, endsOnly);
    }
    return slider;
}

QWidget* CreateFrame(const ControlTemplate& control, QWidget* parent) {
    auto* frame = new QFrame(parent);
    if (control.Has(kEtched)) {
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    } else if (control.Has(kBlack) || control.Has(kGray)) {
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::WindowText, control.Has(kBlack) ? Qt::black : Qt::gray);
        frame->setPalette(palette);
    }
    return frame;
}

QWidget* CreateListBox(const ControlTemplate& control, QWidget* parent) {
    auto* list = new ListBox(control.Has(kSort), parent);
    list->setVerticalScrollBarPolicy(control.Has(kVScroll) ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(control.Has(kHScroll) ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
    if (control.Has(kNoBorder)) {
        list->setFrameShape(QFrame::NoFrame);
    }
    return list;
}

// One control's widget, without its number, position or state. An ICON control takes its
// picture's size, so `geometry` may change.
QWidget* CreateControl(const ControlTemplate& control, const std::string& tool, qreal pixelRatio,
                       QRect& geometry, QWidget* parent) {
    const QString caption = FromUtf8(control.caption);
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(caption, parent);
            button->setAutoDefault(true);
            button->setDefault(control.Has(kDefault));
            widget = button;
            break;
        }
        case ControlKind::PictureButton: {
            auto* button = new QPushButton(parent);
            const QSize size(kButtonPictureSize, kButtonPictureSize);
            button->setIcon(QIcon(LoadPicture(tool, control.caption, size, pixelRatio)));
            button->setIconSize(size);
            button->setAutoDefault(true);
            button->setDefault(control.Has(kDefault));
            widget = button;
            break;
        }
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(caption, parent);
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            widget = box;
            break;
        }
        case ControlKind::RadioButton:
            widget = new QRadioButton(caption, parent);
            break;
        case ControlKind::CheckBox:
            widget = new QCheckBox(caption, parent);
            break;
        case ControlKind::Edit:
            widget = CreateEdit(control, parent);
            break;
        case ControlKind::Text: {
            auto* label = new QLabel(parent);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(!control.Has(kNoWrap));
            const Qt::Alignment horizontal = control.textAlign == 'C'   ? Qt::AlignHCenter
                                             : control.textAlign == 'R' ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
            label->setAlignment(horizontal | Qt::AlignTop);
            label->setText(caption);
            widget = label;
            break;
        }
        case ControlKind::ListBox:
            widget = CreateListBox(control, parent);
            break;
        case ControlKind::Progress: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            widget = bar;
            break;
        }
        case ControlKind::Slider:
            widget = CreateSlider(control, parent);
            break;
        case ControlKind::Icon: {
            auto* picture = new QLabel(parent);
            const QSize size(kIconSize, kIconSize);
            picture->setPixmap(LoadPicture(tool, control.caption, size, pixelRatio));
            // The control takes the picture's size; a right-justified one keeps its
            // lower-right corner.
            if (control.Has(kRightJust)) {
                geometry.setTopLeft(geometry.bottomRight() - QPoint(kIconSize, kIconSize) +
                                    QPoint(1, 1));
            }
            geometry.setSize(size);
            widget = picture;
            break;
        }
        case ControlKind::Frame:
            widget = CreateFrame(control, parent);
            break;
    }
    return widget;
}

// The desktop may draw the dialog font a little wider than its metrics promise (hinting at the
// screen's pixel ratio, a substituted face); captions get this much more room than measured.
constexpr qreal kWiderFontAllowance = 1.03;
// Pixels above and below an indicator: at a fractional pixel ratio a control's edge falls
// between device pixels, and the indicator's outline must not be the row that is lost.
constexpr int kIndicatorMargin = 1;

// The width, in pixels, that `text` needs in `font`: its advance or its ink, whichever reaches
// further, with the allowance for a wider desktop font.
int TextRoom(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const qreal width =
        std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right());
    return static_cast<int>(std::ceil(width * kWiderFontAllowance));
}

// `geometry` widened to `width` (never narrowed), kept at its left edge, its right edge or its
// centre as the caption is aligned there.
QRect Widened(QRect geometry, int width, Qt::Alignment alignment) {
    if (width <= geometry.width()) {
        return geometry;
    }
    const int extra = width - geometry.width();
    if (alignment & Qt::AlignRight) {
        geometry.setLeft(geometry.left() - extra);
    } else if (alignment & Qt::AlignHCenter) {
        geometry.setLeft(geometry.left() - extra / 2);
        geometry.setWidth(width);
    } else {
        geometry.setWidth(width);
    }
    return geometry;
}

// `geometry` made `height` tall (never shorter) about its vertical centre, where the caption and
// the indicator are drawn.
QRect Heightened(QRect geometry, int height) {
    if (height <= geometry.height()) {
        return geometry;
    }
    geometry.setTop(geometry.top() - (height - geometry.height()) / 2);
    geometry.setHeight(height);
    return geometry;
}

QRect RoomForIndicatorButton(QAbstractButton* button, const QRect& geometry) {
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = QRect(QPoint(0, 0), geometry.size());
    option.text = button->text();
    const QStyle* style = button->style();
    const QRect indicator = style->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    const QRect contents = style->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    const int width = contents.left() + TextRoom(button->font(), WithoutMnemonics(button->text()));
    const int height =
        std::max(indicator.height() + 2 * kIndicatorMargin, QFontMetrics(button->font()).height());
    return Heightened(Widened(geometry, width, Qt::AlignLeft), height);
}

QRect RoomForPushButton(QPushButton* button, const QRect& geometry) {
    if (button->text().isEmpty()) {
        return geometry;  // a picture button: the picture has its fixed size
    }
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = QRect(QPoint(0, 0), geometry.size());
    option.text = button->text();
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int frame = geometry.width() - contents.width();
    return Widened(geometry, frame + TextRoom(button->font(), WithoutMnemonics(button->text())),
                   Qt::AlignHCenter);
}

// A label as tall as one line shows its caption on that line; one that is taller wraps.
QRect RoomForLabel(QLabel* label, const QRect& geometry) {
    const QFontMetrics metrics(label->font());
    if (label->wordWrap() && geometry.height() >= 2 * metrics.height()) {
        return geometry;
    }
    const QString shown = label->buddy() ? WithoutMnemonics(label->text()) : label->text();
    return Widened(geometry, TextRoom(label->font(), shown), label->alignment());
}

// The geometry `widget` needs for its caption and its indicator, from `geometry`; the control's
// corner in dialog units stays where the template put it.
QRect RoomForCaption(QWidget* widget, const QRect& geometry) {
    if (auto* push = qobject_cast<QPushButton*>(widget)) {
        return RoomForPushButton(push, geometry);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return RoomForIndicatorButton(button, geometry);
    }
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull()) {
        return RoomForLabel(label, geometry);
    }
    return geometry;
}

}  // namespace

void Dialog::BuildControls() {
    const qreal pixelRatio = screen() ? screen()->devicePixelRatio() : 1.0;
    QButtonGroup* radioGroup = nullptr;
    std::size_t groupStart = 0;
    for (std::size_t index = 0; index < template_.controls.size(); ++index) {
        const ControlTemplate& control = template_.controls[index];
        if (index == 0 || control.Has(kGroup)) {
            groupStart = index;
            radioGroup = nullptr;
        }
        groupOf_.push_back(groupStart);
        QRect geometry =
            units_.ToPixels(QRect(control.x, control.y, control.width, control.height));
        QWidget* widget = CreateControl(control, tool_, pixelRatio, geometry, this);
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            // Automatic radio buttons are exclusive within their group.
            if (!radioGroup) {
                radioGroup = new QButtonGroup(this);
            }
            radioGroup->addButton(radio);
        }
        if (control.number != -1) {
            widget->setObjectName(QString::number(control.number));
        }
        widget->setGeometry(geometry);
        if (control.Has(kHidden)) {
            widget->setHidden(true);
        }
        if (control.Has(kDisabled)) {
            widget->setEnabled(false);
        }
        widget->installEventFilter(this);  // arrow keys, focus handlers
        controls_.push_back(widget);
    }
    // Group boxes lie beneath the controls they frame, whatever the template order.
    for (QWidget* widget : controls_) {
        if (qobject_cast<QGroupBox*>(widget)) {
            widget->lower();
        }
    }
    ConnectLabelMnemonics();
    for (QWidget* widget : controls_) {
        widget->setGeometry(RoomForCaption(widget, widget->geometry()));
    }
}

// A label's mnemonic moves the focus to the next control that can take it. Only a label that
// has a mnemonic gets that control as its buddy: a buddy also names the control for screen
// readers, and the next control in template order is often not the one the label stands by.
void Dialog::ConnectLabelMnemonics() {
    for (std::size_t index = 0; index < controls_.size(); ++index) {
        const ControlTemplate& control = template_.controls[index];
        auto* label = qobject_cast<QLabel*>(controls_[index]);
        if (control.kind != ControlKind::Text || !label || control.Has(kNoMnemonic)) {
            continue;
        }
        QWidget* buddy = nullptr;
        for (std::size_t next = index + 1;
             HasMnemonic(label->text()) && next < controls_.size() && !buddy; ++next) {
            if (!IsStaticKind(template_.controls[next].kind)) {
                buddy = controls_[next];
            }
        }
        if (buddy) {
            label->setBuddy(buddy);
        } else {
            label->setText(WithoutMnemonics(label->text()));
        }
    }
}

}  // namespace velmora::ui
