#include "StyleLayerElement.h"

#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

void StyleLayerElement::Bind(MapScene& scene, const zqstyle::StyleLayer& layer) {
    m_style = &layer;
    Attach(scene, scene.TileLayerName(layer), layer.source);
    m_zoomFilter = layer.filter.ZoomDependent();
    const zqstyle::StyleContext anyZoom = scene.ContextAt(0);
    std::vector<FeatureList> last = std::move(m_features);
    std::vector<bool> taken(last.size(), false);
    m_features.assign(m_refs.size(), FeatureList());
    TileStyleFeature& adapter = scene.Adapter();
    // A tile kept from the last binding (same id, same features) is not
    // filtered again: a drive or pan that reaches new tiles binds every
    // element again, and filtering all the tiles it already had was most
    // of such a frame.
    if (m_keptFor != &layer) m_kept.clear();
    m_keptFor = &layer;
    std::map<std::tuple<int, int, int>, Kept> kept;
    for (size_t r = 0; r < m_refs.size(); ++r) {
        const std::vector<TileFeature>& features = m_refs[r].layer->features;
        const TileId& id = m_refs[r].tile->id;
        const std::tuple<int, int, int> key(id.z, id.x, id.y);
        FeatureList& list = m_features[r];
        list.base = features.data();
        kept[key] = Kept{features.size(), r};
        auto old = m_kept.find(key);
        if (old != m_kept.end() && old->second.count == features.size() && old->second.ref < last.size() &&
            !taken[old->second.ref]) {
            list.indices = std::move(last[old->second.ref].indices);
            taken[old->second.ref] = true;
            continue;
        }
        for (size_t i = 0; i < features.size(); ++i) {
            const TileFeature& f = features[i];
            if (!Draws(f)) continue;
            adapter.Bind(&f);
            if (!m_zoomFilter && !layer.Matches(anyZoom, adapter)) continue;
            list.indices.push_back(static_cast<uint32_t>(i));
        }
        list.indices.shrink_to_fit();
    }
    m_kept = std::move(kept);
}

void StyleLayerElement::PlaceLabels(LabelPlacer&, double) {}

bool StyleLayerElement::DrawnInFrame(const zqstyle::StyleContext& c) const {
    if (!Visible() || !m_style || !m_scene) return false;
    const DistanceDetail& d = m_scene->Detail();
    if (!d.Active()) return m_style->VisibleAt(c.zoom);
    const double farthest = MapScene::StyleZoom(d.FarthestZoom());
    return m_style->visible && m_style->minzoom <= c.zoom && m_style->maxzoom > farthest;
}

bool StyleLayerElement::FeatureContext(const ZQ_Common::CZQRectDouble& box, const zqstyle::StyleContext& frame,
                                       zqstyle::StyleContext& out) const {
    const DistanceDetail& d = m_scene->Detail();
    if (!d.Active()) {
        out = frame;
        return true;
    }
    if (!d.InFootprint(box)) return false;
    out = m_scene->ContextOf(box);
    return m_style->VisibleAt(out.zoom);
}

bool StyleLayerElement::Draws(const TileFeature&) const { return true; }

bool StyleLayerElement::Passes(const TileFeature& f, const zqstyle::StyleContext& c) const {
    if (!m_zoomFilter) return true;
    TileStyleFeature& adapter = m_scene->Adapter();
    adapter.Bind(&f);
    return m_style->Matches(c, adapter);
}

size_t StyleLayerElement::Matching(double styleZoom) const {
    if (!m_style || !m_style->VisibleAt(styleZoom)) return 0;
    const zqstyle::StyleContext c = m_scene->ContextAt(styleZoom);
    size_t n = 0;
    for (const auto& tile : m_features)
        for (const TileFeature* f : tile)
            if (Passes(*f, c)) ++n;
    return n;
}

}  // namespace zqmap
