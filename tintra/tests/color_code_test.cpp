/*
 * Pins down how colour texts are read and written, by tables of inputs with their expected
 * results. The strict code reader and the wider reader for pasted text each get a table of
 * accepted spellings and one of refusals. The formatters are checked against known colours, and
 * two tests sweep a grid of colours, one of them feeding formatted HSL back into the reader. The
 * tests share no state, so they may run in any order.
 */
#include "tintra/color_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace tintra {
namespace {

TEST(ColorCode, ReadsTheThreeSpellingsInAnyCase) {
    struct Case {
        const char* code;
        Rgb color;
    };
    // In the short form each digit is doubled: F, 8 and 0 become FF, 88 and 00, so #F80 is 255,
    // 136, 0 and differs from #FF8000 in green.
    const Case cases[] = {
        {"#FF8000", {255, 128, 0}}, {"ff8000", {255, 128, 0}}, {"#aBcDeF", {171, 205, 239}},
        {"000000", {0, 0, 0}},      {"#F80", {255, 136, 0}},   {"#fff", {255, 255, 255}},
        {"#09a", {0, 153, 170}},    {"#0A0B0C", {10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto color = ParseColorCode(c.code);
        // An empty optional must not be dereferenced; ASSERT_TRUE leaves the whole test, so the
        // cases after a failed one are not run.
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(*color, c.color);
    }
}

TEST(ColorCode, RefusesWhatIsNotACode) {
    // Several have the right length and fail on content alone: "#-1-1-1" and "#+F+F+F" would pass
    // a reader that takes signed pairs, "#FF 800" hides a blank, and the last is six bytes above
    // 0x7F, as long as RRGGBB.
    const char* const codes[] = {
        "",
        "#",
        "FF800",
        "#FF80000",
        "FF80000",
        "F80",  // three digits need "#"
        "#GG0000",
        "#FF 800",
        " FF8000",
        "FF8000 ",
        "0xFF8000",
        "#FF80G0",
        "##F80",
        "#-1-1-1",
        "#F8",
        "#+F+F+F",
        "\xC3\xA9\xC3\xA9\xC3\xA9",
    };
    for (const char* code : codes) {
        EXPECT_FALSE(ParseColorCode(code).has_value()) << "'" << code << "'";
    }
}

TEST(ColorText, ReadsEveryPastedFormWithBlanksAroundAndInAnyCase) {
    struct Case {
        const char* text;
        Rgb color;
    };
    // Worked example for hsl(210 50% 40%): the chroma is (1 - |2 * 0.4 - 1|) * 0.5 = 0.4 and the
    // lowest component 0.4 - 0.2 = 0.2, which gives 0.2, 0.4, 0.6 and times 255 the 51, 102, 153
    // below. A hue of 360 is accepted and equals 0.
    const Case cases[] = {
        // Codes, as ParseColorCode reads them, with blanks, tabs or a copied line end around.
        {"#FF8000", {255, 128, 0}},
        {"  ff8000\t", {255, 128, 0}},
        {"#F80\n", {255, 136, 0}},
        {"\t#aBc \r\n", {170, 187, 204}},
        // rgb() with blanks or commas, the borders of the range, leading zeros.
        {"rgb(255 128 0)", {255, 128, 0}},
        {"rgb(255, 128, 0)", {255, 128, 0}},
        {"RGB( 0 ,0,  255 )", {0, 0, 255}},
        {" rgb(0\t0\t0) ", {0, 0, 0}},
        {"rgb(255 255 255)", {255, 255, 255}},
        {"rgb(007 010 099)", {7, 10, 99}},
        // rgba(): the first three numbers; the alpha after a comma or a slash.
        {"rgba(10, 20, 30, 0.5)", {10, 20, 30}},
        {"rgba(10 20 30 / 50%)", {10, 20, 30}},
        {"RGBA(1,2,3,1)", {1, 2, 3}},
        {"rgba(1, 2, 3, .25)", {1, 2, 3}},
        {"rgba(1, 2, 3, 1.000)", {1, 2, 3}},
        {"rgba(1 2 3 / 100.0%)", {1, 2, 3}},
        {"rgba(1 2 3 / 0%)", {1, 2, 3}},
        {"rgba(4 5 6)", {4, 5, 6}},
        // hsl(): converted exactly, halves rounded up (30 100% 50% has green 127.5).
        {"hsl(30 100% 50%)", {255, 128, 0}},
        {"hsl(30, 100%, 50%)", {255, 128, 0}},
        {"HSL(0 100% 50%)", {255, 0, 0}},
        {"hsl(120 100% 25%)", {0, 128, 0}},
        {"hsl(240, 100%, 50%)", {0, 0, 255}},
        {"hsl(360 100% 50%)", {255, 0, 0}},
        {"hsl(210 50% 40%)", {51, 102, 153}},
        {"hsl(300 75% 60%)", {230, 77, 230}},
        {"hsl(0 0% 50%)", {128, 128, 128}},
        {"hsl(200 100% 100%)", {255, 255, 255}},
        {"hsl(59 100% 50%)", {255, 251, 0}},
        // Tintra's own RGB text, as shown and as it starts.
        {"255 128   0", {255, 128, 0}},
        {"  5  10   0", {5, 10, 0}},
        {"000 000 000", {0, 0, 0}},
        {"1\t2 3", {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = ParseColorText(c.text);
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(*color, c.color);
    }
}

TEST(ColorText, RefusesNumbersOutOfRangeNamesAndJunk) {
    // The refusals fix the grammar: commas or blanks but no mixture, no blank before the bracket,
    // an alpha only in rgba() and only from 0 to 1 or 0% to 100%, percent signs required in hsl(),
    // and three digits without # still no code. The very long number must be refused, not wrapped
    // into range.
    const char* const texts[] = {
        "",
        " \t ",
        "red",
        "rebeccapurple",
        "F80",
        "rgb(256 0 0)",
        "rgb(0 0 -1)",
        "rgb(0 0 99999999999999999999)",
        "rgb(255 128)",
        "rgb(1 2 3 4)",
        "rgb(1, 2 3)",
        "rgb(1,,2,3)",
        "rgb(1, 2, 3,)",
        "rgb(1 2 3 / 0.5)",
        "rgb(1.5 2 3)",
        "rgb(50% 0 0)",
        "rgb 1 2 3",
        "rgb(1 2 3",
        "rgb 1 2 3)",
        "rgb (1 2 3)",
        "rgb(1 2 3))",
        "rgba(1 2 3 / 2)",
        "rgba(1 2 3 / 101%)",
        "rgba(1, 2, 3, 1.5)",
        "rgba(1, 2, 3, 1.01)",
        "rgba(1 2 3 / 100.5%)",
        "rgba(1, 2, 3, .)",
        "rgba(1, 2, 3, 0.5.0)",
        "rgba(1, 2, 3, x)",
        "rgba(1 2 3 / 0.5 0.5)",
        "rgba(1, 2, 3, 0.5, 1)",
        "hsl(361 100% 50%)",
        "hsl(30 101% 50%)",
        "hsl(30 100% 101%)",
        "hsl(30 100 50)",
        "hsl(30deg 100% 50%)",
        "hsl(-30 100% 50%)",
        "hsl(30 100% 50% / 1)",
        "hsla(30, 100%, 50%, 1)",
        "cmyk(0 0 0 0)",
        "256 0 0",
        "255 128",
        "1 2 3 4",
        "1,2,3",
        "+1 2 3",
        "#FF8000 #000000",
        "#FF8000;",
    };
    for (const char* text : texts) {
        EXPECT_FALSE(ParseColorText(text).has_value()) << "'" << text << "'";
    }
}

TEST(ColorText, HslOfEveryFormattedColourReadsBackWithinRounding) {
    // FormatHslColor rounds to whole degrees and percent, so reading its text back lands within
    // a few steps of the colour; a wrong sector or sign lands far away.
    for (int red = 0; red <= 255; red += 51) {
        for (int green = 0; green <= 255; green += 17) {
            for (int blue = 0; blue <= 255; blue += 85) {
                const Rgb color{red, green, blue};
                const auto back = ParseColorText(FormatHslColor(color));
                ASSERT_TRUE(back.has_value()) << FormatHslColor(color);
                // Half a percent of lightness alone is 255 * 0.005 = 1.275 steps, so equality
                // cannot be asked for.
                EXPECT_LE(std::abs(back->red - red), 3) << FormatHslColor(color);
                EXPECT_LE(std::abs(back->green - green), 3) << FormatHslColor(color);
                EXPECT_LE(std::abs(back->blue - blue), 3) << FormatHslColor(color);
            }
        }
    }
}

TEST(PortalColor, ScalesUnitComponentsRoundingHalvesUp) {
    EXPECT_EQ(RgbFromUnitComponents(0.0, 1.0, 0.5), (Rgb{0, 255, 128}));
    EXPECT_EQ(RgbFromUnitComponents(0.2, 0.4, 0.6), (Rgb{51, 102, 153}));
    EXPECT_EQ(RgbFromUnitComponents(0.001, 0.998, 0.0019), (Rgb{0, 254, 0}));
    EXPECT_EQ(RgbFromUnitComponents(0.00197, 0.5019, 0.99803), (Rgb{1, 128, 254}));
    EXPECT_FALSE(RgbFromUnitComponents(-0.01, 0, 0).has_value());
    EXPECT_FALSE(RgbFromUnitComponents(0, 1.01, 0).has_value());
    // NaN compares false with every number, so a range check written as below 0 or above 1 would
    // let it through.
    EXPECT_FALSE(RgbFromUnitComponents(0, 0, std::nan("")).has_value());
}

TEST(ColorForms, CssAndHslOfKnownColours) {
    struct Case {
        Rgb color;
        const char* css;
        const char* hsl;
    };
    // For 10, 20, 30 the lightness is (10 + 30) / 510 = 7.8%, rounded to 8, the saturation 20 / 40
    // = 50%, and the hue 240 + 60 * (10 - 20) / 20 = 210, since blue is the largest.
    const Case cases[] = {
        {{255, 128, 0}, "rgb(255 128 0)", "hsl(30 100% 50%)"},
        {{0, 0, 0}, "rgb(0 0 0)", "hsl(0 0% 0%)"},
        {{255, 255, 255}, "rgb(255 255 255)", "hsl(0 0% 100%)"},
        {{128, 128, 128}, "rgb(128 128 128)", "hsl(0 0% 50%)"},  // grey: hue 0
        {{255, 0, 0}, "rgb(255 0 0)", "hsl(0 100% 50%)"},
        {{0, 255, 0}, "rgb(0 255 0)", "hsl(120 100% 50%)"},
        {{0, 0, 255}, "rgb(0 0 255)", "hsl(240 100% 50%)"},
        {{255, 0, 255}, "rgb(255 0 255)", "hsl(300 100% 50%)"},
        {{10, 20, 30}, "rgb(10 20 30)", "hsl(210 50% 8%)"},
        {{171, 205, 239}, "rgb(171 205 239)", "hsl(210 68% 80%)"},
        {{254, 255, 255}, "rgb(254 255 255)", "hsl(180 100% 100%)"},  // 99.8% rounds up
        // Rounding: a hue of 359.76 is 360 and so 0; exact halves go up (hue 0.5, saturation
        // 2.5).
        {{255, 0, 1}, "rgb(255 0 1)", "hsl(0 100% 50%)"},
        {{120, 1, 0}, "rgb(120 1 0)", "hsl(1 100% 24%)"},
        {{41, 39, 39}, "rgb(41 39 39)", "hsl(0 3% 16%)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.css);
        EXPECT_EQ(FormatCssColor(c.color), c.css);
        EXPECT_EQ(FormatHslColor(c.color), c.hsl);
    }
}

TEST(ColorForms, HueStaysBelow360OverTheWholeCube) {
    for (int red = 0; red <= 255; red += 5) {
        for (int green = 0; green <= 255; green += 3) {
            // Blue moves in single steps because a hue just under 360 comes from a little blue
            // beside a strong red, as in 255, 0, 1, and must wrap to 0.
            for (int blue = 0; blue <= 255; blue += 1) {
                const auto hsl = FormatHslColor({red, green, blue});
                // Skips the four characters of "hsl("; stoi stops at the blank after the hue.
                const int hue = std::stoi(hsl.substr(4));
                ASSERT_GE(hue, 0) << hsl;
                ASSERT_LT(hue, 360) << hsl;
            }
        }
    }
}

TEST(ColorForms, LinesOfEachForm) {
    const Rgb orange{255, 128, 0};
    struct Case {
        const char* name;
        const char* lines;
    };
    const Case cases[] = {
        {"hex", "#FF8000\n"},
        {"rgb", "255 128   0\n"},
        {"css", "rgb(255 128 0)\n"},
        {"hsl", "hsl(30 100% 50%)\n"},
        {"all", "#FF8000\n255 128   0\nrgb(255 128 0)\nhsl(30 100% 50%)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto form = ParseColorForm(c.name);
        ASSERT_TRUE(form.has_value());
        EXPECT_EQ(FormatColorLines(*form, orange), c.lines);
    }
    EXPECT_EQ(FormatColorLines(ColorForm::Default, orange), "#FF8000\n255 128   0\n");
    // Names match exactly, without folding case or trimming; the empty one must stay refused, as
    // RunCommandLine passes it when --format is absent and relies on falling back to the default.
    for (const char* name : {"", "HEX", "Hsl", "rgba", "hex "}) {
        EXPECT_FALSE(ParseColorForm(name).has_value()) << name;
    }
}

}  // namespace
}  // namespace tintra
