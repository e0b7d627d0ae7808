/*
 * Converts between colours and their written forms, in both directions. Pasted text enters at
 * ParseColorText, which trims it and tries a hex code, then a function such as rgb(...), then
 * three bare numbers. The pieces are views into the caller's text, so no piece may outlive that
 * text. A reader that meets anything unexpected returns an empty optional, never a partly read
 * colour. The conversions to and from HSL stay in integer fractions and round once at the end, so
 * no floating-point error can shift a result that lies near a half.
 */
#include "tintra/color_code.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tintra/color_model.h"

namespace tintra {

namespace {

// Returns -1 for anything that is not a hex digit. Callers must test for it before adding the
// value up.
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
    // The indexing below is unchecked, so the caller must pass exactly 3 * width characters.
    // ParseColorCode tests the length first.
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
        // Doubling a hex digit is multiplying it by 17, since 16 * d + d = 17 * d: the 8 of "#F80"
        // becomes 0x88, which is 136, and F becomes 255.
        components[i] = width == 1 ? value * 17 : value;
    }
    return Rgb{components[0], components[1], components[2]};
}

// numerator / denominator, both not negative and the denominator positive, to the nearest
// integer with halves going up.
int RoundHalfUp(long numerator, long denominator) {
    // Adding half a denominator before the truncating division does the rounding, with everything
    // doubled to stay in integers: 5 / 2 gives (10 + 2) / 4 = 3. A negative numerator would be
    // truncated the wrong way, hence the precondition.
    return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

// The hue as an exact fraction numerator / spread of degrees, from 0 up to 360.
long HueNumerator(const Rgb& c, int maximum, int spread) {
    // When two components share the maximum, either branch gives the same hue, so the order of the
    // tests does not matter. For yellow (red = green) the red branch gives 60 * spread, and the
    // green one gives -60 * spread + 120 * spread.
    if (maximum == c.red) {
        const long numerator = 60L * (c.green - c.blue);
        // Hues just below red come out negative and are moved up one full turn: (255, 0, 128)
        // gives -7680 + 91800 = 84120, and over the spread of 255 that is about 330 degrees.
        return numerator < 0 ? numerator + 360L * spread : numerator;
    }
    if (maximum == c.green) {
        return 60L * (c.blue - c.red) + 120L * spread;
    }
    return 60L * (c.red - c.green) + 240L * spread;
}

constexpr std::string_view kBlanks = " \t";
// What may stand around a pasted colour: blanks, and the line end a copied line brings.
constexpr std::string_view kSpaceAround = " \t\r\n";

// Returns a view into the same text, empty when the text holds nothing but the given characters.
std::string_view Trim(std::string_view text, std::string_view characters) {
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

// The pieces of `text` between runs of blanks.
std::vector<std::string_view> SplitAtBlanks(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = text.find_first_not_of(kBlanks);
    while (start != std::string_view::npos) {
        // The last piece has no blank after it, so the search returns npos. Clamping that to the
        // size gives the right length, and the next search, starting at the end, finds nothing and
        // ends the loop.
        const std::size_t end = std::min(text.find_first_of(kBlanks, start), text.size());
        pieces.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(kBlanks, end);
    }
    return pieces;
}

// The pieces of `text` between commas, each without its blanks; nothing when one is empty.
std::optional<std::vector<std::string_view>> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // A count of npos takes the rest of the text, which is the piece after the last comma.
        const std::string_view piece = Trim(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start), kBlanks);
        // A doubled, leading or trailing comma leaves an empty piece and refuses the whole list,
        // so "1,,2" and "1,2," both fail.
        if (piece.empty()) {
            return std::nullopt;
        }
        pieces.push_back(piece);
        if (comma == std::string_view::npos) {
            return pieces;
        }
        start = comma + 1;
    }
}

// Decimal digits only (leading zeros too), from 0 to `maximum`.
std::optional<int> ParseBounded(std::string_view digits, int maximum) {
    // Without this test an empty text would skip the loop and be read as 0.
    if (digits.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + (digit - '0');
        // Testing after each digit stops long input before the int can overflow: with a maximum of
        // 255, value never exceeds 2559. Leading zeros keep it at 0, so "007" is 7.
        if (value > maximum) {
            return std::nullopt;
        }
    }
    return value;
}

// Whether `text` is a decimal number of at most `limit`: digits with at most one decimal point
// among or before them ("1", "0.5", ".5", "50"). Read by hand, as the locale's decimal point
// may not be a point.
bool IsDecimalUpTo(std::string_view text, int limit) {
    const auto point = text.find('.');
    // Only the first point splits the text. A second one, as in "1.2.3", lands in the fraction and
    // fails the digit test.
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digitsOnly = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A lone "." is refused because both parts are empty, while "5." passes with an empty
    // fraction.
    if ((whole.empty() && fraction.empty()) || !digitsOnly(whole) || !digitsOnly(fraction)) {
        return false;
    }
    const auto wholeValue = whole.empty() ? std::optional<int>(0) : ParseBounded(whole, limit);
    // At the limit itself only a zero or empty fraction may follow: for a limit of 1, "1.00"
    // passes and "1.01" does not, while "0.99" passes because its whole part is below the limit.
    const bool fractionIsZero = fraction.find_first_not_of('0') == std::string_view::npos;
    return wholeValue && (*wholeValue < limit || fractionIsZero);
}

// An alpha of 0 to 1, or 0% to 100%.
bool IsAlpha(std::string_view text) {
    // A lone "%" leaves an empty number, which IsDecimalUpTo refuses.
    const bool percent = !text.empty() && text.back() == '%';
    return percent ? IsDecimalUpTo(text.substr(0, text.size() - 1), 100) : IsDecimalUpTo(text, 1);
}

// The inside of "name(...)": numbers apart by commas ("1, 2, 3, 0.5") or by blanks with the
// alpha after a slash ("1 2 3 / 0.5").
struct FunctionArguments {
    std::vector<std::string_view> numbers;
    std::optional<std::string_view> alpha;
};

// One comma anywhere selects the comma form, and the two forms cannot be mixed: "1, 2 3" yields
// the piece "2 3", which later fails as a number. The number of components is not checked here but
// by ReadFunction and ReadRgbComponents.
std::optional<FunctionArguments> ReadArguments(std::string_view inside) {
    FunctionArguments arguments;
    if (inside.find(',') != std::string_view::npos) {
        auto pieces = SplitAtCommas(inside);
        if (!pieces || inside.find('/') != std::string_view::npos) {
            return std::nullopt;
        }
        arguments.numbers = std::move(*pieces);
        // A fourth number in the comma form is the alpha, and is moved out so that numbers holds
        // just the components. Any other count is passed on as it is.
        if (arguments.numbers.size() == 4) {
            arguments.alpha = arguments.numbers.back();
            arguments.numbers.pop_back();
        }
        return arguments;
    }
    const auto slash = inside.find('/');
    arguments.numbers = SplitAtBlanks(inside.substr(0, slash));
    if (slash != std::string_view::npos) {
        const std::string_view alpha = Trim(inside.substr(slash + 1), kBlanks);
        // The alpha must be a single word: "1 2 3 /" and "1 2 3 / 0.5 1" are refused. A second
        // slash stays inside the word and is refused later by IsAlpha.
        if (alpha.empty() || alpha.find_first_of(kBlanks) != std::string_view::npos) {
            return std::nullopt;
        }
        arguments.alpha = alpha;
    }
    return arguments;
}

// Three components of 0 to 255.
std::optional<Rgb> ReadRgbComponents(const std::vector<std::string_view>& numbers) {
    if (numbers.size() != 3) {
        return std::nullopt;
    }
    const auto red = ParseBounded(numbers[0], kComponentMaximum);
    const auto green = ParseBounded(numbers[1], kComponentMaximum);
    const auto blue = ParseBounded(numbers[2], kComponentMaximum);
    if (!red || !green || !blue) {
        return std::nullopt;
    }
    return Rgb{*red, *green, *blue};
}

// "50%" of 0 to 100.
std::optional<int> ParsePercent(std::string_view text) {
    if (text.empty() || text.back() != '%') {
        return std::nullopt;
    }
    return ParseBounded(text.substr(0, text.size() - 1), 100);
}

// Expects the name in lower case. An alpha is checked for rgba but then dropped, so "rgba(255,
// 128, 0, 0.5)" gives plain (255, 128, 0). rgba may also lack one, whereas rgb and hsl refuse it.
std::optional<Rgb> ReadFunction(std::string_view name, const FunctionArguments& arguments) {
    if (name == "rgb" && !arguments.alpha) {
        return ReadRgbComponents(arguments.numbers);
    }
    if (name == "rgba" && (!arguments.alpha || IsAlpha(*arguments.alpha))) {
        return ReadRgbComponents(arguments.numbers);
    }
    if (name == "hsl" && !arguments.alpha && arguments.numbers.size() == 3) {
        // A hue of 360 is let in and means the same as 0, as RgbFromHsl wraps it.
        const auto hue = ParseBounded(arguments.numbers[0], 360);
        const auto saturation = ParsePercent(arguments.numbers[1]);
        const auto lightness = ParsePercent(arguments.numbers[2]);
        if (hue && saturation && lightness) {
            return RgbFromHsl(*hue, *saturation, *lightness);
        }
    }
    return std::nullopt;
}

// "name(...)" in any letter case.
std::optional<Rgb> ParseColorFunction(std::string_view text) {
    const auto open = text.find('(');
    // The search for "(" comes first because back() must not be called on an empty view.
    if (open == std::string_view::npos || text.back() != ')') {
        return std::nullopt;
    }
    // The name runs right up to the parenthesis, so "rgb (1 2 3)" gives "rgb " with its blank and
    // matches nothing.
    std::string name(text.substr(0, open));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The text holds "(" at open and ends in a different character, ")", so its size is at least
    // open + 2 and the subtraction cannot wrap round. "rgb()" gives an empty inside.
    const auto arguments = ReadArguments(text.substr(open + 1, text.size() - open - 2));
    return arguments ? ReadFunction(name, *arguments) : std::nullopt;
}

}  // namespace

std::optional<Rgb> ParseColorText(std::string_view text) {
    const std::string_view trimmed = Trim(text, kSpaceAround);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    // Codes come first, so "102030" is the hex code (16, 32, 48). "1 2 34" also has six
    // characters, but fails as hex at its blank and goes on to be read as three components.
    if (const auto code = ParseColorCode(trimmed)) {
        return code;
    }
    if (trimmed.find('(') != std::string_view::npos) {
        return ParseColorFunction(trimmed);
    }
    return ReadRgbComponents(SplitAtBlanks(trimmed));
}

// Expects a hue of 0 to 360 and percentages of 0 to 100, and does not check them. For hsl(30 100%
// 50%), chroma is 10000, c is 1200000, x is 600000 and m is 0, which scales to (255, 128, 0).
Rgb RgbFromHsl(int hue, int saturation, int lightness) {
    // Exact fractions over one denominator: chroma C = (1 - |2L - 1|) S, the second largest
    // component X = C (1 - |H / 60 mod 2 - 1|), and m = L - C / 2 added to each.
    constexpr long long kDenominator = 1'200'000;  // 100 * 100 for C, * 60 for X, * 2 for C / 2
    const long long chroma = (100LL - std::abs(2 * lightness - 100)) * saturation;  // / 10000
    const long long c = chroma * 120;
    const long long x = chroma * (60 - std::abs(hue % 120 - 60)) * 2;
    const long long m = lightness * 12'000LL - chroma * 60;
    long long red = 0;
    long long green = 0;
    long long blue = 0;
    // Each sector of 60 degrees has its own largest and second component, and the third stays 0
    // until m is added. The wrap sends 360 to sector 0; the default is sector 5, from 300 to 359.
    switch (hue % 360 / 60) {
        case 0:
            red = c;
            green = x;
            break;
        case 1:
            red = x;
            green = c;
            break;
        case 2:
            green = c;
            blue = x;
            break;
        case 3:
            green = x;
            blue = c;
            break;
        case 4:
            red = x;
            blue = c;
            break;
        default:
            red = c;
            blue = x;
            break;
    }
    // Within the expected ranges component + m lies between 0 and kDenominator, so the result
    // needs no clamping. Halves round up: 600000 is 127.5 of 255 and becomes 128.
    const auto scaled = [&](long long component) {
        return static_cast<int>((2LL * 255 * (component + m) + kDenominator) / (2 * kDenominator));
    };
    return Rgb{scaled(red), scaled(green), scaled(blue)};
}

std::optional<Rgb> RgbFromUnitComponents(double red, double green, double blue) {
    int components[3] = {};
    const double units[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        // Negated so that a value that is not a number fails too.
        if (!(units[i] >= 0.0 && units[i] <= 1.0)) {
            return std::nullopt;
        }
        // Rounds to the nearest with halves up: 0.5 gives 127.5 and so 128, and 1.0 gives
        // floor(255.5) = 255, still in range.
        components[i] = static_cast<int>(std::floor(units[i] * 255.0 + 0.5));
    }
    return Rgb{components[0], components[1], components[2]};
}

// The short form needs its "#", so a bare "255" or "F80" is not taken for a colour.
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

// For (255, 128, 0) the sum and the spread are both 255, so lightness is 25500 / 510 = 50 and
// saturation 25500 / 255 = 100. The hue is 7680 / 255, about 30.1, and prints as 30.
std::string FormatHslColor(const Rgb& color) {
    const int maximum = std::max({color.red, color.green, color.blue});
    const int minimum = std::min({color.red, color.green, color.blue});
    const int spread = maximum - minimum;
    const int sum = maximum + minimum;

    // Lightness (max + min) / 2 of 255, in percent: (max + min) * 100 / 510.
    const int lightness = RoundHalfUp(100L * sum, 510);
    int saturation = 0;
    int hue = 0;
    // A grey has no spread, and dividing by it would fail, so hue and saturation stay 0. With a
    // spread the sum lies between 1 and 509, which keeps the saturation's denominator above 0 too.
    if (spread > 0) {
        // spread / (1 - |2L - 1|) with everything in 255ths.
        saturation = RoundHalfUp(100L * spread, 255 - std::abs(sum - 255));
        // Rounding can reach a full turn, which must print as 0: (255, 0, 1) has a hue of about
        // 359.8, rounded to 360.
        hue = RoundHalfUp(HueNumerator(color, maximum, spread), spread) % 360;
    }
    return "hsl(" + std::to_string(hue) + " " + std::to_string(saturation) + "% " +
           std::to_string(lightness) + "%)";
}

// Matches in lower case only. ColorForm::Default has no name here, so the caller must choose it
// when nothing is returned.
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
    // Lambdas, so that only the texts the chosen form needs are built.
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
    // Reached only by a value outside the cases above. Having no default label lets compilers warn
    // when a new enumerator is not handled.
    return {};
}

}  // namespace tintra
