#include "DistanceDetail.h"

#include <algorithm>
#include <cmath>

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRectDouble;

void DistanceDetail::Update(ZQ_Common::CZQMapView* view, bool perspective, double zoom) {
    m_zoom = zoom;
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
    (void)w;
}

double DistanceDetail::Magnification(double y) const {
    if (!m_active) return 1.0;
    const double inv = m_alpha * (m_height - y) + m_beta;
    return inv > 0 ? 1.0 / inv : 1e9;
}

double DistanceDetail::ZoomAtFlatRow(double y) const {
    if (!m_active) return m_zoom;
    const double inv = m_alpha * (m_height - y) + m_beta;
    // Near rows magnify: the frame's zoom. (Also for rows below the flat
    // screen, and for NaN, which fails the test.)
    if (!(inv > 1.0)) return m_zoom;
    // In sixteenths of a level, rounded away from the frame's zoom, so that
    // features at nearly one depth share one evaluation of their paint.
    return m_zoom - std::ceil(std::log2(inv) * 16.0) / 16.0;
}

double DistanceDetail::NearestFlatRow(const CZQRectDouble& box) const {
    const double x = m_fy[0] > 0 ? box.maxX : box.minX;
    const double y = m_fy[1] > 0 ? box.maxY : box.minY;
    return m_fy[0] * x + m_fy[1] * y + m_fy[2];
}

double DistanceDetail::ZoomOf(const CZQRectDouble& box) const {
    if (!m_active) return m_zoom;
    return ZoomAtFlatRow(NearestFlatRow(box));
}

bool DistanceDetail::InFootprint(const CZQRectDouble& box) const {
    if (!m_active || !m_haveQuad) return true;
    // Separating axes: the box is out when all its corners lie beyond one
    // side of the quadrilateral (by more than the margin), or beyond the
    // quadrilateral's own bounding box.
    double qx0 = m_quad[0].x, qx1 = qx0, qy0 = m_quad[0].y, qy1 = qy0;
    for (const CZQPointDouble& q : m_quad) {
        qx0 = std::min(qx0, q.x);
        qx1 = std::max(qx1, q.x);
        qy0 = std::min(qy0, q.y);
        qy1 = std::max(qy1, q.y);
    }
    if (box.maxX < qx0 - m_marginX || box.minX > qx1 + m_marginX || box.maxY < qy0 - m_marginY ||
        box.minY > qy1 + m_marginY)
        return false;
    // Orientation of the quadrilateral: its signed area.
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const CZQPointDouble& a = m_quad[i];
        const CZQPointDouble& b = m_quad[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    const double sign = area >= 0 ? 1.0 : -1.0;
    const CZQPointDouble corners[4] = {{box.minX, box.minY}, {box.maxX, box.minY}, {box.maxX, box.maxY},
                                       {box.minX, box.maxY}};
    for (int i = 0; i < 4; ++i) {
        const CZQPointDouble& a = m_quad[i];
        const CZQPointDouble& b = m_quad[(i + 1) % 4];
        // Outward normal of edge a→b; the margin along it in geographic units.
        const double nx = sign * (b.y - a.y), ny = -sign * (b.x - a.x);
        const double len = std::sqrt(nx * nx + ny * ny);
        if (!(len > 0)) continue;
        const double margin = (std::fabs(nx) * m_marginX + std::fabs(ny) * m_marginY) / len;
        bool allOut = true;
        for (const CZQPointDouble& p : corners)
            if ((p.x - a.x) * nx + (p.y - a.y) * ny <= margin * len) {
                allOut = false;
                break;
            }
        if (allOut) return false;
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
    const double flat = 1.0 / std::max(m, 1e-9);
    const double tx = flat * m_unitX * 0.7, ty = flat * m_unitY * 0.7;
    auto beyond = [&](const CZQPointDouble& p) { return m_fy[0] * p.x + m_fy[1] * p.y + m_fy[2] < m_beyondFlatY; };
    size_t kept = 1;
    scratch.clear();
    scratch.push_back(path.front());
    bool before = beyond(path.front());
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        const bool here = beyond(path[i]);
        const bool after = beyond(path[i + 1]);
        const bool inside = here && before && after;
        before = here;
        if (inside) continue;
        const CZQPointDouble& last = scratch.back();
        if (std::fabs(path[i].x - last.x) < tx && std::fabs(path[i].y - last.y) < ty) continue;
        scratch.push_back(path[i]);
        ++kept;
    }
    scratch.push_back(path.back());
    if (kept + 1 == path.size()) return path;
    return scratch;
}

}  // namespace zqmap
