#include "tintra/color_code.h"

#include <algorithm>
#include <cstdlib>

#include "tintra/color_model.h"

namespace tintra {

namespace {

int HexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// The components of "RRGGBB" (width 2) or "RGB" (width 1, each digit doubled).
std::optional<Rgb> ParseHexDigits(std::string_view digits, std::size_t width) {
    int components[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        int value = 0;
        for (std::size_t d = 0; d < width; ++d) {
            const int digit = HexDigitValue(digits[i * width + d]);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        components[i] = width == 1 ? value * 17 : value;
    }
    return Rgb{components[0], components[1], components[2]};
}

// numerator / denominator, both not negative and the denominator positive, to the nearest
// integer with halves going up.
int RoundHalfUp(long numerator, long denominator) {
    return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

// The hue as an exact fraction numerator / spread of degrees, from 0 up to 360.
long HueNumerator(const Rgb& c, int maximum, int spread) {
    if (maximum == c.red) {
        const long numerator = 60L * (c.green - c.blue);
        return numerator < 0 ? numerator + 360L * spread : numerator;
    }
    if (maximum == c.green) {
        return 60L * (c.blue - c.red) + 120L * spread;
    }
    return 60L * (c.red - c.green) + 240L * spread;
}

}  // namespace

std::optional<Rgb> ParseColorCode(std::string_view code) {
    const bool hash = !code.empty() && code.front() == '#';
    const std::string_view digits = hash ? code.substr(1) : code;
    if (digits.size() == 6) {
        return ParseHexDigits(digits, 2);
    }
    if (digits.size() == 3 && hash) {
        return ParseHexDigits(digits, 1);
    }
    return std::nullopt;
}

std::string FormatCssColor(const Rgb& color) {
    return "rgb(" + std::to_string(color.red) + " " + std::to_string(color.green) + " " +
           std::to_string(color.blue) + ")";
}

std::string FormatHslColor(const Rgb& color) {
    const int maximum = std::max({color.red, color.green, color.blue});
    const int minimum = std::min({color.red, color.green, color.blue});
    const int spread = maximum - minimum;
    const int sum = maximum + minimum;

    // Lightness (max + min) / 2 of 255, in percent: (max + min) * 100 / 510.
    const int lightness = RoundHalfUp(100L * sum, 510);
    int saturation = 0;
    int hue = 0;
    if (spread > 0) {
        // spread / (1 - |2L - 1|) with everything in 255ths.
        saturation = RoundHalfUp(100L * spread, 255 - std::abs(sum - 255));
        hue = RoundHalfUp(HueNumerator(color, maximum, spread), spread) % 360;
    }
    return "hsl(" + std::to_string(hue) + " " + std::to_string(saturation) + "% " +
           std::to_string(lightness) + "%)";
}

std::optional<ColorForm> ParseColorForm(std::string_view name) {
    struct Entry {
        std::string_view name;
        ColorForm form;
    };
    constexpr Entry kForms[] = {
        {"hex", ColorForm::Hex}, {"rgb", ColorForm::Rgb}, {"css", ColorForm::Css},
        {"hsl", ColorForm::Hsl}, {"all", ColorForm::All},
    };
    for (const auto& entry : kForms) {
        if (entry.name == name) {
            return entry.form;
        }
    }
    return std::nullopt;
}

std::string FormatColorLines(ColorForm form, const Rgb& color) {
    const auto hex = [&] { return FormatHexColor(color.red, color.green, color.blue) + "\n"; };
    const auto rgb = [&] { return FormatRgbText(color.red, color.green, color.blue) + "\n"; };
    switch (form) {
        case ColorForm::Default:
            return hex() + rgb();
        case ColorForm::Hex:
            return hex();
        case ColorForm::Rgb:
            return rgb();
        case ColorForm::Css:
            return FormatCssColor(color) + "\n";
        case ColorForm::Hsl:
            return FormatHslColor(color) + "\n";
        case ColorForm::All:
            return hex() + rgb() + FormatCssColor(color) + "\n" + FormatHslColor(color) + "\n";
    }
    return {};
}

}  // namespace tintra
