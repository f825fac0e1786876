// Clipping of drawing geometry to a band around the surface before cairo
// sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZQPlatform.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// A point in surface pixels, in doubles.
struct BandPoint {
    double x;
    double y;
};

/// The rectangle [−margin, width + margin] × [−margin, height + margin]
/// around a surface. cairo's fixed-point rasteriser silently drops or
/// streaks geometry far outside its 24.8 range, so every primitive cuts its
/// geometry to this band (in doubles, where any int32 input and any
/// difference of two is exact) and hands cairo only coordinates that lie
/// within a few surface sizes of the origin. What lies outside the band
/// cannot touch the surface, so the picture is unchanged.
class GuardBand {
public:
    GuardBand(int width, int height, double margin);

    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Right() const { return m_right; }
    double Bottom() const { return m_bottom; }

    /// A line width as drawn on a width × height surface: at least 1, and at
    /// most a few surface diagonals. Wider lines look the same as the limit
    /// (they cover the whole surface near the line) and would push the
    /// geometry out of cairo's range.
    static double ClampWidth(double w, int width, int height);

    /// Cuts the segment a–b to the band grown by extra on every side.
    /// Returns false when nothing is left; otherwise t0 ≤ t1 are the
    /// parameters (0 at a, 1 at b) of the part inside, and a and b are moved
    /// to those points.
    bool ClipSegment(BandPoint& a, BandPoint& b, double extra, double& t0, double& t1) const;

    /// Sutherland–Hodgman clipping of a closed ring to the band. The result
    /// encloses every point of the band with the same winding number as the
    /// input, so even-odd and non-zero fills are unchanged inside it. out
    /// and scratch are reused between calls to avoid allocations.
    void ClipRing(const BandPoint* ring, size_t count, std::vector<BandPoint>& out,
                  std::vector<BandPoint>& scratch) const;

    /// True when the point lies inside the band grown by extra.
    bool Contains(const BandPoint& p, double extra) const {
        return p.x >= m_left - extra && p.x <= m_right + extra && p.y >= m_top - extra && p.y <= m_bottom + extra;
    }

private:
    double m_left;
    double m_top;
    double m_right;
    double m_bottom;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
