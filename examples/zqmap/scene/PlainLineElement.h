// Solid lines without casing: rivers, canals, runways, taxiways.
#pragma once

#include <vector>

#include "MapLayerElement.h"
#include "MapStyle.h"

namespace zqmap {

/// Draws the line features of one layer (waterway, or aeroway lines) with
/// the style's colour and width for their class and zoom.
class PlainLineElement : public MapLayerElement {
public:
    void Attach(MapScene& scene, const std::string& layer) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    /// A line feature with its style class.
    struct Entry {
        const TileFeature* feature;
        const MapStyle::LineClass* style;
    };
    std::vector<std::vector<Entry>> m_entries;
};

}  // namespace zqmap
