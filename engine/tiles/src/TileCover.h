// Which tiles a view needs: the addresses under a ground footprint.
#pragma once

#include <cstddef>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Tiles/TileId.h"

namespace zqmap {

/// The tile addresses under the part of the ground a view shows.
///
/// The footprint is a convex polygon of geographic points: top-down (north
/// up or rotated) the screen's corners grown by a margin and turned back
/// into degrees by the view's VpToGp; in perspective the ground the tilted
/// picture shows from the margin above its top cut row (the sky covers the
/// rows above) to its bottom row, by the view's inverse projection
/// (GetViewFootprint3D), or, where that has no finite answer, the trapezoid
/// of the flat picture from the bottom row to the flat row that lands just
/// above that row. Each row of tiles takes the columns between the
/// polygon's western and eastern extent inside that row's band.
///
/// Columns are not wrapped at the antimeridian: east of 180° they go on as
/// n, n + 1, … (and west of −180° as −1, −2, …), one world copy either side
/// at most, so that a tile decoded at its unwrapped address draws where the
/// view shows it; Wrap() gives the address to read. Rows stop at the
/// projection's limit, ±85.05°: beyond it there are no tiles.
class TileCover {
public:
    /// The tiles of zoom `z` that `polygon` meets, nearest `focus` first
    /// (the centre of a top-down view, the near edge of a perspective one),
    /// at most `limit` of them. Empty for a polygon with a non-finite point.
    static std::vector<TileId> Cover(const std::vector<ZQ_Common::CZQPointDouble>& polygon, int z,
                                     const ZQ_Common::CZQPointDouble& focus, size_t limit);
    /// True when the convex `polygon` and the tile's square share a point.
    static bool Meets(const std::vector<ZQ_Common::CZQPointDouble>& polygon, const TileId& id);
    /// The stored address of an unwrapped one (column modulo 2^z).
    static TileId Wrap(const TileId& id);
    /// The ancestor of `id` at zoom `z` ≤ id.z (columns floor-divided, so
    /// unwrapped columns keep their world copy).
    static TileId Parent(const TileId& id, int z);

    /// The footprint of a view whose matrices are current, `margin` pixels
    /// beyond the screen, and its focus.
    static std::vector<ZQ_Common::CZQPointDouble> Footprint(ZQ_Common::CZQMapView* view, bool mode3D, int margin,
                                                            ZQ_Common::CZQPointDouble& focus);
};

}  // namespace zqmap
