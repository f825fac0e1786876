/*
 * Draws the surface of the roads, with DrawRoad for the lines and DrawAreas for the polygons, both
 * called by the base class's Render with the areas first.
 */
#include "RoadFillElement.h"

#include "MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

void RoadFillElement::DrawRoad(ZQ_Common::CZQMapRender* render, const TileFeature& road,
                               const MapStyle::LineClass& style, double width) {
    const unsigned int pixels = MapStyle::Pixels(width);
    // RoadCasingElement::DrawRoad uses the same limit of 1.5, so the two must change together.
    // With a casing style, a width of 1.2 takes the casing colour and 1.5 takes the fill colour.
    const unsigned long colour = style.hasCasing && width < 1.5 ? style.casing : style.fill;
    const ViewWindow& w = m_scene->Window();
    for (const TileFeature::Path& p : road.parts)
        VisibleRuns(p, road.bounds, w, [&](const CZQPointDouble* points, size_t count) {
            render->Polyline(const_cast<CZQPointDouble*>(points), static_cast<unsigned int>(count), pixels, colour);
        });
}

void RoadFillElement::DrawAreas(ZQ_Common::CZQMapRender* render) {
    const ViewWindow& w = m_scene->Window();
    for (size_t r = 0; r < m_refs.size(); ++r) {
        if (m_areas[r].empty() || !w.Intersects(m_refs[r].bounds)) continue;
        for (const TileFeature* f : m_areas[r]) {
            unsigned long colour = 0;
            double minZoom = 0;
            // Attach collects polygons without a style check, so those without an area style drop
            // out here.
            if (!m_scene->Style().Area(m_layer, *f, colour, minZoom) || w.Zoom() < minZoom) continue;
            if (!w.Intersects(f->bounds) || w.Covered(f->bounds, 1)) continue;
            for (const TileFeature::Path& fill : f->fills)
                render->Polygon(const_cast<CZQPointDouble*>(fill.data()), static_cast<unsigned int>(fill.size()),
                                colour);
        }
    }
}

}  // namespace zqmap
