// Conversions between the library's 0xTTRRGGBB colours and cairo's
// premultiplied ARGB32 pixel words.
#pragma once

#include <cstdint>

namespace ZQ_Common {
namespace Draw2DInternal {

/// Colour arithmetic shared by the surface and the image. Every rounding
/// here matches pixman's 8-bit arithmetic, so a pixel written directly and
/// one written through cairo agree exactly.
class PixelColour {
public:
    /// a × b / 255, rounded to nearest (pixman's MUL_UN8).
    static inline uint32_t Mul255(uint32_t a, uint32_t b) {
        const uint32_t t = a * b + 0x80;
        return ((t >> 8) + t) >> 8;
    }
    /// Opacity 0…255 of a 0xTTRRGGBB colour.
    static inline uint32_t Alpha(unsigned long colour) { return 255u - ((colour >> 24) & 0xFFu); }
    /// The premultiplied ARGB32 word of a 0xTTRRGGBB colour.
    static uint32_t ToPremultiplied(unsigned long colour);
    /// The 0xTTRRGGBB colour of a premultiplied word; fully transparent
    /// words give 0xFF000000.
    static unsigned long FromPremultiplied(uint32_t word);
    /// Porter–Duff OVER of two premultiplied words.
    static inline uint32_t Over(uint32_t src, uint32_t dst) {
        const uint32_t sa = src >> 24;
        if (sa == 255) return src;
        if (sa == 0) return dst;
        const uint32_t ia = 255 - sa;
        // Two channels at a time in 16-bit fields, as pixman does: each is
        // Mul255 of its channel exactly (no field passes 16 bits), then the
        // source added, saturating at 255 per channel.
        const auto over = [ia](uint32_t s, uint32_t d) {
            uint32_t t = d * ia + 0x00800080u;
            t = ((((t >> 8) & 0x00FF00FFu) + t) >> 8) & 0x00FF00FFu;
            t += s;
            t |= 0x10000100u - ((t >> 8) & 0x00FF00FFu);
            return t & 0x00FF00FFu;
        };
        return over(src & 0x00FF00FFu, dst & 0x00FF00FFu) | over((src >> 8) & 0x00FF00FFu, (dst >> 8) & 0x00FF00FFu)
                                                                << 8;
    }
    /// Channels of a colour as cairo source components in [0, 1].
    static void ToRgba(unsigned long colour, double& r, double& g, double& b, double& a);
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
