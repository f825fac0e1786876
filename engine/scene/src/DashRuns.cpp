#include "DashRuns.h"

#include "PathClip.h"

#include <cmath>

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRectDouble;

void DashRuns::Cut(const TileFeature::Path& path, const std::vector<double>& pattern, double scaleX, double scaleY,
                   const CZQRectDouble* clip, TileFeature::Path& scratch, const Emit& emit, double step, double start) {
    if (path.size() < 2) return;
    if (clip) {
        TileFeature::Path run;
        Cut(
            path, pattern, scaleX, scaleY, nullptr, scratch,
            [&](const CZQPointDouble* points, size_t count) { PathClip::Runs(points, count, *clip, run, emit); }, step,
            start);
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
    // The distance along the path at the last point, exact and as counted.
    double exact = start > 0 && start < 1e6 * total ? start : 0.0;
    double counted = step > 0 ? std::floor(exact / step) * step : exact;
    // The pattern's place at the first point.
    size_t entry = 0;
    double left = pattern[0] - std::fmod(counted, total);  // pixels until the current entry ends
    while (left <= 0 && !(counted == 0)) {
        entry = (entry + 1) % pattern.size();
        left += pattern[entry];
    }
    bool on = entry % 2 == 0;
    scratch.clear();
    scratch.push_back(path[0]);
    for (size_t k = 1; k < path.size(); ++k) {
        const CZQPointDouble& a = path[k - 1];
        const CZQPointDouble& b = path[k];
        exact += std::hypot((b.x - a.x) / scaleX, (b.y - a.y) / scaleY);
        // With a step the pattern runs over the segment from one counted
        // distance to the next, evenly.
        const double next = step > 0 ? std::floor(exact / step) * step : exact;
        const double seg = next - counted;
        counted = next;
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
        if (on && (at < seg || !(seg > 0))) scratch.push_back(b);
    }
    if (on && scratch.size() >= 2) emit(scratch.data(), scratch.size());
}

}  // namespace zqmap
