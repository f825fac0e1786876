#include "SpanBlender.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>

namespace ZQ_Common {
namespace Draw2DInternal {

namespace {

// a × f / 255 for the two channels in bits 0–7 and 16–23 of x at once, with
// Mul255's rounding (pixman's UN8x4_MUL_UN8, two channels per word).
inline uint32_t Mul255Pair(uint32_t x, uint32_t f) {
    uint32_t t = (x & 0x00FF00FFu) * f + 0x00800080u;
    t = ((t >> 8) & 0x00FF00FFu) + t;
    return (t >> 8) & 0x00FF00FFu;
}

}  // namespace

// The colour and the surface are premultiplied, so no channel of the sum
// exceeds 255 and two channels share each multiplication.
void SpanBlender::Spans(int y, int count, const FT_Span_* spans, void* user) {
    const SpanBlender& b = *static_cast<const SpanBlender*>(user);
    uint32_t* row = reinterpret_cast<uint32_t*>(b.m_target.data + static_cast<ptrdiff_t>(y) * b.m_target.stride);
    const uint32_t colour = b.m_colour;
    for (int s = 0; s < count; ++s) {
        uint32_t* p = row + spans[s].x;
        const unsigned len = spans[s].len;
        uint32_t cov = spans[s].coverage;
        if (b.m_solid) {
            if (cov < 128) continue;
            cov = 255;
        }
        if (cov == 255 && (colour >> 24) == 255) {
            for (unsigned i = 0; i < len; ++i) p[i] = colour;
            continue;
        }
        const uint32_t src = Mul255Pair(colour, cov) | (Mul255Pair(colour >> 8, cov) << 8);
        const uint32_t keep = 255 - (src >> 24);
        for (unsigned i = 0; i < len; ++i) {
            const uint32_t d = p[i];
            p[i] = src + (Mul255Pair(d, keep) | (Mul255Pair(d >> 8, keep) << 8));
        }
    }
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
