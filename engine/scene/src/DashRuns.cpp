#include "DashRuns.h"

#include <algorithm>
#include <cmath>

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

// Emits the runs of a polyline that lie inside the rectangle.
void Clipped(const CZQPointDouble* points, size_t count, const CZQRectDouble& r, TileFeature::Path& run,
             const DashRuns::Emit& emit) {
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

}  // namespace

void DashRuns::Cut(const TileFeature::Path& path, const std::vector<double>& pattern, double scaleX, double scaleY,
                   const CZQRectDouble* clip, TileFeature::Path& scratch, const Emit& emit) {
    if (path.size() < 2) return;
    if (clip) {
        TileFeature::Path run;
        Cut(path, pattern, scaleX, scaleY, nullptr, scratch,
            [&](const CZQPointDouble* points, size_t count) { Clipped(points, count, *clip, run, emit); });
        return;
    }
    double total = 0;
    bool usable = !pattern.empty() && pattern.size() % 2 == 0 && std::fabs(scaleX) > 0 && std::fabs(scaleY) > 0;
    for (double d : pattern) {
        usable = usable && d >= 0 && d < 1e9;
        total += d;
    }
    double length = 0;
    for (size_t k = 1; usable && k < path.size(); ++k)
        length += std::hypot((path[k].x - path[k - 1].x) / scaleX, (path[k].y - path[k - 1].y) / scaleY);
    if (!usable || !(total > 0) || !(length < 1e6 * total)) {
        emit(path.data(), path.size());
        return;
    }
    size_t entry = 0;
    double left = pattern[0];  // pixels until the current entry ends
    bool on = true;
    scratch.clear();
    scratch.push_back(path[0]);
    for (size_t k = 1; k < path.size(); ++k) {
        const CZQPointDouble& a = path[k - 1];
        const CZQPointDouble& b = path[k];
        const double seg = std::hypot((b.x - a.x) / scaleX, (b.y - a.y) / scaleY);
        double at = 0;  // pixels of this segment already passed
        // Entry ends within the segment switch between dash and gap there.
        while (seg - at >= left) {
            at += left;
            const double t = seg > 0 ? at / seg : 0.0;
            const CZQPointDouble q(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
            if (on) {
                scratch.push_back(q);
                emit(scratch.data(), scratch.size());
            }
            scratch.clear();
            scratch.push_back(q);
            on = !on;
            entry = (entry + 1) % pattern.size();
            left = pattern[entry];
        }
        left -= seg - at;
        if (on && at < seg) scratch.push_back(b);
    }
    if (on && scratch.size() >= 2) emit(scratch.data(), scratch.size());
}

}  // namespace zqmap
