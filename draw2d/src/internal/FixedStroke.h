// Stroking an open polyline in fixed point and compositing it into pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZQPlatform.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// Strokes polylines with FreeType's stroker and draws them with its
/// antialiased rasteriser, whose spans are blended straight into an ARGB32
/// image. Every step is integer arithmetic (26.6 fixed point), so the same
/// pixels come out on every target and a processor without a floating-point
/// unit draws a line without one library call for a double operation, which
/// cairo's stroker makes by the thousand. The polyline is stroked once, as
/// one path: its corners are joins, not the overlapping ends of segments.
///
/// Coverage is blended here, span by span, rather than through pixman: a
/// span of one solid colour is a multiply-add per channel, less than one
/// pixman call costs to set up. The rounding is pixman's, so an
/// opaque span at full coverage writes the colour's exact word.
///
/// One per surface: it owns a FreeType library instance, its stroker and the
/// outline's scratch arrays, which grow to the largest polyline drawn and are
/// then reused, so a stroke allocates nothing.
class FixedStroke {
public:
    enum Cap { CapButt, CapRound, CapSquare };
    enum Join { JoinMiter, JoinRound, JoinBevel };

    /// Where the pixels go: `data` holds height rows of width premultiplied
    /// ARGB32 words, `stride` bytes apart; nothing outside clip is touched
    /// (inclusive pixel bounds, already within the image). A crisp target
    /// takes each pixel whole or not at all (coverage of half or more),
    /// which keeps a road casing's one-pixel rim solid.
    struct Target {
        unsigned char* data;
        int stride;
        int32_t clipLeft, clipTop, clipRight, clipBottom;
        bool crisp = false;
    };

    FixedStroke();
    ~FixedStroke();
    FixedStroke(const FixedStroke&) = delete;
    FixedStroke& operator=(const FixedStroke&) = delete;

    /// Starts a polyline.
    void Begin() { m_xy.clear(); }
    /// Adds a point in 26.6 fixed-point pixels (pixel (x, y) covers x × 64
    /// to x × 64 + 64); a point equal to the last is left out, since the
    /// stroker needs a direction for every segment. Points must lie within
    /// 2^24 units (2^18 pixels) of the origin.
    void Add(int32_t x, int32_t y) {
        const size_t n = m_xy.size();
        if (n >= 2 && m_xy[n - 2] == x && m_xy[n - 1] == y) return;
        m_xy.push_back(x);
        m_xy.push_back(y);
    }
    /// True when no point was added since Begin.
    bool Empty() const { return m_xy.empty(); }
    /// How many points were added since Begin. FreeType's outlines hold at
    /// most 32767 points, so a caller draws a longer polyline in pieces.
    size_t Count() const { return m_xy.size() / 2; }
    /// Strokes the polyline added since Begin at `width` (26.6 fixed-point
    /// pixels, 1/64 to 2^18 pixels)
    /// and composites premultiplied `colour` over the target with the
    /// coverage. One point is a dot: round and square caps draw it, butt caps
    /// draw nothing. A miter longer than twice the width becomes a bevel.
    void Draw(int32_t width, Cap cap, Join join, uint32_t colour, const Target& target);
    /// A band `width` wide (26.6, as Draw's) along the centre that the following Draw
    /// calls leave clear (0: none; a band as wide as the stroke or wider is
    /// ignored): two strokes either side of a gap, as one outline, so that
    /// each pixel is blended once and the gap's edges are those a stroke of
    /// its width along the same points would have.
    void Hole(int32_t width) { m_hole = width; }

private:
    /// Strokes the points at `width` and adds the outline to the scratch
    /// arrays after what they hold, its contours reversed when `reverse`.
    bool AddOutline(int32_t width, Cap cap, Join join, bool reverse);

    /// FreeType's objects and the stroked outline's arrays.
    struct Library;
    Library* m_ft;
    /// The polyline in 26.6, without repeated points.
    std::vector<int32_t> m_xy;
    int32_t m_hole = 0;
    /// The outline so far: points and contours in the scratch arrays.
    unsigned m_points = 0, m_contours = 0;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
