// The zoom a frame is drawn at.
#pragma once

#include "ZQMap.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// The Web Mercator zoom of one frame: the zoom whose pixel covers what a
/// screen pixel covers at the view's anchor (where a camera shows its
/// focus). Top-down that is the zoom of the view's scale. In perspective the
/// view's scale is that of the flat picture before it is tilted, which the
/// projection magnifies by a factor of its own at every row: the ground at
/// the anchor is shown at the flat zoom plus log2 of the magnification
/// there, so a camera that keeps the ground scale across the switch to
/// perspective and across tilts (CZQMapCamera) draws at the same zoom
/// throughout, and the style, the labels and the tiles follow it.
class ZQ_TILES_API FrameZoom {
public:
    static double Of(ZQ_Common::CZQMapView* view, bool mode3D);
    /// Screen pixels per flat pixel across the screen at the anchor's flat
    /// row (1 top-down, and where the projection gives no finite answer).
    static double AnchorMagnification(ZQ_Common::CZQMapView* view, bool mode3D);
};

}  // namespace zqmap
