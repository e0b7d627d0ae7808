// Tintra's colour model: three components mixed into one colour, and the two texts that show it.
// It knows nothing of sliders or windows; the dialog feeds it slider positions and paints what
// it reports.
#pragma once

#include <cstdint>
#include <string>

namespace tintra {

// Texts shown before the first slider notification. The RGB one is zero-padded, which
// FormatRgbText never produces: three zeros format as "  0   0   0".
inline constexpr const char* kStartHexText = "#000000";
inline constexpr const char* kStartRgbText = "000 000 000";

inline constexpr int kComponentMinimum = 0;
inline constexpr int kComponentMaximum = 255;

// "#" and red, green, blue as two upper-case hexadecimal digits each: "#FF8000".
// Each component contributes its low 8 bits, so the text is always 7 characters.
std::string FormatHexColor(int red, int green, int blue);

// The C format "%3d %3d %3d": "255 128   0". For components of 0 to 255 it is 11 characters.
std::string FormatRgbText(int red, int green, int blue);

// The Win32 colour layout: red in bits 0-7, green in 8-15, blue in 16-23, the top byte zero.
// Each component contributes its low 8 bits.
std::uint32_t PackColorRef(int red, int green, int blue);

enum class Component { Red, Green, Blue };

// The mixed colour as the dialog holds it: all components 0 and the start texts until the
// first component is set; from then on both texts are formed anew from all three components.
class ColorMix {
  public:
    // A slider reported a change: its position becomes its component, unchanged.
    void SetComponent(Component component, int position);

    int red() const { return red_; }
    int green() const { return green_; }
    int blue() const { return blue_; }
    const std::string& hexText() const { return hexText_; }
    const std::string& rgbText() const { return rgbText_; }
    std::uint32_t colorRef() const { return PackColorRef(red_, green_, blue_); }

  private:
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    std::string hexText_ = kStartHexText;
    std::string rgbText_ = kStartRgbText;
};

}  // namespace tintra
