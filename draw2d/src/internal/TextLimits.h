// The limits every text operation applies to a font's size and halo.
#pragma once

#include "ZQFont.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// Font sizes are clamped to [1, kMaxPixelSize] so no font request can blow
/// up. Halos wider than kMaxHalo, or wider than the font's pixel size, are
/// drawn that wide: a halo wider than its glyphs only smears them, and its
/// cost grows with its square (a 1-pixel font with a 64-pixel halo along a
/// path strokes thousands of glyphs each as wide as a small screen).
class TextLimits {
public:
    static constexpr int kMaxPixelSize = 2048;
    static constexpr int kMaxHalo = 64;

    /// The pixel size actually used for font.
    static int PixelSize(const CZQFont& font);
    /// The halo width actually drawn for font (0: none).
    static int HaloWidth(const CZQFont& font);
    /// The letter spacing actually used for font, in pango units (0: the
    /// font's own). Clamped to [-size / 2, 2 * size]: wider gaps no longer
    /// read as one word, tighter ones pile the glyphs onto each other.
    static int LetterSpacing(const CZQFont& font);
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
