// The route to follow, drawn over the roads, with the vehicle on it.
#pragma once

#include <vector>

#include "ZQMap.h"

namespace zqmap {

class MapScene;

/// Draws a route as a wide line with a casing, above the roads and below
/// every label, and the vehicle as an arrow lying on the map at its place,
/// pointing along the route (by default at the route's start). Its look is
/// fixed here until the style documents carry it.
class RouteElement : public ZQ_Common::CZQDisplayElementBase {
public:
    /// Colours 0xRRGGBB; widths in flat-screen pixels (perspective widens
    /// them toward the viewer like every line).
    struct Look {
        unsigned long line = 0x3B82F6;
        unsigned long casing = 0x1E3A8A;
        unsigned int width = 7;
        /// Pixels the casing shows on each side of the line.
        unsigned int casingWidth = 2;
        unsigned long vehicle = 0x1D4ED8;
        unsigned long vehicleRim = 0xFFFFFF;
        /// Length of the arrow from tail to tip, in flat-screen pixels.
        double vehicleSize = 22;
    };

    explicit RouteElement(std::vector<ZQ_Common::CZQPointDouble> route);
    RouteElement(std::vector<ZQ_Common::CZQPointDouble> route, const Look& look);

    const std::vector<ZQ_Common::CZQPointDouble>& Points() const { return m_route; }
    /// Puts the vehicle at `at`, heading `bearing` degrees clockwise from north.
    void SetVehicle(const ZQ_Common::CZQPointDouble& at, double bearing);
    const ZQ_Common::CZQPointDouble& Vehicle() const { return m_vehicle; }

    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

    /// Adds the element to a map the scene is installed in, above the roads
    /// and below the labels (the labels are taken out and put back on top,
    /// in their order).
    static void Install(ZQ_Common::CZQMapObject& map, const MapScene& scene, RouteElement& route);

private:
    void DrawVehicle(ZQ_Common::CZQMapRender* render);

    std::vector<ZQ_Common::CZQPointDouble> m_route;
    Look m_look;
    ZQ_Common::CZQPointDouble m_vehicle;
    double m_bearing = 0;
};

}  // namespace zqmap
