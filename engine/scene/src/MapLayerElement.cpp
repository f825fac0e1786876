#include "MapLayerElement.h"

#include <algorithm>

#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

void MapLayerElement::Attach(MapScene& scene, const std::string& layer, const std::string& source) {
    m_scene = &scene;
    m_layer = layer;
    m_refs.clear();
    for (const DecodedTile* t : scene.FrameTiles(source)) {
        const TileLayer* l = t->Layer(layer);
        if (!l || l->features.empty()) continue;
        LayerRef ref{t, l, l->features.front().bounds, WorldBox::Empty()};
        for (const TileFeature& f : l->features) {
            ref.box.Add(f.box);
            ref.bounds.minX = std::min(ref.bounds.minX, f.bounds.minX);
            ref.bounds.minY = std::min(ref.bounds.minY, f.bounds.minY);
            ref.bounds.maxX = std::max(ref.bounds.maxX, f.bounds.maxX);
            ref.bounds.maxY = std::max(ref.bounds.maxY, f.bounds.maxY);
        }
        m_refs.push_back(ref);
    }
}

bool MapLayerElement::InOwnTile(const LayerRef& ref, const TileFeature& f) {
    const ZQ_Common::CZQRectDouble& b = ref.tile->bounds;
    const ZQ_Common::CZQPointDouble& p = f.parts.front().front();
    return p.x >= b.minX && p.x < b.maxX && p.y > b.minY && p.y <= b.maxY;
}

}  // namespace zqmap
