// A polyline cut into the dashes of a dash pattern.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "ZQ_Common/Tiles/TileFeature.h"

namespace zqmap {

/// Cuts a geographic polyline into the dashes of `line-dasharray`, so that
/// each dash can be stroked at sub-pixel precision like a solid line.
/// Lengths are pixels of a top-down frame whose pixel is `scaleX` degrees of
/// longitude and `scaleY` of latitude across (the view's rotation turns the
/// picture rigidly and changes no length). The pattern alternates dash and
/// gap and starts with a dash at the path's first point, as the style
/// format measures it from the start of the feature.
class DashRuns {
public:
    using Emit = std::function<void(const ZQ_Common::CZQPointDouble* points, size_t count)>;
    /// Calls `emit` for every dash in order, with its points (two or more; a
    /// dash of no length gives its point twice, for round caps to draw a dot).
    /// A pattern whose entries are not all finite and not negative, whose sum
    /// is not positive or whose count is odd draws the path whole; so does a
    /// path that would break into more than a million dashes. With `clip`,
    /// only the dashes' parts inside it are emitted: a tile's features reach
    /// into its neighbours' buffers, where the neighbours draw the same line
    /// with their own phase. With `step` positive the distance along the
    /// path is counted at each point in whole steps of that many pixels,
    /// rounded down, and the pattern runs evenly over each segment from
    /// one point's count to the next (a renderer that stores the distance
    /// in few bits places its dashes so). `start`: the distance counted at
    /// the first point (the pattern begins that far into itself).
    static void Cut(const TileFeature::Path& path, const std::vector<double>& pattern, double scaleX, double scaleY,
                    const ZQ_Common::CZQRectDouble* clip, TileFeature::Path& scratch, const Emit& emit, double step = 0,
                    double start = 0);
};

}  // namespace zqmap
