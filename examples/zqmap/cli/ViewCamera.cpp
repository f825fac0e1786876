#include "ViewCamera.h"

#include <algorithm>
#include <cmath>

#include "WebMercator.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

ViewCamera::ViewCamera(ZQ_Common::CZQMapObject& map, const ViewSettings& start) : m_map(map), m_v(start) {}

void ViewCamera::Prepare(int& dx, int& dy) {
    if (m_changed) {
        m_v.Apply(m_map);
        m_changed = false;
        m_scrolled = false;
        m_dx = m_dy = 0;
        dx = dy = 0;
        return;
    }
    dx = m_dx;
    dy = m_dy;
    m_scrolled = m_scrolled || dx != 0 || dy != 0;
    m_dx = m_dy = 0;
}

ViewSettings ViewCamera::Current() const {
    ViewSettings v = m_v;
    if ((!m_scrolled && m_dx == 0 && m_dy == 0) || m_v.perspective) return v;
    ZQ_Common::CZQMapView* view = m_map.MapView();
    const tagPOINT anchor = view->CenterOnScreen();
    // GpToVp of (0, 0) is the anchor less the offset; the pending scroll moves the offset further.
    const tagPOINT origin = view->GpToVp(CZQPointDouble(0, 0));
    const long long ox = static_cast<long long>(anchor.x) - origin.x - m_dx;
    const long long oy = static_cast<long long>(anchor.y) - origin.y - m_dy;
    // Half a pixel inside, on the side truncation toward zero keeps.
    const double x = anchor.x - m_dx + (ox >= 0 ? 0.5 : -0.5);
    const double y = anchor.y - m_dy + (oy >= 0 ? 0.5 : -0.5);
    v.center = view->VpToGp(CZQPointDouble(x, y));
    return v;
}

void ViewCamera::Settle() {
    m_v = Current();
    m_dx = m_dy = 0;
    m_scrolled = false;
    m_changed = true;
}

void ViewCamera::Drag(int fromX, int fromY, int toX, int toY) {
    if (!m_v.perspective) {
        m_dx += toX - fromX;
        m_dy += toY - fromY;
        return;
    }
    CZQPointDouble a, b;
    if (!ScreenToGeo(fromX, fromY, a) || !ScreenToGeo(toX, toY, b)) return;
    m_v.center = CZQPointDouble(m_v.center.x + (a.x - b.x), m_v.center.y + (a.y - b.y));
    m_changed = true;
}

void ViewCamera::ZoomAbout(double x, double y, double factor) {
    Settle();
    const double zoom = std::min(22.0, std::max(0.0, m_v.Zoom() + std::log2(factor)));
    const double f = m_v.scale / WebMercator::ScaleForZoom(zoom);
    CZQPointDouble g;
    if (f > 0 && ScreenToGeo(x, y, g))
        m_v.center = CZQPointDouble(g.x + (m_v.center.x - g.x) / f, g.y + (m_v.center.y - g.y) / f);
    m_v.scale = WebMercator::ScaleForZoom(zoom);
}

void ViewCamera::Turn(double degrees) {
    Settle();
    m_v.rotation = std::fmod(m_v.rotation + degrees, 360.0);
}

void ViewCamera::NorthUp() {
    Settle();
    m_v.rotation = 0;
}

void ViewCamera::Perspective(bool on) {
    Settle();
    m_v.perspective = on;
}

void ViewCamera::Tilt(double degrees) {
    Settle();
    m_v.tilt = std::min(90.0, std::max(20.0, m_v.tilt + degrees));
}

void ViewCamera::Follow(const CZQPointDouble& at, double bearing) {
    Settle();
    m_v.perspective = true;
    m_v.center = at;
    m_v.rotation = -bearing;
    // Heading exactly north still keeps the view out of north-up mode.
    if (m_v.rotation == 0.0) m_v.rotation = 1e-9;
}

bool ViewCamera::ScreenToGeo(double x, double y, CZQPointDouble& geo) const {
    ZQ_Common::CZQMapView* view = m_map.MapView();
    CZQPointDouble flat(x + 0.5, y + 0.5);
    if (m_v.perspective && !view->View3DTo2D(CZQPointDouble(x + 0.5, y + 0.5), flat)) return false;
    geo = view->VpToGp(flat);
    return true;
}

bool ViewCamera::GeoToScreen(const CZQPointDouble& geo, int& x, int& y) const {
    ZQ_Common::CZQMapView* view = m_map.MapView();
    tagPOINT p = view->GpToVp(geo);
    if (m_v.perspective) {
        if (p.y >= static_cast<int>(view->Height())) return false;
        p = view->View2DTo3D(p);
    }
    x = p.x;
    y = p.y;
    return true;
}

}  // namespace zqmap
