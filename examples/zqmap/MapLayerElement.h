// The base of zqmap's display elements: one kind of feature of one layer.
#pragma once

#include <string>
#include <vector>

#include "DecodedTile.h"
#include "ZQMap.h"

namespace zqmap {

class MapScene;

/// A display element bound, after the factory created it, to a scene and to
/// one layer of the scene's tiles. It keeps, per tile holding the layer, the
/// layer and the bounding box of its features, so that Render skips whole
/// tiles outside the view before it looks at single features.
class MapLayerElement : public ZQ_Common::CZQDisplayElementBase {
public:
    /// Binds the element; called once, before the element is added to a map.
    virtual void Attach(MapScene& scene, const std::string& layer);

    const std::string& LayerName() const { return m_layer; }

protected:
    struct LayerRef {
        const DecodedTile* tile;
        const TileLayer* layer;
        /// Union of the features' boxes: the tile plus the buffer they reach into.
        ZQ_Common::CZQRectDouble bounds;
    };

    /// True for a point feature that lies in its own tile rather than in the
    /// buffer of a neighbour: each point is then taken from one tile only.
    static bool InOwnTile(const LayerRef& ref, const TileFeature& f);

    MapScene* m_scene = nullptr;
    std::string m_layer;
    std::vector<LayerRef> m_refs;
};

}  // namespace zqmap
