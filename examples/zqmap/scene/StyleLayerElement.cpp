#include "StyleLayerElement.h"

#include "MapScene.h"

namespace zqmap {

void StyleLayerElement::Bind(MapScene& scene, const zqstyle::StyleLayer& layer) {
    m_style = &layer;
    Attach(scene, layer.sourceLayer);
    m_zoomFilter = layer.filter.ZoomDependent();
    const zqstyle::StyleContext anyZoom(0);
    m_features.assign(m_refs.size(), {});
    TileStyleFeature& adapter = scene.Adapter();
    for (size_t r = 0; r < m_refs.size(); ++r) {
        for (const TileFeature& f : m_refs[r].layer->features) {
            if (!Draws(f)) continue;
            adapter.Bind(&f);
            if (!m_zoomFilter && !layer.Matches(anyZoom, adapter)) continue;
            m_features[r].push_back(&f);
        }
    }
}

void StyleLayerElement::PlaceLabels(LabelPlacer&, double) {}

bool StyleLayerElement::Draws(const TileFeature&) const { return true; }

bool StyleLayerElement::Passes(const TileFeature& f, const zqstyle::StyleContext& c) const {
    if (!m_zoomFilter) return true;
    TileStyleFeature& adapter = m_scene->Adapter();
    adapter.Bind(&f);
    return m_style->Matches(c, adapter);
}

size_t StyleLayerElement::Matching(double styleZoom) const {
    if (!m_style || !m_style->VisibleAt(styleZoom)) return 0;
    const zqstyle::StyleContext c(styleZoom);
    size_t n = 0;
    for (const auto& tile : m_features)
        for (const TileFeature* f : tile)
            if (Passes(*f, c)) ++n;
    return n;
}

}  // namespace zqmap
