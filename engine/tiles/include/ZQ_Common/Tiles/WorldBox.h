// A geographic box in integers, for culling without floating point.
#pragma once

#include <cstdint>

#include "ZQMap.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// A box in fixed-point degrees: 2^31 units per 360 degrees (about 2 cm at
/// the equator), rounded outward so that it always holds the geographic box
/// it was made from. A device without a floating-point unit pays a library
/// call for every double comparison; with these boxes a frame culls tiles and
/// features with four integer comparisons each before any double work. The
/// default box holds everything, so a feature whose box was never computed is
/// never culled.
class ZQ_TILES_API WorldBox {
public:
    /// Units per degree of longitude or latitude.
    static constexpr double kUnitsPerDegree = 2147483648.0 / 360.0;

    WorldBox() = default;
    WorldBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1) : minX(x0), minY(y0), maxX(x1), maxY(y1) {}
    /// The geographic rectangle (minX = west, minY = south) rounded outward;
    /// a coordinate that is NaN opens that side completely.
    static WorldBox Of(const ZQ_Common::CZQRectDouble& r);
    /// A box that meets nothing, to grow with Add.
    static WorldBox Empty() { return WorldBox(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN); }

    bool Meets(const WorldBox& o) const { return maxX >= o.minX && minX <= o.maxX && maxY >= o.minY && minY <= o.maxY; }
    /// Grows the box to hold `o`.
    void Add(const WorldBox& o);
    /// The box grown by `dx` and `dy` units on each side, saturated.
    WorldBox Grown(int64_t dx, int64_t dy) const;

    int32_t minX = INT32_MIN;
    int32_t minY = INT32_MIN;
    int32_t maxX = INT32_MAX;
    int32_t maxY = INT32_MAX;
};

}  // namespace zqmap
