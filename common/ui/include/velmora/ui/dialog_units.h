// Dialog units: template coordinates that scale with the dialog font. The horizontal base is the
// average width of the letters A-Z and a-z, four units to it; the vertical base is the font's
// height, eight units to it. Pixels = units * base / 4 (or / 8), rounded as MulDiv rounds.
#pragma once

#include <QFont>
#include <QRect>

namespace velmora::ui {

// The dialog font: 8 point "MS Sans Serif", or the system's sans-serif font where that is
// missing.
QFont DialogFont();

// a * b / c rounded to the nearest integer, halves away from zero (c != 0).
int MulDiv(int a, int b, int c);

struct DialogBaseUnits {
    int x = 0;  // average character width in pixels
    int y = 0;  // character height in pixels
};

// The base units of `font`.
DialogBaseUnits BaseUnitsOf(const QFont& font);

class DialogUnits {
  public:
    explicit DialogUnits(DialogBaseUnits base) : base_(base) {}
    DialogUnits() : DialogUnits(BaseUnitsOf(DialogFont())) {}

    DialogBaseUnits Base() const { return base_; }
    int ToPixelsX(int units) const { return MulDiv(units, base_.x, 4); }
    int ToPixelsY(int units) const { return MulDiv(units, base_.y, 8); }
    // A rectangle in dialog units (x, y, width, height) to pixels, each of the four converted on
    // its own, as the controls of a template are placed.
    QRect ToPixels(const QRect& units) const;

  private:
    DialogBaseUnits base_;
};

}  // namespace velmora::ui
