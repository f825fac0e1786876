// Cutting a segment to an axis-parallel rectangle.
#pragma once

#include <cstdint>

namespace ZQ_Common {
namespace Draw2DInternal {

/// Liang–Barsky clipping, the one line clipper of the drawing library: the
/// rectangle's own Intersect and the guard band both cut segments with it.
class SegmentClip {
public:
    /// The part of the segment from (x0, y0) to (x0 + dx, y0 + dy) that lies
    /// in the closed rectangle [left, right] × [top, bottom]: false when
    /// there is none; otherwise t0 ≤ t1 are its parameters (0 at the start,
    /// 1 at the end). In doubles, so any int32 input and any difference of
    /// two is exact.
    static bool Parameters(double x0, double y0, double dx, double dy, double left, double top, double right,
                           double bottom, double& t0, double& t1);
    /// Cuts the segment p–q to the closed box [l, r] × [t, b] one side at a
    /// time, the crossings truncated toward zero in 64 bits: for 26.6
    /// coordinates within a few surfaces of the origin, where the products
    /// stay far inside the range. False when nothing of it is left. Inline:
    /// the polylines' inner loops call it per segment.
    static bool Fixed(int64_t& px, int64_t& py, int64_t& qx, int64_t& qy, int64_t l, int64_t t, int64_t r, int64_t b);
};

inline bool SegmentClip::Fixed(int64_t& px, int64_t& py, int64_t& qx, int64_t& qy, int64_t l, int64_t t, int64_t r,
                               int64_t b) {
    // Each side as "coordinate u of axis (x or y) must be ≥ limit" after a
    // sign flip for the upper sides.
    for (int side = 0; side < 4; ++side) {
        const bool alongX = side < 2;
        const int64_t sign = side % 2 == 0 ? 1 : -1;
        const int64_t limit = side == 0 ? l : side == 1 ? -r : side == 2 ? t : -b;
        int64_t& pu = alongX ? px : py;
        int64_t& pv = alongX ? py : px;
        int64_t& qu = alongX ? qx : qy;
        int64_t& qv = alongX ? qy : qx;
        const bool pOut = sign * pu < limit, qOut = sign * qu < limit;
        if (pOut && qOut) return false;
        if (!pOut && !qOut) continue;
        const int64_t at = sign * limit;
        if (pOut) {
            pv = pv + (qv - pv) * (at - pu) / (qu - pu);
            pu = at;
        } else {
            qv = qv + (pv - qv) * (at - qu) / (pu - qu);
            qu = at;
        }
    }
    return true;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
