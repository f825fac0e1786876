// Blending a FreeType rasteriser's coverage spans into ARGB32 pixels.
#pragma once

#include <cstdint>

#include "ZQPlatform.h"

// FreeType's span record (FT_Span), declared here so that this header needs
// no FreeType header.
struct FT_Span_;

namespace ZQ_Common {
namespace Draw2DInternal {

/// The span callback FixedFill hands FreeType's antialiased rasteriser (the
/// same blending as FixedStroke's): coverage c of one premultiplied colour over the pixel, with
/// pixman's rounding, so an opaque span at full coverage writes the colour's
/// exact word. A span of one solid colour is a multiply-add per channel, less
/// than one pixman call costs to set up.
class SpanBlender {
public:
    /// Where the pixels go: `data` holds rows of premultiplied ARGB32 words,
    /// `stride` bytes apart; nothing outside clip is touched (inclusive pixel
    /// bounds, already within the image).
    struct Target {
        unsigned char* data;
        int stride;
        int32_t clipLeft, clipTop, clipRight, clipBottom;
    };

    /// `colour` premultiplied. `solid`: coverage of a half or more counts as
    /// full and less as none, which fills the pixels whose centres lie inside
    /// a straight edge (an area without antialiasing).
    SpanBlender(const Target& target, uint32_t colour, bool solid = false)
        : m_target(target), m_colour(colour), m_solid(solid) {}

    /// FreeType's FT_SpanFunc: `user` is the SpanBlender.
    static void Spans(int y, int count, const FT_Span_* spans, void* user);

private:
    const Target& m_target;
    uint32_t m_colour;
    bool m_solid;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
