// A polyline cut to a rectangle.
#pragma once

#include <cstddef>
#include <functional>

#include "ZQ_Common/Tiles/TileFeature.h"
#include "ZQ_Common/ZQRectDouble.h"

namespace zqmap {

/// Cuts a geographic polyline to a rectangle (a tile's bounds): a tile's
/// features reach into its neighbours' buffers, where the neighbours draw
/// the same lines themselves; what is translucent or dashed must not be
/// drawn twice there.
class PathClip {
public:
    using Emit = std::function<void(const ZQ_Common::CZQPointDouble* points, size_t count)>;
    /// Calls `emit` for every run of the polyline inside the rectangle (its
    /// edges included), in order, each of two or more points; `run` is the
    /// caller's scratch.
    static void Runs(const ZQ_Common::CZQPointDouble* points, size_t count, const ZQ_Common::CZQRectDouble& rect,
                     TileFeature::Path& run, const Emit& emit);
};

}  // namespace zqmap
