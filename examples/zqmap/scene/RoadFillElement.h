// The roads themselves, over their casings.
#pragma once

#include "RoadNetworkElement.h"

namespace zqmap {

/// Draws each road in its fill colour and width; roads too narrow for a
/// casing are drawn one pixel wide in the casing colour instead, so minor
/// streets stay visible at low zoom. Road areas (squares) are filled first.
class RoadFillElement : public RoadNetworkElement {
protected:
    void DrawRoad(ZQ_Common::CZQMapRender* render, const TileFeature& road, const MapStyle::LineClass& style,
                  double width) override;
    void DrawAreas(ZQ_Common::CZQMapRender* render) override;
};

}  // namespace zqmap
