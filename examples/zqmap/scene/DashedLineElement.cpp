/*
 * Pairs each dashed feature with its dash class once at Attach, so a frame only walks the pairs
 * and drops those out of view, below their minimum zoom or already covered by the scroll copy. The
 * pairs are bare pointers, so features and dash classes must stay in place until the next Attach.
 */
#include "DashedLineElement.h"

#include "MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

void DashedLineElement::Attach(MapScene& scene, const std::string& layer) {
    MapLayerElement::Attach(scene, layer);
    // One list per ref, under the same index Render uses; the base Attach has to fill m_refs
    // first.
    m_entries.assign(m_refs.size(), {});
    for (size_t r = 0; r < m_refs.size(); ++r)
        for (const TileFeature& f : m_refs[r].layer->features)
            if (const MapStyle::DashClass* s = scene.Style().Dash(layer, f)) m_entries[r].push_back({&f, s});
}

void DashedLineElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!Visible() || !m_scene) return;
    const ViewWindow& w = m_scene->Window();
    const double zoom = w.Zoom();
    for (size_t r = 0; r < m_refs.size(); ++r) {
        if (!w.Intersects(m_refs[r].bounds)) continue;
        for (const Entry& e : m_entries[r]) {
            const MapStyle::DashClass& s = *e.style;
            if (zoom < s.minZoom || !w.Intersects(e.feature->bounds)) continue;
            const unsigned int width = MapStyle::Pixels(s.width.At(zoom));
            if (w.Covered(e.feature->bounds, static_cast<int>(width) + 1)) continue;
            if (w.Scrolled()) {
                bool covered = true;
                // A slanting line's box can stick out of the covered area while the line itself
                // does not, so the parts are tested too. One uncovered part is enough to draw them
                // all.
                for (const TileFeature::Path& p : e.feature->parts)
                    covered = covered && w.PathCovered(p, static_cast<int>(width) + 1);
                if (covered) continue;
            }
            // The renderer passes the lists on to the drawing library, which only reads them.
            int* dashes = const_cast<int*>(s.dashes.data());
            int* gaps = s.gapColours.empty() ? nullptr : const_cast<int*>(s.gapColours.data());
            for (const TileFeature::Path& p : e.feature->parts)
                render->DrawDashedline(const_cast<CZQPointDouble*>(p.data()), static_cast<int>(p.size()),
                                       static_cast<int>(width), dashes, static_cast<int>(s.dashes.size()), gaps,
                                       static_cast<int>(s.gapColours.size()), s.colour, 0.0);
        }
    }
}

}  // namespace zqmap
