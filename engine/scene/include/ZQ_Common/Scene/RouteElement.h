// The route to follow, drawn over the roads, with the vehicle on it.
#pragma once

#include <string>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Scene/ZQSceneExport.h"
#include "ZQ_Common/Style/StyleDocument.h"

namespace zqmap {

class MapScene;

/// Draws a route as a wide line with a casing, above the roads and below
/// the labels, and the vehicle as an arrow lying on the map at its place,
/// pointing along the route (by default at the route's start).
///
/// Its look comes from the style document's root object "route", whose
/// properties are the scene's own (constants, zoom functions or expressions of
/// the zoom, like any paint property):
///
///   route-color, route-casing-color, route-vehicle-color,
///   route-vehicle-halo-color   colours
///   route-width                the line's width in pixels
///   route-casing-width         pixels of casing on each side of the line
///   route-vehicle-size         the arrow's length, tail to tip, in pixels
///   route-below                the id of the style layer the route is drawn
///                              under (default: the first symbol layer)
///
/// What the document does not set keeps the defaults of Look.
class ZQ_SCENE_API RouteElement : public ZQ_Common::CZQDisplayElementBase {
public:
    /// Colours 0xTTRRGGBB; widths in flat-screen pixels (perspective widens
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

    /// Declares the route properties, so that a style loaded with these
    /// options compiles them (and does not warn about them).
    static void Declare(zqstyle::StyleDocument::Options& options);
    /// The look at a style zoom (MapScene::StyleZoom): the style's route
    /// properties over the defaults.
    Look LookAt(double zoom) const;

    /// Adds the element to a map the scene is installed in, below the layer
    /// the style's route-below names, else below the first symbol layer (the
    /// elements from there on are taken out and put back on top, in their
    /// order), and reads its look from the scene's style.
    static void Install(ZQ_Common::CZQMapObject& map, const MapScene& scene, RouteElement& route);

private:
    void DrawVehicle(ZQ_Common::CZQMapRender* render, const Look& look);

    std::vector<ZQ_Common::CZQPointDouble> m_route;
    Look m_look;
    const zqstyle::StyleDocument* m_style = nullptr;
    ZQ_Common::CZQPointDouble m_vehicle;
    double m_bearing = 0;
};

}  // namespace zqmap
