// Arrows along one-way roads.
#pragma once

#include <vector>

#include "MapLayerElement.h"
#include "MapStyle.h"

namespace zqmap {

/// Repeats a small arrow along every one-way road (tag oneway = true) wide
/// enough to carry it, turned with the road, through DrawImageAlongLine.
/// The arrow pattern starts at each road's first point, so it stays put
/// under scrolling; roads wholly under the scroll copy are skipped.
class OnewayArrowElement : public MapLayerElement {
public:
    void Attach(MapScene& scene, const std::string& layer) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

    /// Pixels between arrows along a road.
    static const unsigned int kSpacing = 90;

private:
    /// A one-way road with its style class (for its width).
    struct Entry {
        const TileFeature* feature;
        const MapStyle::LineClass* style;
    };
    std::vector<std::vector<Entry>> m_entries;
};

}  // namespace zqmap
