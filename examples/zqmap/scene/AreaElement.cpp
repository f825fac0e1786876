/*
 * Asks the style once, on attaching, which polygons to draw and in what colour, and keeps the
 * answers for the frames that follow. Rendering then filters by tile, zoom and view before
 * filling.
 */
#include "AreaElement.h"

#include "MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;

void AreaElement::Attach(MapScene& scene, const std::string& layer) {
    MapLayerElement::Attach(scene, layer);
    // Runs parallel to m_refs by index, so it is sized after the base class has attached. Entries
    // point at the tiles' features, which must outlive them.
    m_entries.assign(m_refs.size(), {});
    for (size_t r = 0; r < m_refs.size(); ++r) {
        for (const TileFeature& f : m_refs[r].layer->features) {
            Entry e{&f, 0, 0};
            if (scene.Style().Area(layer, f, e.colour, e.minZoom)) m_entries[r].push_back(e);
        }
    }
}

void AreaElement::Render(ZQ_Common::CZQMapRender* render, CZQRect*) {
    if (!Visible() || !m_scene) return;
    const ViewWindow& w = m_scene->Window();
    const double zoom = w.Zoom();
    for (size_t r = 0; r < m_refs.size(); ++r) {
        if (!w.Intersects(m_refs[r].bounds)) continue;
        for (const Entry& e : m_entries[r]) {
            if (zoom < e.minZoom || !w.Intersects(e.feature->bounds)) continue;
            // The size and coverage tests work on a flat pixel box and are skipped in 3D mode.
            if (!w.Mode3D()) {
                const CZQRect box = w.PixelBox(e.feature->bounds, 1);
                // Under a pixel across (the box holds the one-pixel margin).
                if (box.right - box.left < 3 && box.bottom - box.top < 3) continue;
                if (w.Covered(box)) continue;
            }
            for (const TileFeature::Path& fill : e.feature->fills)
                render->Polygon(const_cast<CZQPointDouble*>(fill.data()), static_cast<unsigned int>(fill.size()),
                                e.colour);
        }
    }
}

}  // namespace zqmap
