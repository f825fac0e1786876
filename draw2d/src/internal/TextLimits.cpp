/*
 * Clamps what a font asks for; the halo and spacing limits build on the clamped pixel size, not
 * the requested one.
 */
#include "TextLimits.h"

#include <algorithm>

#include <pango/pango.h>

#include "ZQTrunc.h"

namespace ZQ_Common {
namespace Draw2DInternal {

int TextLimits::PixelSize(const CZQFont& font) { return std::min(std::max(font.PixelSize(), 1), kMaxPixelSize); }

int TextLimits::HaloWidth(const CZQFont& font) {
    return std::min({std::max(font.HaloWidth(), 0), kMaxHalo, PixelSize(font)});
}

int TextLimits::LetterSpacing(const CZQFont& font) {
    const double spacing = font.LetterSpacing();
    if (!(spacing != 0.0)) return 0;  // also NaN
    const double size = PixelSize(font);
    // A 16-pixel font with spacing -20 is held to -8 pixels, or -8192 pango units. The half added
    // next goes away from zero, for both signs.
    const double clamped = std::min(std::max(spacing, -size / 2.0), 2.0 * size) * PANGO_SCALE;
    return ZQTrunc(clamped < 0 ? clamped - 0.5 : clamped + 0.5);
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
