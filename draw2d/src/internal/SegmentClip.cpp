/*
 * Narrows the range [t0, t1] against the four edges in turn and gives up once it would be empty.
 */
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
            // A segment parallel to this edge never crosses it, so only its side matters.
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        // Negative p means entering: x0 = -10, dx = 40, left = 0 gives t0 = 0.25.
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

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
