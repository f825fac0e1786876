// A colour as a style document writes it: red, green, blue and alpha.
#pragma once

#include <string>

#include "ZQ_Common/Style/ZQStyleExport.h"

namespace zqstyle {

/// Red, green and blue in 0 … 255 and alpha in 0 … 1, not premultiplied,
/// as CSS colours are. Parse reads every CSS form styles use: `#rgb`,
/// `#rgba`, `#rrggbb`, `#rrggbbaa`, `rgb()`, `rgba()`, `hsl()`, `hsla()`
/// (percentages and plain numbers, commas or blanks) and the CSS colour
/// names, case-insensitively.
class ZQ_STYLE_API StyleColour {
public:
    double r = 0, g = 0, b = 0, a = 1;

    StyleColour() = default;
    StyleColour(double red, double green, double blue, double alpha = 1) : r(red), g(green), b(blue), a(alpha) {}

    /// False (and the colour unchanged) when `text` is no colour.
    static bool Parse(const std::string& text, StyleColour& out);
    /// The drawing library's colour, 0xTTRRGGBB, with T = 255 − alpha · opacity · 255
    /// (0 is opaque): the colour's own alpha and the layer's opacity multiply.
    unsigned long ToZQ(double opacity = 1.0) const;
    /// Linear mix in RGBA: t = 0 gives *this, t = 1 gives `to`.
    StyleColour Mix(const StyleColour& to, double t) const;
    bool operator==(const StyleColour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

}  // namespace zqstyle
