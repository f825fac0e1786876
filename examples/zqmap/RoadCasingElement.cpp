/*
 * Strokes the casing of one road, a bounded polyline for each of its parts, and draws nothing for
 * a class without casing or a road narrower than 1.5.
 */
#include "RoadCasingElement.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

void RoadCasingElement::DrawRoad(ZQ_Common::CZQMapRender* render, const TileFeature& road,
                                 const MapStyle::LineClass& style, double width) {
    if (!style.hasCasing || width < 1.5) return;
    const unsigned int fill = MapStyle::Pixels(width);
    // In 2D a fill of 5 pixels gets a casing of 7; in 3D the two widths are equal.
    const unsigned int casing = render->Mode3D() ? fill : fill + 2;
    for (const TileFeature::Path& p : road.parts)
        render->PolylineBound(const_cast<CZQPointDouble*>(p.data()), static_cast<unsigned int>(p.size()), casing,
                              style.casing);
}

}  // namespace zqmap
