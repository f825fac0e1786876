#include "ZQ_Common/Scene/RouteElement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "MapLayerElement.h"
#include "StyleLayerElement.h"
#include "ZQTrunc.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/FrameZoom.h"
#include "ZQ_Common/Tiles/WebMercator.h"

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

namespace {

const char* const kColours[] = {"route-color", "route-casing-color", "route-vehicle-color", "route-vehicle-halo-color"};
const char* const kNumbers[] = {"route-width", "route-casing-width", "route-vehicle-size"};

}  // namespace

void RouteElement::Declare(zqstyle::StyleDocument::Options& options) {
    for (const char* name : kColours)
        options.rootCustom.emplace_back(std::string("route.") + name, zqstyle::StyleProperty::Colour);
    for (const char* name : kNumbers)
        options.rootCustom.emplace_back(std::string("route.") + name, zqstyle::StyleProperty::Number);
    options.rootCustom.emplace_back("route.route-below", zqstyle::StyleProperty::Text);
}

RouteElement::Look RouteElement::LookAt(double zoom) const {
    Look look = m_look;
    if (!m_style) return look;
    const zqstyle::StyleContext context(zoom);
    unsigned long* colours[] = {&look.line, &look.casing, &look.vehicle, &look.vehicleRim};
    for (size_t k = 0; k < 4; ++k)
        if (const zqstyle::StyleExpression* e = m_style->Root(std::string("route.") + kColours[k])) {
            zqstyle::StyleColour c;
            const zqstyle::StyleColour none(-1, -1, -1, -1);
            c = e->Colour(context, nullptr, none);
            if (!(c == none)) *colours[k] = c.ToZQ();
        }
    auto number = [&](const char* name, double fallback) {
        const zqstyle::StyleExpression* e = m_style->Root(std::string("route.") + name);
        const double v = e ? e->Number(context, nullptr, fallback) : fallback;
        return std::isfinite(v) ? std::min(std::max(v, 0.0), 256.0) : fallback;
    };
    look.width = ZQ_Common::ZQTrunc(number(kNumbers[0], look.width) + 0.5);
    look.casingWidth = ZQ_Common::ZQTrunc(number(kNumbers[1], look.casingWidth) + 0.5);
    look.vehicleSize = number(kNumbers[2], look.vehicleSize);
    return look;
}

void RouteElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!Visible() || m_route.size() < 2) return;
    const Look look = LookAt(MapScene::StyleZoom(FrameZoom::Of(render->MapView(), render->Mode3D())));
    CZQPointDouble* points = m_route.data();
    const unsigned int count = static_cast<unsigned int>(m_route.size());
    if (look.casingWidth > 0) render->Polyline(points, count, look.width + 2 * look.casingWidth, look.casing);
    if (look.width > 0) render->Polyline(points, count, look.width, look.line);
    DrawVehicle(render, look);
}

void RouteElement::DrawVehicle(ZQ_Common::CZQMapRender* render, const Look& look) {
    // An arrowhead in pixels, tip up, around the vehicle's place: turned to
    // the bearing and laid on the map, so that perspective tilts it with the
    // road. The rim is the same shape a little larger.
    const double s = look.vehicleSize;
    if (!(s > 0)) return;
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
        render->Polygon(arrow, 4, pass == 0 ? look.vehicleRim : look.vehicle);
    }
}

void RouteElement::Install(ZQ_Common::CZQMapObject& map, const MapScene& scene, RouteElement& route) {
    route.m_style = &scene.Style();
    std::string below;
    if (const zqstyle::StyleExpression* e = scene.Style().Root("route.route-below"))
        below = e->Text(zqstyle::StyleContext(0), nullptr, "");
    // The first element the route goes under, in drawing order.
    const std::vector<MapLayerElement*>& elements = scene.Elements();
    size_t first = elements.size();
    for (size_t k = 0; k < elements.size() && first == elements.size(); ++k) {
        const StyleLayerElement* layer = dynamic_cast<const StyleLayerElement*>(elements[k]);
        if (!layer || !layer->Layer()) continue;
        if (below.empty() ? layer->Layer()->type == zqstyle::StyleLayer::Symbol : layer->Layer()->id == below)
            first = k;
    }
    map.AddMapDisplayElement(&route);
    for (size_t k = first; k < elements.size(); ++k) {
        map.RemoveMapDisplayElement(elements[k]);
        map.AddMapDisplayElement(elements[k]);
    }
}

}  // namespace zqmap
