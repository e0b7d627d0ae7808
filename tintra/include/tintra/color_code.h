// Colour codes as programmers type and paste them: reading "#FF8000", "ff8000" or "#F80", and
// the further forms a colour is written in (CSS's space-separated rgb() and hsl()).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tintra {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// "#RRGGBB", "RRGGBB" or "#RGB" in any letter case; "#RGB" doubles each digit ("#F80" is
// "#FF8800"). Nothing for anything else: no blanks, no "0x", no three digits without "#" (a
// decimal component looks the same).
std::optional<Rgb> ParseColorCode(std::string_view code);

// A colour as it is copied from a style sheet, a colour dialog or Tintra itself, with blanks or
// tabs (and a line end) around it and in any letter case: a code as ParseColorCode reads it,
// "rgb(R G B)" and "rgb(R, G, B)" (0 to 255), "rgba(...)" of which the first three numbers count
// (the alpha is read and dropped), "hsl(H S% L%)" and "hsl(H, S%, L%)" (H 0 to 360, S and L 0 to
// 100, converted and rounded half up), and Tintra's own RGB text "255 128   0" (three decimal
// numbers apart by blanks). Nothing for a number out of range, a colour name or anything else.
std::optional<Rgb> ParseColorText(std::string_view text);

// The colour of hue, saturation and lightness (degrees 0 to 360, percent 0 to 100), each
// component the exact value rounded to the nearest with halves going up.
Rgb RgbFromHsl(int hue, int saturation, int lightness);

// Components of 0 to 1 (a desktop portal's answer) scaled to 0 to 255, rounded half up. Nothing
// when one is outside 0 to 1 or not a number.
std::optional<Rgb> RgbFromUnitComponents(double red, double green, double blue);

// "rgb(255 128 0)".
std::string FormatCssColor(const Rgb& color);

// "hsl(30 100% 50%)": hue in degrees 0 to 359, saturation and lightness in percent, each the
// exact value rounded to the nearest integer with halves going up; a hue that rounds to 360 is
// 0, and a grey (no saturation) has hue 0.
std::string FormatHslColor(const Rgb& color);

// What the command line prints. Default is the dialog's two texts, hex then RGB.
enum class ColorForm { Default, Hex, Rgb, Css, Hsl, All };

// "hex", "rgb", "css", "hsl" or "all".
std::optional<ColorForm> ParseColorForm(std::string_view name);

// The lines of the form, each ended by a line end; All gives hex, RGB, CSS and HSL in that
// order.
std::string FormatColorLines(ColorForm form, const Rgb& color);

}  // namespace tintra
