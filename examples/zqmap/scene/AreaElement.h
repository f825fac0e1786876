// Filled areas: water, land cover and use, parks, aeroways, buildings.
#pragma once

#include <vector>

#include "MapLayerElement.h"

namespace zqmap {

/// Draws the polygons of one layer filled with the style's colour for their
/// class, each polygon with its holes as one even-odd ring. Skips polygons
/// outside the view, smaller than a pixel, or wholly under the scroll copy.
class AreaElement : public MapLayerElement {
public:
    void Attach(MapScene& scene, const std::string& layer) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    /// A polygon feature with its fill colour and the zoom it shows from.
    struct Entry {
        const TileFeature* feature;
        unsigned long colour;
        double minZoom;
    };
    /// Per element of m_refs, the polygons the style draws.
    std::vector<std::vector<Entry>> m_entries;
};

}  // namespace zqmap
