// What the two renderers share: the partial redraw's bits and margins, the
// offset step, image anchors, and straight cut lines with their cutters of
// segments and rings.
#pragma once

#include <cstdint>

#include "Graphics.h"
#include "PixelBuffer.h"
#include "ZQPlatform.h"
#include "ZQRect.h"
#include "ZQTrunc.h"

#include "CutArithmetic.h"

namespace ZQ_Common {
namespace render {

// ------------------------------------------------------ partial redraw

/// The bits of CZQMapRender::m_cutType: the strips a scroll uncovered.
/// After a scroll exactly one vertical and one horizontal bit are set.
constexpr int kCutRightStrip = 1;   ///< dx < 0: from m_cutX to the right edge
constexpr int kCutLeftStrip = 2;    ///< dx ≥ 0: from the left edge to m_cutX
constexpr int kCutTopStrip = 4;     ///< dy ≥ 0: from the top edge to m_cutY
constexpr int kCutBottomStrip = 8;  ///< dy < 0: from m_cutY to the bottom edge
constexpr int kCutHorizontalStrips = kCutTopStrip | kCutBottomStrip;

/// How far the top-down renderer's fresh drawing reaches past an uncovered
/// strip into the part the scroll copy keeps.
constexpr int kCutMargin = 20;
/// How far past the uncovered strip the map object's scroll copy leaves the
/// fresh drawing alone. Smaller than kCutMargin, so the copy lies over the
/// last pixels of the fresh drawing, where the cut pieces end (their round
/// ends and antialiased rims), and the seam never shows a cut end.
constexpr int kScrollCopyMargin = 10;
static_assert(kScrollCopyMargin < kCutMargin, "the scroll copy must cover the ends of the cut pieces");

// ------------------------------------------------------------- points

/// p plus the renderer's offset, in 64 bits and saturated to int32, so that
/// a saturated pixel plus an offset stays defined.
/// Inline: it runs for every point drawn.
inline tagPOINT Offset(const tagPOINT& p, int32_t offsetX, int32_t offsetY) {
    return tagPOINT{ZQClamp32(static_cast<int64_t>(p.x) + offsetX), ZQClamp32(static_cast<int64_t>(p.y) + offsetY)};
}

// ------------------------------------------------------------- images

/// Which point of an image lies on its anchor.
enum class Anchor { BottomCenter, RightCenter, Center };

/// The destination of an image of source s's size anchored at device point
/// p. w / 2 and h / 2 truncate toward zero, so an even-sized image reaches
/// one pixel further left (up) of the anchor than right (down) of it.
/// Every edge is computed in 64 bits from the anchor and saturated on its
/// own: the result is the true rectangle cut to the int32 range.
CZQRect ImageRect(const tagPOINT& p, const CZQRect& s, Anchor anchor);

/// The caller's source rectangle, or the image's whole rectangle for null.
CZQRect SourceRect(CPixelBuffer* image, const CZQRect* source);

/// The image at device anchor p into ImageRect, no origin. Null source =
/// the whole image; the caller's source is only read.
void DrawImageAt(CGraphics* graphics, const tagPOINT& p, CPixelBuffer* image, const CZQRect* source, Anchor anchor);

/// The image centred on device point p, drawn only inside clip (the whole
/// rectangle for a null clip) and always with the origin at the unclipped
/// corner, so the visible part lands on the pixels the unclipped image
/// would cover. Nothing when clip misses the rectangle.
void DrawImageCenterPinned(CGraphics* graphics, const tagPOINT& p, CPixelBuffer* image, const CZQRect* source,
                           const CZQRect* clip);

// --------------------------------------------------------- cut lines

/// Which coordinate a cut line fixes: x = at (a vertical line) or y = at
/// (a horizontal line).
enum class Axis { X, Y };
/// Which side of a cut line a segment cut keeps: coordinates ≤ at (Low) or
/// ≥ at (High); points on the line are kept either way.
enum class Keep { Low, High };

struct CutLine {
    Axis axis;
    Keep keep;
    int32_t at;
};

/// The crossing of the segment a–b with the line of axis at `at`, measured
/// from b and exact for any int32 ends (the correction truncates toward
/// zero, the sum saturates). a and b must lie on opposite sides.
inline tagPOINT Crossing(const tagPOINT& a, const tagPOINT& b, Axis axis, int32_t at);

/// Cuts a–b at line: beyond(p, q) receives the piece beyond the line,
/// then kept(p, q) the piece on the kept side, each only when there is one;
/// the two share only the crossing. The piece beyond starts at the end that
/// lies beyond; the kept piece starts at the kept end and runs to the
/// crossing, except that a segment entering the kept side y ≥ at from above
/// (a beyond, b kept) keeps the piece from the crossing to b. That order is
/// the one the top-down frames have always been drawn in, and their
/// recorded call streams are compared between builds, so it stays.
template <typename Beyond, typename Kept>
void CutSegment(const tagPOINT& a, const tagPOINT& b, const CutLine& line, Beyond beyond, Kept kept);

/// One Sutherland–Hodgman pass along the line of axis at `at` that keeps
/// both sides: low receives the ring's part with coordinates ≤ at, high the
/// part > at, each in the input's vertex order; a vertex on the line goes
/// to low only. Crossings are measured from the later vertex of their edge.
/// Each output must hold 2 × count points; high may be null when only the
/// low side is wanted.
void SplitRing(const tagPOINT* in, int count, Axis axis, int32_t at, tagPOINT* low, int& lowCount, tagPOINT* high,
               int& highCount);

// ------------------------------------------------------------ inline bodies
// The cutters run for every segment of a scrolled frame.

/// The coordinate of p that a line of this axis fixes.
inline int32_t Along(const tagPOINT& p, Axis axis) { return axis == Axis::X ? p.x : p.y; }

/// Whether p lies on the far side of the line from what a segment cut keeps.
inline bool IsBeyond(const tagPOINT& p, const CutLine& line) {
    const int32_t v = Along(p, line.axis);
    return line.keep == Keep::Low ? v > line.at : v < line.at;
}

inline tagPOINT Crossing(const tagPOINT& a, const tagPOINT& b, Axis axis, int32_t at) {
    if (axis == Axis::X) {
        const int64_t q = cut::MulDiv(static_cast<int64_t>(a.y) - b.y, static_cast<int64_t>(b.x) - at,
                                      static_cast<int64_t>(b.x) - a.x);
        return tagPOINT{at, cut::AddClamp(b.y, q)};
    }
    const int64_t q =
        cut::MulDiv(static_cast<int64_t>(b.y) - at, static_cast<int64_t>(a.x) - b.x, static_cast<int64_t>(b.y) - a.y);
    return tagPOINT{cut::AddClamp(b.x, q), at};
}

template <typename Beyond, typename Kept>
void CutSegment(const tagPOINT& a, const tagPOINT& b, const CutLine& line, Beyond beyond, Kept kept) {
    const bool aBeyond = IsBeyond(a, line);
    const bool bBeyond = IsBeyond(b, line);
    if (aBeyond && bBeyond) {
        beyond(a, b);
    } else if (aBeyond) {
        const tagPOINT j = Crossing(a, b, line.axis, line.at);
        beyond(a, j);
        if (line.axis == Axis::Y && line.keep == Keep::High)
            kept(j, b);
        else
            kept(b, j);
    } else if (bBeyond) {
        const tagPOINT j = Crossing(a, b, line.axis, line.at);
        beyond(b, j);
        kept(a, j);
    } else {
        kept(a, b);
    }
}

}  // namespace render
}  // namespace ZQ_Common
