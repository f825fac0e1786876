// Where a frame looks: centre, scale, rotation, perspective.
#pragma once

#include "ZQMap.h"

namespace zqmap {

/// The view parameters of zqmap's commands, handed to a map's camera
/// (CZQMapCamera), which keeps the view's bookkeeping: the anchor, the
/// perspective settings, the centre across scrolls. The scale is degrees of
/// longitude per pixel; the view's ScaleY is set so that a pixel covers the
/// same ground distance north–south as east–west at the centre's latitude.
/// In perspective the centre is shown three fifths down the screen, near
/// the viewer, so that more of the road ahead shows.
class ViewSettings {
public:
    ZQ_Common::CZQPointDouble center;
    double scale = 0;
    /// Degrees, clockwise: the map turns clockwise on the screen (the
    /// camera's heading is the opposite).
    double rotation = 0;
    bool perspective = false;
    /// Degrees between the map plane and the line of sight (90: flat).
    double tilt = 30;

    /// Moves the camera there; its next Draw is a full frame.
    void Apply(ZQ_Common::CZQMapCamera& camera) const;
    /// The same through a camera made for the purpose, for a map that is
    /// then drawn with Draw(0, 0, ...).
    void Apply(ZQ_Common::CZQMapObject& map) const;
    double Zoom() const;
};

}  // namespace zqmap
