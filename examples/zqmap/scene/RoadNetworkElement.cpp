/*
 * Sorts the features of a layer into polygons and rank buckets at attach time, then walks the
 * buckets in each frame. Derived classes supply DrawRoad and may replace the empty DrawAreas. Both
 * lists are indexed like m_refs, so they have to be rebuilt whenever the refs change, as Attach
 * does.
 */
#include "RoadNetworkElement.h"

#include <algorithm>

#include "MapScene.h"

namespace zqmap {

void RoadNetworkElement::Attach(MapScene& scene, const std::string& layer) {
    MapLayerElement::Attach(scene, layer);
    m_byRank.assign(m_refs.size(), std::vector<std::vector<Entry>>(kRanks));
    m_areas.assign(m_refs.size(), {});
    for (size_t r = 0; r < m_refs.size(); ++r) {
        for (const TileFeature& f : m_refs[r].layer->features) {
            if (f.type == TileFeature::Polygon) {
                m_areas[r].push_back(&f);
                continue;
            }
            const MapStyle::LineClass* s = scene.Style().Line(layer, f);
            if (!s) continue;
            // Ranks outside the buckets go to the nearest one: -1 becomes 0 and 12 becomes 9.
            m_byRank[r][std::min(std::max(s->rank, 0), kRanks - 1)].push_back({&f, s});
        }
    }
}

void RoadNetworkElement::DrawAreas(ZQ_Common::CZQMapRender*) {}

void RoadNetworkElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!Visible() || !m_scene) return;
    DrawAreas(render);
    const ViewWindow& w = m_scene->Window();
    const double zoom = w.Zoom();
    // Collected once, because the rank loop below goes over the tiles ten times.
    std::vector<size_t> visible;
    for (size_t r = 0; r < m_refs.size(); ++r)
        if (w.Intersects(m_refs[r].bounds)) visible.push_back(r);
    for (int rank = 0; rank < kRanks; ++rank) {
        for (size_t r : visible) {
            for (const Entry& e : m_byRank[r][rank]) {
                if (zoom < e.style->minZoom || !w.Intersects(e.feature->bounds)) continue;
                const double width = e.style->width.At(zoom);
                // Half the stroke plus 3 leaves room for the casing too: 8 pixels give a margin of
                // 7.
                if (w.Covered(e.feature->bounds, MapStyle::Pixels(width) / 2 + 3)) continue;
                DrawRoad(render, *e.feature, *e.style, width);
            }
        }
    }
}

}  // namespace zqmap
