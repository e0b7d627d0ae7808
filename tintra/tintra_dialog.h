// Tintra's one window: three vertical sliders mix red, green and blue; the bars under them and
// the swatch at the top right are painted by the dialog; two read-only edits show the colour as
// hex text and RGB text; "&Copy" puts the hex text on the clipboard; "&Exit" (control 1, the
// default button) ends the dialog through the OK route, so Enter anywhere closes it.
#pragma once

#include <QRect>
#include <QSlider>
#include <QString>
#include <QWidget>
#include <string>

#include "screen_pick.h"
#include "tintra/color_code.h"
#include "tintra/color_model.h"
#include "velmora/ui/main_dialog.h"

namespace tintra {

// Where "&Copy" puts its text and a paste takes it from.
class TextClipboard {
  public:
    virtual ~TextClipboard() = default;
    // Puts `text` on the clipboard as plain text, replacing what it held. False, with nothing
    // changed, when the clipboard cannot be taken.
    virtual bool PutPlainText(const QString& text) = 0;
    // The clipboard's plain text, empty when it holds none.
    virtual QString PlainText() = 0;
};

// The application's clipboard. Qt reports no refusal once it has a clipboard; it has none before
// the application exists.
class SystemClipboard final : public TextClipboard {
  public:
    bool PutPlainText(const QString& text) override;
    QString PlainText() override;
};

// The areas the dialog fills, in its client pixels, right and bottom edges excluded.
struct PaintedAreas {
    QRect redBar, greenBar, blueBar, swatch;
};

// The controls' geometry the areas are placed from, in the dialog's pixels, except `redThumb`,
// which is the thumb rectangle as slider 1000 reports it, in the slider's own coordinates.
struct AreaAnchors {
    QRect redSlider, redThumb, greenSlider, blueSlider;
    QRect hexEdit, hexLabel;
    int baseUnitY = 13;  // the dialog font's height, to scale the few fixed pixel distances
};

// Bars: as wide as their slider (the red one from the thumb's left edge + 1), starting 6 pixels
// below the sliders, 10 high. Swatch: across the hex edit less its first pixel, from the sliders'
// top to 4 pixels above the hex label. The vertical distances are pixels at a 13-pixel font and
// scale with it.
PaintedAreas PlaceAreas(const AreaAnchors& anchors);

// The thumb rectangle of `slider` in its own coordinates, as its style draws it.
QRect SliderThumbRect(const QSlider& slider);

class CTintraDlg : public velmora::ui::MainDialog {
    Q_OBJECT

  public:
    // Copies go to `clipboard` and pastes come from it (the application's clipboard when none is
    // given), picks from `picker` (the desktop's); both must outlive the dialog.
    explicit CTintraDlg(TextClipboard* clipboard = nullptr, ScreenPicker* picker = nullptr);

    // Every notification of a slider (drag, arrow and page keys, clicks beside the thumb, end of
    // tracking, a position set by code): reads that slider's position into its component, forms
    // both texts from all three, shows them and repaints the swatch.
    void OnVScroll(QSlider* slider);
    // "&Copy": the hex text on the clipboard as plain text; nothing is shown, even on failure.
    void OnCopy();
    // "&Paste colour code", Ctrl+V: the clipboard's text, when it is a colour, sets the sliders;
    // anything else changes nothing and sounds the bell.
    void OnPaste();
    // "P&ick colour from screen", Ctrl+P: the picked pixel sets the sliders; a cancelled pick
    // changes nothing; where no way to pick works, a message says so.
    void OnPick();
    // Each slider to its component, each then notifying as if the user had moved it.
    void SetSliders(const Rgb& color);

    // Where the bars and the swatch go now.
    PaintedAreas Areas() const;
    const ColorMix& Color() const { return m_color; }

    QSlider* m_sliderBlue = nullptr;
    QSlider* m_sliderGreen = nullptr;
    QSlider* m_sliderRed = nullptr;
    std::string m_strHex;
    std::string m_strRgb;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(velmora::ui::DataExchange& dx) override;
    void paintEvent(QPaintEvent* event) override;
    // The desktop's bell, for a paste that holds no colour.
    virtual void Beep();

  private:
    QRect HexLabelRect() const;

    ColorMix m_color;
    SystemClipboard systemClipboard_;
    TextClipboard* clipboard_;
    DesktopScreenPicker desktopPicker_;
    ScreenPicker* picker_;
    bool picking_ = false;
    QWidget* swatchStandIn_ = nullptr;  // where the swatch is, for screen readers
};

}  // namespace tintra
