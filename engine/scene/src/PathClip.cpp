#include "PathClip.h"

#include <algorithm>

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRectDouble;

namespace {

// The parameter interval [t0, t1] of segment a-b inside the rectangle; false
// when it misses (Liang-Barsky).
bool Inside(const CZQPointDouble& a, const CZQPointDouble& b, const CZQRectDouble& r, double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - r.minX, r.maxX - a.x, a.y - r.minY, r.maxY - a.y};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0) return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

}  // namespace

void PathClip::Runs(const CZQPointDouble* points, size_t count, const CZQRectDouble& r, TileFeature::Path& run,
                    const Emit& emit) {
    run.clear();
    for (size_t k = 1; k < count; ++k) {
        const CZQPointDouble& a = points[k - 1];
        const CZQPointDouble& b = points[k];
        double t0, t1;
        if (!Inside(a, b, r, t0, t1)) {
            if (run.size() >= 2) emit(run.data(), run.size());
            run.clear();
            continue;
        }
        const CZQPointDouble p0(a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0);
        const CZQPointDouble p1(a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1);
        if (run.empty() || t0 > 0) {
            if (run.size() >= 2) emit(run.data(), run.size());
            run.assign(1, p0);
        }
        run.push_back(p1);
        if (t1 < 1) {
            emit(run.data(), run.size());
            run.clear();
        }
    }
    if (run.size() >= 2) emit(run.data(), run.size());
}

}  // namespace zqmap
