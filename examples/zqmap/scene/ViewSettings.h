// Where a frame looks: centre, scale, rotation, perspective.
#pragma once

#include "ZQMap.h"

namespace zqmap {

/// The view parameters of zqmap's commands, applied to a map object's view.
/// The scale is degrees of longitude per pixel; the view's ScaleY is set so
/// that a pixel covers the same ground distance north–south as east–west at
/// the centre's latitude. In perspective the centre is anchored three
/// quarters down the flat screen, near the viewer, and line widths grow
/// with nearness by the factor 2 (LengthEnlarged), close to the picture's
/// own magnification of 3 at the bottom edge.
class ViewSettings {
public:
    ZQ_Common::CZQPointDouble center;
    double scale = 0;
    /// Degrees, clockwise: the map turns clockwise on the screen.
    double rotation = 0;
    bool perspective = false;
    /// Degrees between the map plane and the line of sight (90: flat).
    double tilt = 30;

    /// Sets the map's view and renderer; the next Draw is a full redraw.
    void Apply(ZQ_Common::CZQMapObject& map) const;
    /// The anchor the centre is shown at, for a screen of this size.
    tagPOINT Anchor(unsigned int width, unsigned int height) const;
    double Zoom() const;
};

}  // namespace zqmap
