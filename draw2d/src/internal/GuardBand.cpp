#include "GuardBand.h"

#include <algorithm>
#include <cmath>

#include "SegmentClip.h"

namespace ZQ_Common {
namespace Draw2DInternal {

GuardBand::GuardBand(int width, int height, double margin)
    : m_left(-margin), m_top(-margin), m_right(width + margin), m_bottom(height + margin) {}

// On a 300 × 400 surface the diagonal is 500, so the limit is 4 · 500 + 16 = 2016. The limit is at
// least 16, so it cannot fall below the minimum of 1.
double GuardBand::ClampWidth(double w, int width, int height) {
    const double limit =
        4.0 * std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height) + 16.0;
    return std::min(std::max(w, 1.0), limit);
}

bool GuardBand::ClipSegment(BandPoint& a, BandPoint& b, double extra, double& t0, double& t1) const {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (!SegmentClip::Parameters(a.x, a.y, dx, dy, m_left - extra, m_top - extra, m_right + extra, m_bottom + extra, t0,
                                 t1))
        return false;
    const BandPoint from = a;
    if (t0 > 0.0) a = BandPoint{from.x + t0 * dx, from.y + t0 * dy};
    if (t1 < 1.0) b = BandPoint{from.x + t1 * dx, from.y + t1 * dy};
    return true;
}

namespace {

/// One Sutherland–Hodgman pass against the half-plane side(p) ≥ 0, where
/// side is linear along every edge.
template <typename Side>
void ClipPass(const std::vector<BandPoint>& in, std::vector<BandPoint>& out, Side side) {
    out.clear();
    const size_t n = in.size();
    if (n == 0) return;
    // Starting from the last vertex makes the closing edge the first one tested, so the ring needs
    // no repeated point.
    BandPoint prev = in[n - 1];
    double sp = side(prev);
    for (size_t i = 0; i < n; ++i) {
        const BandPoint cur = in[i];
        const double sc = side(cur);
        if ((sc >= 0.0) != (sp >= 0.0)) {
            // The ends lie on different sides, so sp - sc is not zero. With sp = -2 and sc = 6, t
            // is 0.25.
            const double t = sp / (sp - sc);
            out.push_back(BandPoint{prev.x + t * (cur.x - prev.x), prev.y + t * (cur.y - prev.y)});
        }
        if (sc >= 0.0) out.push_back(cur);
        prev = cur;
        sp = sc;
    }
}

}  // namespace

void GuardBand::ClipRing(const BandPoint* ring, size_t count, std::vector<BandPoint>& out,
                         std::vector<BandPoint>& scratch) const {
    // ring must not point into out, which is overwritten here.
    out.assign(ring, ring + count);
    bool inside = true;
    for (size_t i = 0; i < count && inside; ++i) inside = Contains(ring[i], 0.0);
    if (inside) return;
    const double l = m_left, t = m_top, r = m_right, b = m_bottom;
    // An even number of passes leaves the result in out; scratch ends up holding the third pass.
    ClipPass(out, scratch, [l](const BandPoint& p) { return p.x - l; });
    ClipPass(scratch, out, [r](const BandPoint& p) { return r - p.x; });
    ClipPass(out, scratch, [t](const BandPoint& p) { return p.y - t; });
    ClipPass(scratch, out, [b](const BandPoint& p) { return b - p.y; });
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
