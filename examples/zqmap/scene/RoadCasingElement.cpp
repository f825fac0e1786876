/*
 * Strokes the outline beneath a road, and draws nothing for a style without a casing or a width
 * below 1.5 pixels.
 */
#include "RoadCasingElement.h"

#include "MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

void RoadCasingElement::DrawRoad(ZQ_Common::CZQMapRender* render, const TileFeature& road,
                                 const MapStyle::LineClass& style, double width) {
    if (!style.hasCasing || width < 1.5) return;
    const unsigned int fill = MapStyle::Pixels(width);
    // A fill of 6 gives a casing of 8 from above, one pixel showing on either side.
    const unsigned int casing = render->Mode3D() ? fill : fill + 2;
    const ViewWindow& w = m_scene->Window();
    for (const TileFeature::Path& p : road.parts)
        VisibleRuns(p, road.bounds, w, [&](const CZQPointDouble* points, size_t count) {
            render->PolylineBound(const_cast<CZQPointDouble*>(points), static_cast<unsigned int>(count), casing, style.casing);
        });
}

}  // namespace zqmap
