#include "ViewCamera.h"

#include <algorithm>
#include <cmath>

#include "ZQTrunc.h"
#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

ViewCamera::ViewCamera(ZQ_Common::CZQMapObject& map, const ViewSettings& start) : m_map(map), m_camera(map) {
    start.Apply(m_camera);
}

bool ViewCamera::Draw(unsigned long background) {
    const bool drawn = m_camera.Draw(background);
    m_pending = false;
    m_full = false;
    return drawn;
}

void ViewCamera::Changed() {
    m_pending = true;
    m_full = true;
}

void ViewCamera::Redraw() {
    m_camera.Settle();
    Changed();
}

void ViewCamera::Drag(int fromX, int fromY, int toX, int toY) {
    if (fromX == toX && fromY == toY) return;
    if (!m_camera.Drag(CZQPointDouble(fromX, fromY), CZQPointDouble(toX, toY))) return;
    m_pending = true;
    if (m_camera.Tilted()) m_full = true;
}

void ViewCamera::ZoomAbout(double x, double y, double factor) {
    const double zoom = WebMercator::ZoomForScale(m_camera.ScaleX());
    const double target = std::min(22.0, std::max(0.0, zoom + std::log2(factor)));
    if (m_camera.Zoom(std::exp2(target - zoom), CZQPointDouble(x, y))) Changed();
}

void ViewCamera::Turn(double degrees) {
    // The camera's heading is the compass direction up: turning the map clockwise lowers it.
    if (m_camera.Heading(std::fmod(m_camera.Heading() - degrees, 360.0))) Changed();
}

void ViewCamera::NorthUp() {
    if (m_camera.Heading(0.0)) Changed();
}

void ViewCamera::Perspective(bool on) {
    // The focus as zqmap's views place it: the middle top-down, three fifths down in perspective.
    ViewSettings v = Current();
    v.perspective = on;
    v.Apply(m_camera);
    Changed();
}

void ViewCamera::Tilt(double degrees) {
    if (m_camera.Tilt(m_camera.Tilt() + degrees)) Changed();
}

void ViewCamera::Follow(const CZQPointDouble& at, double bearing) {
    ViewSettings v = Current();
    v.perspective = true;
    v.center = at;
    v.rotation = -bearing;
    v.Apply(m_camera);
    Changed();
}

bool ViewCamera::ScreenToGeo(double x, double y, CZQPointDouble& geo, ZQ_Common::CZQMapCamera::NoGround& why) const {
    return m_camera.GeoAt(CZQPointDouble(x + 0.5, y + 0.5), geo, why);
}

bool ViewCamera::GeoToScreen(const CZQPointDouble& geo, int& x, int& y) const {
    CZQPointDouble p;
    if (!m_camera.ScreenAt(geo, p)) return false;
    x = ZQ_Common::ZQTrunc(std::floor(p.x));
    y = ZQ_Common::ZQTrunc(std::floor(p.y));
    return true;
}

ViewSettings ViewCamera::Current() const {
    ViewSettings v;
    v.center = m_camera.Center();
    v.scale = m_camera.ScaleX();
    v.rotation = m_camera.Heading() == 0.0 ? 0.0 : -m_camera.Heading();
    v.perspective = m_camera.Perspective();
    v.tilt = m_camera.Tilt();
    if (!m_camera.Tilted() && !m_pending) {
        // The centre whose full frame has exactly the transform on screen:
        // the view's fraction beyond its integer offset (half a pixel without
        // sub-pixel placement), on the side truncation toward zero keeps
        // (GpToVp of (0, 0) is the anchor less the offset).
        ZQ_Common::CZQMapView* view = m_map.MapView();
        const tagPOINT anchor = view->CenterOnScreen();
        const tagPOINT origin = view->GpToVp(CZQPointDouble(0, 0));
        const long long ox = static_cast<long long>(anchor.x) - origin.x;
        const long long oy = static_cast<long long>(anchor.y) - origin.y;
        const ZQ_Common::CZQPointDouble f = view->SettleFraction();
        v.center =
            view->VpToGp(CZQPointDouble(anchor.x + ZQ_Common::CZQMapView::KeptFraction(f.x, static_cast<double>(ox)),
                                        anchor.y + ZQ_Common::CZQMapView::KeptFraction(f.y, static_cast<double>(oy))));
    }
    return v;
}

}  // namespace zqmap
