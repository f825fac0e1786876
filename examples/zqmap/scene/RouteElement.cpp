#include "RouteElement.h"

#include <cmath>
#include <string>

#include "MapLayerElement.h"
#include "MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

namespace {
const double kPi = 3.14159265358979323846;
}  // namespace

RouteElement::RouteElement(std::vector<CZQPointDouble> route) : RouteElement(std::move(route), Look()) {}

RouteElement::RouteElement(std::vector<CZQPointDouble> route, const Look& look)
    : m_route(std::move(route)), m_look(look) {
    if (m_route.empty()) return;
    // The first heading the route shows: toward its first point that lies elsewhere.
    double bearing = 0;
    for (size_t i = 1; i < m_route.size(); ++i) {
        // A degree of longitude shrinks with the cosine of the latitude. At latitude 60, one
        // degree east counts as 0.5, so a move of one degree east and half a degree north has a
        // bearing of 45.
        const double east = (m_route[i].x - m_route[0].x) * std::cos(m_route[0].y * kPi / 180);
        const double north = m_route[i].y - m_route[0].y;
        if (east != 0 || north != 0) {
            bearing = std::atan2(east, north) * 180 / kPi;
            break;
        }
    }
    SetVehicle(m_route.front(), bearing);
}

void RouteElement::SetVehicle(const CZQPointDouble& at, double bearing) {
    m_vehicle = at;
    m_bearing = bearing;
}

void RouteElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!Visible() || m_route.size() < 2) return;
    CZQPointDouble* points = m_route.data();
    const unsigned int count = static_cast<unsigned int>(m_route.size());
    render->Polyline(points, count, m_look.width + 2 * m_look.casingWidth, m_look.casing);
    render->Polyline(points, count, m_look.width, m_look.line);
    DrawVehicle(render);
}

void RouteElement::DrawVehicle(ZQ_Common::CZQMapRender* render) {
    // An arrowhead in pixels, tip up, around the vehicle's place: turned to
    // the bearing and laid on the map, so that perspective tilts it with the
    // road. The rim is the same shape a little larger.
    const double s = m_look.vehicleSize;
    const double shape[4][2] = {{0, -0.55 * s}, {0.4 * s, 0.45 * s}, {0, 0.2 * s}, {-0.4 * s, 0.45 * s}};
    ZQ_Common::CZQMapView* view = render->MapView();
    const double b = m_bearing * kPi / 180;
    const double forwardE = std::sin(b), forwardN = std::cos(b);
    for (int pass = 0; pass < 2; ++pass) {
        const double grow = pass == 0 ? 1.3 : 1.0;
        CZQPointDouble arrow[4];
        for (int k = 0; k < 4; ++k) {
            const double right = shape[k][0] * grow, up = -shape[k][1] * grow + (grow - 1.0) * 0.1 * s;
            const double east = right * forwardN + up * forwardE;
            const double north = -right * forwardE + up * forwardN;
            arrow[k] = CZQPointDouble(m_vehicle.x + east * view->ScaleX(), m_vehicle.y + north * view->ScaleY());
        }
        render->Polygon(arrow, 4, pass == 0 ? m_look.vehicleRim : m_look.vehicle);
    }
}

void RouteElement::Install(ZQ_Common::CZQMapObject& map, const MapScene& scene, RouteElement& route) {
    map.AddMapDisplayElement(&route);
    for (MapLayerElement* e : scene.Elements()) {
        const std::string& layer = e->LayerName();
        if (layer.size() >= 6 && layer.compare(layer.size() - 6, 6, "_label") == 0) {
            map.RemoveMapDisplayElement(e);
            map.AddMapDisplayElement(e);
        }
    }
}

}  // namespace zqmap
