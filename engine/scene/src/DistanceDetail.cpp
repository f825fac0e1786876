#include "DistanceDetail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZQTrunc.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRectDouble;

void DistanceDetail::Update(ZQ_Common::CZQMapView* view, bool perspective, double zoom) {
    m_zoom = zoom;
    m_anchorInv = 1.0;
    m_farthestZoom = zoom;
    m_active = false;
    m_haveQuad = false;
    m_beyondFlatY = -1e300;
    m_fixed = false;
    m_fixedQuad = false;
    m_lastBoxSet = false;
    m_zoomKeys.clear();
    if (!perspective || !std::isfinite(zoom)) return;
    const double w = view->Width(), h = view->Height();
    const double w2 = static_cast<double>(view->Width() >> 1);
    m_height = h;
    // 1 / m at two picture rows below the horizon, from the exact inverse:
    // along a row the flat x advances 1 / m per picture pixel.
    const double horizon = view->Horizon3D();
    if (!std::isfinite(horizon)) return;
    const double rowNear = h - 1, rowFar = std::max(std::floor(horizon) + 2.0, std::min<double>(kTopCutRow, h - 2));
    if (!(rowFar < rowNear)) return;
    CZQPointDouble n0, n1, f0, f1;
    if (!view->View3DTo2D(CZQPointDouble(w2, rowNear), n0) || !view->View3DTo2D(CZQPointDouble(w2 + 64, rowNear), n1) ||
        !view->View3DTo2D(CZQPointDouble(w2, rowFar), f0) || !view->View3DTo2D(CZQPointDouble(w2 + 64, rowFar), f1))
        return;
    const double invNear = (n1.x - n0.x) / 64, invFar = (f1.x - f0.x) / 64;
    const double dNear = h - n0.y, dFar = h - f0.y;
    if (!(dFar > dNear) || !(invNear > 0) || !(invFar > 0)) return;
    m_alpha = (invFar - invNear) / (dFar - dNear);
    m_beta = invNear - m_alpha * dNear;
    // The frame's zoom is that of the ground at the anchor (FrameZoom):
    // local zooms are taken relative to its magnification.
    const double anchorInv = m_alpha * (h - view->CenterOnScreen().y) + m_beta;
    m_anchorInv = anchorInv > 0 && std::isfinite(anchorInv) ? anchorInv : 1.0;
    // The flat transform's y row, from three converted points far apart (the
    // truncation to whole pixels then costs a thousandth of a pixel).
    const CZQPointDouble c = view->VpToGp(CZQPointDouble(w2, h / 2));
    const double sx = std::fabs(view->ScaleX()), sy = std::fabs(view->ScaleY());
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(c.x) || !std::isfinite(c.y)) return;
    const double reach = 4096;
    const tagPOINT p0 = view->GpToVp(c);
    const tagPOINT px = view->GpToVp(CZQPointDouble(c.x + reach * sx, c.y));
    const tagPOINT py = view->GpToVp(CZQPointDouble(c.x, c.y + reach * sy));
    m_fy[0] = (static_cast<double>(px.y) - p0.y) / (reach * sx);
    m_fy[1] = (static_cast<double>(py.y) - p0.y) / (reach * sy);
    m_fy[2] = p0.y - m_fy[0] * c.x - m_fy[1] * c.y;
    m_unitX = sx;
    m_unitY = sy;
    m_active = true;
    m_farthestZoom = ZoomAtFlatRow(f0.y);
    // The footprint from the top cut row down, grown by the margin at the
    // far edge's scale (the coarsest there is).
    m_haveQuad = view->GetViewFootprint3D(m_quad, kTopCutRow);
    const double far = 1.0 / std::max(Magnification(f0.y), 1e-9);
    m_marginX = kMargin * sx * std::max(far, 1.0);
    m_marginY = kMargin * sy * std::max(far, 1.0);
    m_beyondFlatY = f0.y - kMargin * far;
    if (m_haveQuad) {
        double qx0 = m_quad[0].x, qx1 = qx0, qy0 = m_quad[0].y, qy1 = qy0, area = 0;
        for (int i = 0; i < 4; ++i) {
            const CZQPointDouble& a = m_quad[i];
            const CZQPointDouble& b = m_quad[(i + 1) % 4];
            qx0 = std::min(qx0, a.x);
            qx1 = std::max(qx1, a.x);
            qy0 = std::min(qy0, a.y);
            qy1 = std::max(qy1, a.y);
            area += a.x * b.y - b.x * a.y;
        }
        m_quadBox = CZQRectDouble(qx0 - m_marginX, qy0 - m_marginY, qx1 + m_marginX, qy1 + m_marginY);
        const double sign = area >= 0 ? 1.0 : -1.0;
        m_quadSign = area >= 0 ? 1 : -1;
        for (int i = 0; i < 4; ++i) {
            const CZQPointDouble& a = m_quad[i];
            const CZQPointDouble& b = m_quad[(i + 1) % 4];
            m_nx[i] = sign * (b.y - a.y);
            m_ny[i] = -sign * (b.x - a.x);
            // The margin along the unit normal, times the normal's length:
            // compared with the unnormalised projection below.
            m_reach[i] = std::fabs(m_nx[i]) * m_marginX + std::fabs(m_ny[i]) * m_marginY;
        }
    }
    UpdateFixed(c);
    (void)w;
}

namespace {

// A converted coordinate's distance from the centre beyond which RowKey
// gives up: the products stay below 2^62.
const int64_t kKeyReach = int64_t{1} << 31;

}  // namespace

void DistanceDetail::UpdateFixed(const CZQPointDouble& centre) {
    // Units of 2^-shift degrees, at most 1/256 of a flat pixel.
    int e = 0;
    std::frexp(std::min(m_unitX, m_unitY), &e);  // the unit is at least 2^(e - 1) degrees
    const int shift = 9 - e;
    // The row's coefficients per unit, the larger of them in [2^30, 2^31).
    const double perUnit = std::ldexp(std::max(std::fabs(m_fy[0]), std::fabs(m_fy[1])), -shift);
    int eb = 0;
    std::frexp(perUnit, &eb);
    const int rowShift = 31 - eb;
    // Where the picture's magnification is 1: 1 / m falls with the flat row.
    if (shift < 0 || shift > 60 || !(perUnit > 0) || !std::isfinite(perUnit) || rowShift < 0 || rowShift > 60 ||
        !(m_alpha > 0))
        return;
    const double row0 = m_fy[0] * centre.x + m_fy[1] * centre.y + m_fy[2];
    const double unityRow = m_height - (1.0 - m_beta) / m_alpha;
    if (!std::isfinite(row0) || !std::isfinite(unityRow)) return;
    m_shift = shift;
    m_rowShift = rowShift;
    m_ox = ZQ_Common::ZQTruncScaled(centre.x, shift);
    m_oy = ZQ_Common::ZQTruncScaled(centre.y, shift);
    m_c0 = ZQ_Common::ZQTruncScaled(m_fy[0], rowShift - shift);
    m_c1 = ZQ_Common::ZQTruncScaled(m_fy[1], rowShift - shift);
    m_beyondKey = ZQ_Common::ZQTruncScaled(m_beyondFlatY - row0, rowShift);
    m_unityKey = ZQ_Common::ZQTruncScaled(unityRow - row0, rowShift);
    m_fixed = true;
    // The zoom steps as row keys, down to two levels past the farthest row
    // (boxes reach beyond it by the footprint's margin).
    const int steps = std::min(16 * 32, ZQ_Common::ZQTrunc(std::ceil((m_zoom - m_farthestZoom) * 16.0)) + 32);
    for (int k = 0; k <= steps; ++k) {
        const double ratio = std::exp2(k == 0 ? 1e-3 : k / 16.0);
        const double row = m_height - (m_anchorInv * ratio - m_beta) / m_alpha;
        if (!std::isfinite(row)) break;
        m_zoomKeys.push_back(ZQ_Common::ZQTruncScaled(row - row0, rowShift));
    }
    // The footprint in units.
    if (!m_haveQuad) return;
    int64_t qbox[4];
    if (!BoxUnits(m_quadBox, qbox)) return;
    const int64_t mx = ZQ_Common::ZQTruncScaled(m_marginX, shift) + 1;
    const int64_t my = ZQ_Common::ZQTruncScaled(m_marginY, shift) + 1;
    for (int i = 0; i < 4; ++i) {
        int64_t corner[4];
        if (!BoxUnits(CZQRectDouble(m_quad[i].x, m_quad[i].y, m_quad[i].x, m_quad[i].y), corner)) return;
        m_qx[i] = corner[0];
        m_qy[i] = corner[1];
    }
    // Normals below 2^28 units and corner offsets below 2^32 keep the
    // products below 2^60. A side's normal rounded to units turns it by a
    // few millionths; the reach takes a few pixels more for that.
    const int64_t limit = int64_t{1} << 28, slack = int64_t{1} << 10;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        m_qnx[i] = m_quadSign * (m_qy[j] - m_qy[i]);
        m_qny[i] = -m_quadSign * (m_qx[j] - m_qx[i]);
        if (m_qnx[i] <= -limit || m_qnx[i] >= limit || m_qny[i] <= -limit || m_qny[i] >= limit) return;
        m_qReach[i] =
            (m_qnx[i] < 0 ? -m_qnx[i] : m_qnx[i]) * (mx + slack) + (m_qny[i] < 0 ? -m_qny[i] : m_qny[i]) * (my + slack);
    }
    for (int i = 0; i < 4; ++i) m_qBox[i] = qbox[i];
    m_fixedQuad = true;
}

bool DistanceDetail::BoxUnits(const CZQRectDouble& box, int64_t out[4]) const {
    out[0] = ZQ_Common::ZQTruncScaled(box.minX, m_shift) - m_ox;
    out[1] = ZQ_Common::ZQTruncScaled(box.minY, m_shift) - m_oy;
    out[2] = ZQ_Common::ZQTruncScaled(box.maxX, m_shift) - m_ox;
    out[3] = ZQ_Common::ZQTruncScaled(box.maxY, m_shift) - m_oy;
    for (int i = 0; i < 4; ++i)
        if (out[i] <= -kKeyReach || out[i] >= kKeyReach) return false;
    return true;
}

bool DistanceDetail::BoxKeys(const CZQRectDouble& box, int64_t& nearKey, int64_t& farKey) const {
    // A feature's box is asked for by its local zoom and then by every one
    // of its parts' simplification: the last box's keys are kept, the box
    // compared by its bits.
    uint64_t bits[4];
    std::memcpy(&bits[0], &box.minX, sizeof bits[0]);
    std::memcpy(&bits[1], &box.minY, sizeof bits[1]);
    std::memcpy(&bits[2], &box.maxX, sizeof bits[2]);
    std::memcpy(&bits[3], &box.maxY, sizeof bits[3]);
    if (!(m_lastBoxSet && bits[0] == m_lastBox[0] && bits[1] == m_lastBox[1] && bits[2] == m_lastBox[2] &&
          bits[3] == m_lastBox[3])) {
        m_lastReached =
            RowKey(CZQPointDouble(m_c0 > 0 ? box.maxX : box.minX, m_c1 > 0 ? box.maxY : box.minY), m_lastNear) &&
            RowKey(CZQPointDouble(m_c0 > 0 ? box.minX : box.maxX, m_c1 > 0 ? box.minY : box.maxY), m_lastFar);
        for (int i = 0; i < 4; ++i) m_lastBox[i] = bits[i];
        m_lastBoxSet = true;
    }
    nearKey = m_lastNear;
    farKey = m_lastFar;
    return m_lastReached;
}

bool DistanceDetail::RowKey(const CZQPointDouble& p, int64_t& key) const {
    const int64_t dx = ZQ_Common::ZQTruncScaled(p.x, m_shift) - m_ox;
    const int64_t dy = ZQ_Common::ZQTruncScaled(p.y, m_shift) - m_oy;
    if (dx <= -kKeyReach || dx >= kKeyReach || dy <= -kKeyReach || dy >= kKeyReach) return false;
    key = m_c0 * dx + m_c1 * dy;
    return true;
}

double DistanceDetail::Magnification(double y) const {
    if (!m_active) return 1.0;
    const double inv = m_alpha * (m_height - y) + m_beta;
    return inv > 0 ? 1.0 / inv : 1e9;
}

double DistanceDetail::ZoomAtFlatRow(double y) const {
    if (!m_active) return m_zoom;
    const double inv = (m_alpha * (m_height - y) + m_beta) / m_anchorInv;
    // Rows nearer than the anchor magnify more: the frame's zoom. (Also for
    // rows below the flat screen, and for NaN, which fails the test; and
    // within a thousandth of a level of the anchor's scale, as everywhere at
    // a tilt whose cosine is all but 0.)
    if (!(inv > 1.0) || !(std::log2(inv) > 1e-3)) return m_zoom;
    // In sixteenths of a level, rounded away from the frame's zoom, so that
    // features at nearly one depth share one evaluation of their paint.
    return m_zoom - std::ceil(std::log2(inv) * 16.0) / 16.0;
}

double DistanceDetail::NearestFlatRow(const CZQRectDouble& box) const {
    const double x = m_fy[0] > 0 ? box.maxX : box.minX;
    const double y = m_fy[1] > 0 ? box.maxY : box.minY;
    return m_fy[0] * x + m_fy[1] * y + m_fy[2];
}

double DistanceDetail::FarthestFlatRow(const CZQRectDouble& box) const {
    const double x = m_fy[0] > 0 ? box.minX : box.maxX;
    const double y = m_fy[1] > 0 ? box.minY : box.maxY;
    return m_fy[0] * x + m_fy[1] * y + m_fy[2];
}

double DistanceDetail::ZoomOf(const CZQRectDouble& box) const {
    if (!m_active) return m_zoom;
    int64_t key, unused;
    if (m_fixed && m_zoomKeys.size() > 1 && BoxKeys(box, key, unused) && key >= m_zoomKeys.back()) {
        if (key >= m_zoomKeys[0]) return m_zoom;
        // The first step whose row the box's nearest point reaches.
        size_t lo = 1, hi = m_zoomKeys.size() - 1;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (key >= m_zoomKeys[mid])
                hi = mid;
            else
                lo = mid + 1;
        }
        return m_zoom - static_cast<double>(lo) / 16.0;
    }
    return ZoomAtFlatRow(NearestFlatRow(box));
}

bool DistanceDetail::InFootprint(const CZQRectDouble& box) const {
    if (!m_active || !m_haveQuad) return true;
    int64_t b[4];
    if (m_fixedQuad && BoxUnits(box, b)) {
        // The test below in the units of RowKey (rounded so that it lets
        // through a little more, never less).
        if (b[2] < m_qBox[0] || b[0] > m_qBox[2] || b[3] < m_qBox[1] || b[1] > m_qBox[3]) return false;
        for (int i = 0; i < 4; ++i) {
            const int64_t x = m_qnx[i] > 0 ? b[0] : b[2];
            const int64_t y = m_qny[i] > 0 ? b[1] : b[3];
            if ((x - m_qx[i]) * m_qnx[i] + (y - m_qy[i]) * m_qny[i] > m_qReach[i]) return false;
        }
        return true;
    }
    // Separating axes: the box is out when it lies beyond the footprint's
    // grown bounding box, or wholly beyond one side (by more than the
    // margin): its corner nearest that side, along the side's normal, is.
    if (box.maxX < m_quadBox.minX || box.minX > m_quadBox.maxX || box.maxY < m_quadBox.minY ||
        box.minY > m_quadBox.maxY)
        return false;
    for (int i = 0; i < 4; ++i) {
        const double x = m_nx[i] > 0 ? box.minX : box.maxX;
        const double y = m_ny[i] > 0 ? box.minY : box.maxY;
        if ((x - m_quad[i].x) * m_nx[i] + (y - m_quad[i].y) * m_ny[i] > m_reach[i]) return false;
    }
    return true;
}

const std::vector<CZQPointDouble>& DistanceDetail::Simplify(const std::vector<CZQPointDouble>& path,
                                                            const CZQRectDouble& box,
                                                            std::vector<CZQPointDouble>& scratch) const {
    if (!m_active || !m_fixed || path.size() < 3) return path;
    // The rows of the box's nearest and farthest corners, as keys.
    int64_t nearKey, farKey;
    if (!BoxKeys(box, nearKey, farKey)) return path;
    // Wholly this side of the cut row and magnified everywhere (a flat
    // pixel spans more than a picture pixel): vertices that close are rare,
    // and testing every one would cost more than it saves.
    const bool reachesBeyond = farKey < m_beyondKey;
    // Where the picture magnifies, only the runs beyond the cut row thin.
    const bool thin = nearKey < m_unityKey;
    if (!reachesBeyond && !thin) return path;
    // One picture pixel at the feature's nearest point, in flat pixels, and
    // so in units; a vertex within that of the last kept one on both axes
    // lies within about a pixel of it on the picture. (Doubles once per
    // feature.)
    int64_t tx = 0, ty = 0;
    if (thin) {
        // 1 / m is the linear form itself: no division.
        const double flat = std::min(m_alpha * (m_height - NearestFlatRow(box)) + m_beta, 1e9);
        tx = ZQ_Common::ZQTruncScaled(flat * m_unitX * 0.7, m_shift);
        ty = ZQ_Common::ZQTruncScaled(flat * m_unitY * 0.7, m_shift);
    }
    // Each vertex converted once: its units, whether the form reaches it,
    // and whether it lies beyond the cut row (a half-plane on the ground).
    struct Vertex {
        int64_t x, y;
        bool reached, beyond;
    };
    const auto convert = [&](const CZQPointDouble& p) {
        Vertex v{ZQ_Common::ZQTruncScaled(p.x, m_shift) - m_ox, ZQ_Common::ZQTruncScaled(p.y, m_shift) - m_oy, false,
                 false};
        // (Both bounds in one unsigned comparison each.)
        v.reached = static_cast<uint64_t>(v.x + kKeyReach - 1) < static_cast<uint64_t>(2 * kKeyReach - 1) &&
                    static_cast<uint64_t>(v.y + kKeyReach - 1) < static_cast<uint64_t>(2 * kKeyReach - 1);
        v.beyond = reachesBeyond && v.reached && m_c0 * v.x + m_c1 * v.y < m_beyondKey;
        return v;
    };
    size_t kept = 1;
    scratch.clear();
    scratch.push_back(path.front());
    Vertex last = convert(path.front());
    bool before = last.beyond;
    Vertex here = convert(path[1]);
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        const Vertex after = convert(path[i + 1]);
        const bool inside = here.beyond && before && after.beyond;
        const Vertex v = here;
        before = here.beyond;
        here = after;
        if (inside) continue;
        if (thin && v.reached && last.reached) {
            const int64_t dx = v.x - last.x, dy = v.y - last.y;
            if (dx < tx && -dx < tx && dy < ty && -dy < ty) continue;
        }
        scratch.push_back(path[i]);
        last = v;
        ++kept;
    }
    scratch.push_back(path.back());
    if (kept + 1 == path.size()) return path;
    return scratch;
}

}  // namespace zqmap
