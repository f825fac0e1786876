// The casings of the roads, drawn under every road fill.
#pragma once

#include "RoadNetworkElement.h"

namespace zqmap {

/// Draws each road two pixels wider than its fill in the casing colour,
/// through PolylineBound (in perspective the renderer itself adds the two
/// pixels to the projected width, so the fill width is passed there).
class RoadCasingElement : public RoadNetworkElement {
protected:
    void DrawRoad(ZQ_Common::CZQMapRender* render, const TileFeature& road, const MapStyle::LineClass& style,
                  double width) override;
};

}  // namespace zqmap
