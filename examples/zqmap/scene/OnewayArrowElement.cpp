/*
 * Draws arrows along one-way roads in two stages. Attach picks the roads once per binding and
 * keeps pointers to their features and style classes, so it has to run again whenever the tiles or
 * the style change. Render then only walks those entries, dropping roads by zoom, view, width and
 * scroll coverage before it draws.
 */
#include "OnewayArrowElement.h"

#include "MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRectDouble;

// The base call comes first because m_entries is sized and filled from m_refs, and both share the
// index r in Render. A road is kept only if its style class has a casing.
void OnewayArrowElement::Attach(MapScene& scene, const std::string& layer) {
    MapLayerElement::Attach(scene, layer);
    m_entries.assign(m_refs.size(), {});
    for (size_t r = 0; r < m_refs.size(); ++r) {
        for (const TileFeature& f : m_refs[r].layer->features) {
            const std::string* oneway = f.Property("oneway");
            if (!oneway || (*oneway != "true" && *oneway != "1")) continue;
            if (const MapStyle::LineClass* s = scene.Style().Line(layer, f))
                if (s->hasCasing) m_entries[r].push_back({&f, s});
        }
    }
}

void OnewayArrowElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!Visible() || !m_scene) return;
    const ViewWindow& w = m_scene->Window();
    const double zoom = w.Zoom();
    if (zoom < m_scene->Style().OnewayMinZoom()) return;
    ZQ_Common::CPixelBuffer* arrow = m_scene->Symbols().Arrow(m_scene->Style().OnewayColour());
    for (size_t r = 0; r < m_refs.size(); ++r) {
        if (!w.Intersects(m_refs[r].bounds)) continue;
        for (const Entry& e : m_entries[r]) {
            if (zoom < e.style->minZoom || !w.Intersects(e.feature->bounds)) continue;
            // The arrow is 7 pixels tall: only roads that hold it.
            if (e.style->width.At(zoom) < 7.0) continue;
            // The box test is the cheap one. A road whose box fails it may still have every path
            // covered, so a scrolled frame goes on to test path by path; a single uncovered path
            // gets the whole road drawn, which keeps its arrow pattern unbroken.
            if (w.Covered(e.feature->bounds, 8)) continue;
            if (w.Scrolled()) {
                bool covered = true;
                for (const TileFeature::Path& p : e.feature->parts) covered = covered && w.PathCovered(p, 8);
                if (covered) continue;
            }
            if (w.Mode3D()) {
                // Arrows keep their size at every depth: beyond the flat
                // screen they would crowd the far distance. No scroll here,
                // so the pattern may start where the near stretch starts.
                const CZQRectDouble& near = w.NearRect();
                // Boxes that merely touch the near rectangle still count as overlapping, and
                // NearRuns then cuts the actual stretches.
                if (!(e.feature->bounds.maxX >= near.minX && e.feature->bounds.minX <= near.maxX &&
                      e.feature->bounds.maxY >= near.minY && e.feature->bounds.minY <= near.maxY))
                    continue;
                for (const TileFeature::Path& p : e.feature->parts)
                    NearRuns(p, near, [&](const CZQPointDouble* points, size_t count) {
                        render->DrawImageAlongLine(const_cast<CZQPointDouble*>(points),
                                                   static_cast<unsigned int>(count), arrow, kSpacing, 1, 0, 0, 0,
                                                   kSpacing / 2);
                    });
                continue;
            }
            for (const TileFeature::Path& p : e.feature->parts)
                render->DrawImageAlongLine(const_cast<CZQPointDouble*>(p.data()), static_cast<unsigned int>(p.size()),
                                           arrow, kSpacing, 1, 0, 0, 0, kSpacing / 2);
        }
    }
}

}  // namespace zqmap
