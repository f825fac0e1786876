/*
 * Converts colours whose top byte is transparency to and from words whose top byte is opacity,
 * scaling the channels by that opacity on the way in and dividing it out on the way back.
 */
#include "PixelColour.h"

namespace ZQ_Common {
namespace Draw2DInternal {

uint32_t PixelColour::ToPremultiplied(unsigned long colour) {
    const uint32_t a = Alpha(colour);
    // For 0x80FF0000 the opacity is 127, so red 255 becomes 127 and the word is 0x7F7F0000.
    const uint32_t r = Mul255((colour >> 16) & 0xFFu, a);
    const uint32_t g = Mul255((colour >> 8) & 0xFFu, a);
    const uint32_t b = Mul255(colour & 0xFFu, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

unsigned long PixelColour::FromPremultiplied(uint32_t word) {
    const uint32_t a = word >> 24;
    if (a == 0) return 0xFF000000ul;
    auto un = [a](uint32_t c) {
        // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives 128. A channel larger than its
        // alpha would exceed 255, hence the cap.
        uint32_t v = (c * 255 + a / 2) / a;
        return v > 255 ? 255u : v;
    };
    const uint32_t r = un((word >> 16) & 0xFFu);
    const uint32_t g = un((word >> 8) & 0xFFu);
    const uint32_t b = un(word & 0xFFu);
    return (static_cast<unsigned long>(255 - a) << 24) | (r << 16) | (g << 8) | b;
}

void PixelColour::ToRgba(unsigned long colour, double& r, double& g, double& b, double& a) {
    r = static_cast<double>((colour >> 16) & 0xFFu) / 255.0;
    g = static_cast<double>((colour >> 8) & 0xFFu) / 255.0;
    b = static_cast<double>(colour & 0xFFu) / 255.0;
    a = static_cast<double>(Alpha(colour)) / 255.0;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
