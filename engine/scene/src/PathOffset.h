// A polyline moved sideways by a distance in pixels.
#pragma once

#include "ZQ_Common/Tiles/TileFeature.h"

namespace zqmap {

/// Moves a geographic polyline sideways, as `line-offset` and the two
/// lines of `line-gap-width` draw it: every point by `pixels` to the right
/// of the direction of travel (negative: to the left), measured in pixels
/// of a top-down frame whose pixel is `scaleX` degrees of longitude and
/// `scaleY` of latitude across (the view's scales; the view's rotation,
/// which turns the picture rigidly, does not change which side is right).
/// Corners are mitred: a corner point lies where the two moved segments
/// meet, no farther than twice the distance from the original point, so a
/// hairpin does not throw a spike. Repeated points are skipped; a path of
/// fewer than two distinct points comes out as it went in.
class PathOffset {
public:
    static void Apply(const TileFeature::Path& in, double pixels, double scaleX, double scaleY, TileFeature::Path& out);
};

}  // namespace zqmap
