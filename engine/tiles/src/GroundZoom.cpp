#include "GroundZoom.h"

#include <algorithm>
#include <cmath>

namespace zqmap {

using ZQ_Common::CZQPointDouble;

bool GroundZoom::Measure(ZQ_Common::CZQMapView* view, double zoom) {
    m_ok = false;
    m_zoom = zoom;
    m_anchorInv = 1.0;
    const double h = view->Height();
    const double w2 = static_cast<double>(view->Width() >> 1);
    m_height = h;
    const double horizon = view->Horizon3D();
    if (!std::isfinite(horizon) || !std::isfinite(zoom)) return false;
    const double rowNear = h - 1, rowFar = std::max(std::floor(horizon) + 2.0, std::min<double>(kTopCutRow, h - 2));
    if (!(rowFar < rowNear)) return false;
    // Along a picture row the flat x advances 1 / m per picture pixel.
    CZQPointDouble n0, n1, f0, f1;
    if (!view->View3DTo2D(CZQPointDouble(w2, rowNear), n0) || !view->View3DTo2D(CZQPointDouble(w2 + 64, rowNear), n1) ||
        !view->View3DTo2D(CZQPointDouble(w2, rowFar), f0) || !view->View3DTo2D(CZQPointDouble(w2 + 64, rowFar), f1))
        return false;
    const double invNear = (n1.x - n0.x) / 64, invFar = (f1.x - f0.x) / 64;
    const double dNear = h - n0.y, dFar = h - f0.y;
    if (!(dFar > dNear) || !(invNear > 0) || !(invFar > 0)) return false;
    m_alpha = (invFar - invNear) / (dFar - dNear);
    m_beta = invNear - m_alpha * dNear;
    // The frame's zoom is that of the ground at the anchor (FrameZoom):
    // zooms are taken relative to its magnification.
    const double anchorInv = m_alpha * (h - view->CenterOnScreen().y) + m_beta;
    m_anchorInv = anchorInv > 0 && std::isfinite(anchorInv) ? anchorInv : 1.0;
    // The flat transform is affine in degrees: its inverse's y row from
    // three exact points of VpToGp.
    const double reach = 1024;
    const CZQPointDouble o = view->VpToGp(CZQPointDouble(0, 0));
    const CZQPointDouble ex = view->VpToGp(CZQPointDouble(reach, 0));
    const CZQPointDouble ey = view->VpToGp(CZQPointDouble(0, reach));
    // (lon, lat) = o + A·(x, y) / reach, A's columns ex − o and ey − o.
    const double a = ex.x - o.x, b = ey.x - o.x, c = ex.y - o.y, d = ey.y - o.y;
    const double det = a * d - b * c;
    if (!std::isfinite(det) || det == 0) return false;
    // y = reach · (−c·(lon − o.x) + a·(lat − o.y)) / det.
    m_fy[0] = -reach * c / det;
    m_fy[1] = reach * a / det;
    m_fy[2] = -(m_fy[0] * o.x + m_fy[1] * o.y);
    m_ok = std::isfinite(m_fy[0]) && std::isfinite(m_fy[1]) && std::isfinite(m_fy[2]);
    return m_ok;
}

double GroundZoom::AtFlatRow(double y) const {
    if (!m_ok) return m_zoom;
    const double inv = (m_alpha * (m_height - y) + m_beta) / m_anchorInv;
    // Rows nearer than the anchor magnify more: the frame's zoom (also
    // below the flat screen, and for NaN, which fails the test; and within
    // a thousandth of a level of the anchor's scale).
    if (!(inv > 1.0) || !(std::log2(inv) > 1e-3)) return m_zoom;
    return m_zoom - std::log2(inv);
}

double GroundZoom::FlatRow(const CZQPointDouble& geo) const { return m_fy[0] * geo.x + m_fy[1] * geo.y + m_fy[2]; }

}  // namespace zqmap
