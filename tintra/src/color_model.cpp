/*
 * Formats three colour components as hex text, padded decimal text or one packed number, and keeps
 * a mix whose two texts follow its components.
 */
#include "tintra/color_model.h"

#include <cstdio>

namespace tintra {

namespace {

// Keeps the low eight bits, so 256 becomes 0 and -1 becomes 255.
unsigned LowByte(int component) {
    return static_cast<unsigned>(component) & 0xFFu;
}

void AppendHexByte(std::string& text, unsigned byte) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xFu];
}

}  // namespace

std::string FormatHexColor(int red, int green, int blue) {
    std::string text = "#";
    text.reserve(7);
    AppendHexByte(text, LowByte(red));
    AppendHexByte(text, LowByte(green));
    AppendHexByte(text, LowByte(blue));
    return text;
}

std::string FormatRgbText(int red, int green, int blue) {
    constexpr const char* kFormat = "%3d %3d %3d";
    // Sized by a first pass, so components outside 0 to 255 widen the text instead of
    // overflowing or cutting it.
    const int length = std::snprintf(nullptr, 0, kFormat, red, green, blue);
    std::string text(static_cast<std::size_t>(length), '\0');
    // The extra byte is the terminating zero, which snprintf writes over the string's own.
    std::snprintf(text.data(), text.size() + 1, kFormat, red, green, blue);
    return text;
}

// Red takes the lowest byte: (17, 34, 51) gives 0x332211.
std::uint32_t PackColorRef(int red, int green, int blue) {
    return LowByte(red) | LowByte(green) << 8 | LowByte(blue) << 16;
}

void ColorMix::SetComponent(Component component, int position) {
    switch (component) {
        case Component::Red:
            red_ = position;
            break;
        case Component::Green:
            green_ = position;
            break;
        case Component::Blue:
            blue_ = position;
            break;
    }
    // Rebuilt after every change, so that both texts match the stored components.
    hexText_ = FormatHexColor(red_, green_, blue_);
    rgbText_ = FormatRgbText(red_, green_, blue_);
}

}  // namespace tintra
