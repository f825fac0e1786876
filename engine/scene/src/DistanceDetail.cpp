#include "DistanceDetail.h"

#include <algorithm>
#include <cmath>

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
    (void)w;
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
    return ZoomAtFlatRow(NearestFlatRow(box));
}

bool DistanceDetail::InFootprint(const CZQRectDouble& box) const {
    if (!m_active || !m_haveQuad) return true;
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
    if (!m_active || path.size() < 3) return path;
    // One picture pixel at the feature's nearest point, in flat pixels, and
    // so in geographic units; a vertex within that of the last kept one on
    // both axes lies within about a pixel of it on the picture.
    const double m = Magnification(NearestFlatRow(box));
    // Wholly this side of the cut row and magnified everywhere (a flat
    // pixel spans more than a picture pixel): vertices that close are rare,
    // and testing every one would cost more than it saves.
    const bool reachesBeyond = FarthestFlatRow(box) < m_beyondFlatY;
    if (!reachesBeyond && m >= 1.0) return path;
    // Where the picture magnifies, only the runs beyond the cut row thin.
    const bool thin = m < 1.0;
    const double flat = 1.0 / std::max(m, 1e-9);
    const double tx = flat * m_unitX * 0.7, ty = flat * m_unitY * 0.7;
    // The flat row along the path, as a geographic half-plane: a·x + b·y < T.
    const double limit = m_beyondFlatY - m_fy[2];
    auto beyond = [&](const CZQPointDouble& p) { return reachesBeyond && m_fy[0] * p.x + m_fy[1] * p.y < limit; };
    size_t kept = 1;
    scratch.clear();
    scratch.push_back(path.front());
    bool before = beyond(path.front());
    bool here = beyond(path[1]);
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        const bool after = beyond(path[i + 1]);
        const bool inside = here && before && after;
        before = here;
        here = after;
        if (inside) continue;
        if (thin) {
            const CZQPointDouble& last = scratch.back();
            if (std::fabs(path[i].x - last.x) < tx && std::fabs(path[i].y - last.y) < ty) continue;
        }
        scratch.push_back(path[i]);
        ++kept;
    }
    scratch.push_back(path.back());
    if (kept + 1 == path.size()) return path;
    return scratch;
}

}  // namespace zqmap
