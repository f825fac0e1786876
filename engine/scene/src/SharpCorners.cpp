#include "SharpCorners.h"

#include <cmath>

namespace zqmap {

using ZQ_Common::CZQPointDouble;

namespace {

const double kPi = 3.14159265358979323846;

struct P {
    double x, y;
};

/// The rectangle `half` pixels either side of segment a–b.
std::vector<P> Band(const P& a, const P& b, double half) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double nx = -dy / len * half, ny = dx / len * half;
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

/// The convex polygon `subject` cut to the convex polygon `clip` (both of
/// one winding), one edge of `clip` at a time.
std::vector<P> Intersect(std::vector<P> subject, const std::vector<P>& clip) {
    // Which side of the clip's edges is inside: the side of its first edge its third point lies on.
    const auto side = [](const P& a, const P& b, const P& p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    const double sign = side(clip[0], clip[1], clip[2]) > 0 ? 1 : -1;
    std::vector<P> out;
    for (size_t e = 0; e < clip.size() && !subject.empty(); ++e) {
        const P& a = clip[e];
        const P& b = clip[(e + 1) % clip.size()];
        out.clear();
        for (size_t i = 0; i < subject.size(); ++i) {
            const P& p = subject[i];
            const P& q = subject[(i + 1) % subject.size()];
            const double sp = sign * side(a, b, p), sq = sign * side(a, b, q);
            if (sp >= 0) out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
            }
        }
        subject.swap(out);
    }
    return subject;
}

}  // namespace

void SharpCorners::Overlaps(const CZQPointDouble* points, size_t count, double width, bool round, double scaleX,
                            double scaleY, std::vector<TileFeature::Path>& out) {
    out.clear();
    const double sx = std::fabs(scaleX), sy = std::fabs(scaleY);
    if (count < 3 || !(sx > 0) || !(sy > 0) || !(width > 0) || !std::isfinite(width)) return;
    // Pixels of the frame, repeated points passed over; nothing is kept
    // unless a corner is sharp (most lines have none).
    const auto at = [&](size_t i) { return P{points[i].x / sx, points[i].y / sy}; };
    // Under 60 degrees between the segments: the miter would be longer
    // than twice the width, the limit.
    const double sharp = 0.5;  // cos 60°
    P prev = at(0), cur = prev;
    size_t i = 1;
    while (i < count && (cur = at(i)).x == prev.x && cur.y == prev.y) ++i;
    for (++i; i < count; ++i) {
        const P next = at(i);
        if (next.x == cur.x && next.y == cur.y) continue;
        const double ax = prev.x - cur.x, ay = prev.y - cur.y, bx = next.x - cur.x, by = next.y - cur.y;
        const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
        if ((ax * bx + ay * by) / (la * lb) > sharp) {
            const std::vector<P> both = Intersect(Band(prev, cur, width / 2), Band(cur, next, width / 2));
            if (both.size() >= 3) {
                TileFeature::Path area;
                area.reserve(both.size());
                for (const P& q : both) area.emplace_back(q.x * sx, q.y * sy);
                out.push_back(std::move(area));
            }
            if (round) {
                // The round corner's half disc beyond the corner lies on both
                // segments' round ends too.
                const double ux = -(ax / la + bx / lb), uy = -(ay / la + by / lb);
                const double ul = std::sqrt(ux * ux + uy * uy);
                if (ul > 0) {
                    // From one side of the corner round the outside to the other.
                    const double ox = ux / ul * width / 2, oy = uy / ul * width / 2;
                    TileFeature::Path disc;
                    const int sides = 16;
                    for (int k = 0; k <= sides; ++k) {
                        const double t = kPi * k / sides, c = std::cos(t), d = std::sin(t);
                        disc.emplace_back((cur.x + oy * c + ox * d) * sx, (cur.y - ox * c + oy * d) * sy);
                    }
                    out.push_back(std::move(disc));
                }
            }
        }
        prev = cur;
        cur = next;
    }
}

}  // namespace zqmap
