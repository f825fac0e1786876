// Dashed lines: railways, ferries, aerialways, paths and boundaries.
#pragma once

#include <vector>

#include "MapLayerElement.h"
#include "MapStyle.h"

namespace zqmap {

/// Draws the dashed classes of a layer through DrawDashedline, each line in
/// one call from its first point, so the dash pattern is fixed to the
/// ground and a scrolled frame continues it seamlessly. A railway is grey
/// dashes on white gaps. After a scroll the top-down renderer draws dashes
/// in full, so lines wholly under the scroll copy are skipped here.
class DashedLineElement : public MapLayerElement {
public:
    void Attach(MapScene& scene, const std::string& layer) override;
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    /// A line feature with its dash class.
    struct Entry {
        const TileFeature* feature;
        const MapStyle::DashClass* style;
    };
    std::vector<std::vector<Entry>> m_entries;
};

}  // namespace zqmap
