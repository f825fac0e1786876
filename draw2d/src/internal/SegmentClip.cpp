#include "SegmentClip.h"

namespace ZQ_Common {
namespace Draw2DInternal {

bool SegmentClip::Parameters(double x0, double y0, double dx, double dy, double left, double top, double right,
                             double bottom, double& t0, double& t1) {
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    t0 = 0.0;
    t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
    }
    return true;
}

bool SegmentClip::Fixed(int64_t& px, int64_t& py, int64_t& qx, int64_t& qy, int64_t l, int64_t t, int64_t r,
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
