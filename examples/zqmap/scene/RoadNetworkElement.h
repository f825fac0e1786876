// The common walk over the road network, in the order roads stack.
#pragma once

#include <vector>

#include "MapLayerElement.h"
#include "MapStyle.h"

namespace zqmap {

/// Walks the solid road lines of the road layer from the lowest class rank
/// (service roads) to the highest (motorways), over every visible tile at
/// each rank, so that a major road lies over the minor roads it crosses
/// even across tile seams. Derived elements draw each road: the casing
/// under everything, then the fill.
class RoadNetworkElement : public MapLayerElement {
public:
    void Attach(MapScene& scene, const std::string& layer) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

protected:
    /// `width` is the fill width in flat pixels at the frame's zoom (not
    /// truncated); roads narrower than 1.5 pixels are drawn as a thin line
    /// in the casing colour, without a casing.
    virtual void DrawRoad(ZQ_Common::CZQMapRender* render, const TileFeature& road, const MapStyle::LineClass& style,
                          double width) = 0;
    /// Called first in each frame, for area features of the layer.
    virtual void DrawAreas(ZQ_Common::CZQMapRender* render);

    /// A road line with its style class.
    struct Entry {
        const TileFeature* feature;
        const MapStyle::LineClass* style;
    };
    static const int kRanks = 10;
    /// [ref][rank] → the roads of that rank in that tile.
    std::vector<std::vector<std::vector<Entry>>> m_byRank;
    /// [ref] → road areas (squares).
    std::vector<std::vector<const TileFeature*>> m_areas;
};

}  // namespace zqmap
