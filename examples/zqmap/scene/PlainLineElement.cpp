/*
 * Looks up the style class of each feature once, when a layer is attached, and draws from the
 * resulting lists in each frame. Attach builds m_entries in step with m_refs, so Render can drop a
 * whole tile by its bounds before it looks at single features. The entries hold plain pointers to
 * tile features and style classes, so both must outlive them.
 */
#include "PlainLineElement.h"

#include "MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

void PlainLineElement::Attach(MapScene& scene, const std::string& layer) {
    MapLayerElement::Attach(scene, layer);
    m_entries.assign(m_refs.size(), {});
    for (size_t r = 0; r < m_refs.size(); ++r)
        for (const TileFeature& f : m_refs[r].layer->features)
            if (const MapStyle::LineClass* s = scene.Style().Line(layer, f)) m_entries[r].push_back({&f, s});
}

void PlainLineElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!Visible() || !m_scene) return;
    const ViewWindow& w = m_scene->Window();
    const double zoom = w.Zoom();
    for (size_t r = 0; r < m_refs.size(); ++r) {
        if (!w.Intersects(m_refs[r].bounds)) continue;
        for (const Entry& e : m_entries[r]) {
            if (zoom < e.style->minZoom || !w.Intersects(e.feature->bounds)) continue;
            const unsigned int width = MapStyle::Pixels(e.style->width.At(zoom));
            // The margin covers the stroke, which reaches beyond the bounds of the bare line.
            if (w.Covered(e.feature->bounds, static_cast<int>(width) + 1)) continue;
            const TileFeature& f = *e.feature;
            for (const TileFeature::Path& p : f.parts)
                VisibleRuns(p, f.bounds, w, [&](const CZQPointDouble* points, size_t count) {
                    render->Polyline(const_cast<CZQPointDouble*>(points), static_cast<unsigned int>(count), width, e.style->fill);
                });
        }
    }
}

}  // namespace zqmap
