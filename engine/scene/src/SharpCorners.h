// Where a wide line overlaps itself at its sharp corners.
#pragma once

#include <vector>

#include "ZQ_Common/Tiles/TileFeature.h"

namespace zqmap {

/// The reference renderer draws a line as one strip of quads per segment,
/// blended one by one: at a corner sharper than the miter limit allows
/// (the two segments meeting at under 60 degrees), the bodies of the two
/// segments overlap, and a translucent line shows the overlap twice as
/// strong. A line stroked as one path is blended once, so the element
/// fills these areas once more.
///
/// `Overlaps` gives, for each such corner of the geographic polyline, the
/// area both segments cover: the intersection of the two segments'
/// rectangles, `width` pixels across (ends cut square at the corner), as a
/// convex geographic polygon; with `round` corners also the half disc
/// beyond the corner, which both segments' round ends cover. `scaleX` and `scaleY` are the view's degrees
/// per pixel (the view's rotation turns the picture rigidly and changes no
/// angle). Repeated points are passed over.
class SharpCorners {
public:
    static void Overlaps(const ZQ_Common::CZQPointDouble* points, size_t count, double width, bool round, double scaleX,
                         double scaleY, std::vector<TileFeature::Path>& out);
};

}  // namespace zqmap
