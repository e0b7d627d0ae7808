/*
 * Checks the texts and the packed number made from three colour components, first through the free
 * functions and then through ColorMix, which keeps the components between calls and renews its
 * texts when one is set. Fixed tables hold known colours, and one loop runs over the whole
 * component range to check the widths.
 */
#include "tintra/color_model.h"

#include <gtest/gtest.h>

namespace tintra {
namespace {

// One colour with its expected outputs; colorRef holds red in the lowest byte and blue in the
// third, so 0, 128, 255 packs to 0xFF8000, the reverse of the hex text's order.
struct ColorCase {
    int red, green, blue;
    const char* hexText;
    const char* rgbText;
    std::uint32_t colorRef;
};

constexpr ColorCase kColorCases[] = {
    {0, 0, 0, "#000000", "  0   0   0", 0x000000},
    {255, 255, 255, "#FFFFFF", "255 255 255", 0xFFFFFF},
    {255, 0, 0, "#FF0000", "255   0   0", 0x0000FF},
    {0, 128, 255, "#0080FF", "  0 128 255", 0xFF8000},
    {10, 11, 12, "#0A0B0C", " 10  11  12", 0x0C0B0A},
    {1, 15, 16, "#010F10", "  1  15  16", 0x100F01},
    {255, 128, 0, "#FF8000", "255 128   0", 0x0080FF},
    {5, 10, 0, "#050A00", "  5  10   0", 0x000A05},
    {171, 205, 239, "#ABCDEF", "171 205 239", 0xEFCDAB},  // every upper-case letter digit
};

TEST(ColorFormatting, FormsBothTextsAndThePackedValue) {
    for (const auto& c : kColorCases) {
        SCOPED_TRACE(testing::Message() << c.red << ", " << c.green << ", " << c.blue);
        EXPECT_EQ(FormatHexColor(c.red, c.green, c.blue), c.hexText);
        EXPECT_EQ(FormatRgbText(c.red, c.green, c.blue), c.rgbText);
        EXPECT_EQ(PackColorRef(c.red, c.green, c.blue), c.colorRef);
    }
}

TEST(ColorFormatting, TextsKeepTheirWidthOverTheWholeRange) {
    for (int value = kComponentMinimum; value <= kComponentMaximum; ++value) {
        SCOPED_TRACE(value);
        const auto hex = FormatHexColor(value, 0, value);
        ASSERT_EQ(hex.size(), 7u);
        EXPECT_EQ(std::stoi(hex.substr(1, 2), nullptr, 16), value);
        EXPECT_EQ(hex.find_first_of("abcdef"), std::string::npos);
        const auto rgb = FormatRgbText(value, value, 0);
        // Three fields of three characters and two blanks between them; padding on the left keeps
        // the width the same from 0 to 255.
        ASSERT_EQ(rgb.size(), 11u);
        EXPECT_EQ(std::stoi(rgb.substr(0, 3)), value);
        EXPECT_EQ(PackColorRef(value, value, value), static_cast<std::uint32_t>(value) * 0x010101u);
    }
}

TEST(ColorFormatting, PackingTakesOnlyTheLowByteOfEachComponent) {
    // 0x1FF keeps 0xFF, 0x100 keeps 0 and 0x2AB keeps 0xAB; an unmasked component would spill into
    // its neighbour's byte.
    EXPECT_EQ(PackColorRef(0x1FF, 0x100, 0x2AB), 0xAB00FFu);
    EXPECT_EQ(PackColorRef(-1, 0, 0), 0x0000FFu);  // never spills into green or the top byte
    EXPECT_EQ(FormatHexColor(0x1FF, 0x100, 0x2AB), "#FF00AB");
}

TEST(ColorMix, ShowsTheStartTextsUntilTheFirstComponentIsSet) {
    ColorMix mix;
    EXPECT_EQ(mix.hexText(), "#000000");
    // The start text has zeros where a formatted one has blanks, which shows whether a component
    // has been set yet.
    EXPECT_EQ(mix.rgbText(), "000 000 000");
    EXPECT_EQ(mix.colorRef(), 0u);

    mix.SetComponent(Component::Red, 0);  // a notification that changes nothing still reformats
    EXPECT_EQ(mix.hexText(), "#000000");
    EXPECT_EQ(mix.rgbText(), "  0   0   0");
}

TEST(ColorMix, EachComponentKeepsItsValueWhenAnotherIsSet) {
    struct Step {
        Component component;
        int position;
        const char* hexText;
        const char* rgbText;
        std::uint32_t colorRef;
    };
    // The steps build on one another through the single mix below, so their order matters: the
    // blue 16 set second is still expected in the last.
    const Step steps[] = {
        {Component::Red, 255, "#FF0000", "255   0   0", 0x0000FF},
        {Component::Blue, 16, "#FF0010", "255   0  16", 0x1000FF},
        {Component::Green, 128, "#FF8010", "255 128  16", 0x1080FF},
        {Component::Red, 0, "#008010", "  0 128  16", 0x108000},
        {Component::Green, 0, "#000010", "  0   0  16", 0x100000},
    };
    ColorMix mix;
    for (const auto& step : steps) {
        mix.SetComponent(step.component, step.position);
        SCOPED_TRACE(step.hexText);
        EXPECT_EQ(mix.hexText(), step.hexText);
        EXPECT_EQ(mix.rgbText(), step.rgbText);
        EXPECT_EQ(mix.colorRef(), step.colorRef);
    }
    EXPECT_EQ(mix.red(), 0);
    EXPECT_EQ(mix.green(), 0);
    EXPECT_EQ(mix.blue(), 16);
}

}  // namespace
}  // namespace tintra
