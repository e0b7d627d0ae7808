#include "tintra/color_code.h"

#include <gtest/gtest.h>

namespace tintra {
namespace {

TEST(ColorCode, ReadsTheThreeSpellingsInAnyCase) {
    struct Case {
        const char* code;
        Rgb color;
    };
    const Case cases[] = {
        {"#FF8000", {255, 128, 0}}, {"ff8000", {255, 128, 0}}, {"#aBcDeF", {171, 205, 239}},
        {"000000", {0, 0, 0}},      {"#F80", {255, 136, 0}},   {"#fff", {255, 255, 255}},
        {"#09a", {0, 153, 170}},    {"#0A0B0C", {10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto color = ParseColorCode(c.code);
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(*color, c.color);
    }
}

TEST(ColorCode, RefusesWhatIsNotACode) {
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

TEST(ColorForms, CssAndHslOfKnownColours) {
    struct Case {
        Rgb color;
        const char* css;
        const char* hsl;
    };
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
            for (int blue = 0; blue <= 255; blue += 1) {
                const auto hsl = FormatHslColor({red, green, blue});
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
    for (const char* name : {"", "HEX", "Hsl", "rgba", "hex "}) {
        EXPECT_FALSE(ParseColorForm(name).has_value()) << name;
    }
}

}  // namespace
}  // namespace tintra
