#include "PathOffset.h"

#include <cmath>
#include <vector>

namespace zqmap {

using ZQ_Common::CZQPointDouble;

void PathOffset::Apply(const TileFeature::Path& in, double pixels, double scaleX, double scaleY,
                       TileFeature::Path& out) {
    out.clear();
    const double sx = std::fabs(scaleX), sy = std::fabs(scaleY);
    if (in.size() < 2 || !(sx > 0) || !(sy > 0) || pixels == 0 || !std::isfinite(pixels)) {
        out.assign(in.begin(), in.end());
        return;
    }
    // Pixels of the frame, y pointing down (south), repeated points left out.
    std::vector<double> xs, ys;
    xs.reserve(in.size());
    ys.reserve(in.size());
    for (const CZQPointDouble& p : in) {
        const double x = p.x / sx, y = -p.y / sy;
        if (!xs.empty() && x == xs.back() && y == ys.back()) continue;
        xs.push_back(x);
        ys.push_back(y);
    }
    const size_t n = xs.size();
    if (n < 2) {
        out.assign(in.begin(), in.end());
        return;
    }
    // The unit normal of segment i (to the right of its direction on a
    // screen whose y axis points down).
    auto normal = [&](size_t i, double& nx, double& ny) {
        const double dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
        const double len = std::sqrt(dx * dx + dy * dy);
        nx = -dy / len;
        ny = dx / len;
    };
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        double nx, ny;
        if (i == 0) {
            normal(0, nx, ny);
        } else if (i == n - 1) {
            normal(n - 2, nx, ny);
        } else {
            double ax, ay, bx, by;
            normal(i - 1, ax, ay);
            normal(i, bx, by);
            const double mx = ax + bx, my = ay + by;
            const double ml = std::sqrt(mx * mx + my * my);
            if (ml < 1e-9) {
                // A full turn back: the point moves along the first segment's normal.
                nx = ax;
                ny = ay;
            } else {
                // The miter: along the bisector, 1 / cos(half the turn) long, at most 2.
                const double ux = mx / ml, uy = my / ml;
                const double length = std::fmin(2.0, 1.0 / std::fmax(0.5, ux * bx + uy * by));
                nx = ux * length;
                ny = uy * length;
            }
        }
        out.push_back(CZQPointDouble((xs[i] + nx * pixels) * sx, -(ys[i] + ny * pixels) * sy));
    }
}

}  // namespace zqmap
