// The per-vertex loops compared in the conversion benchmark.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ZQMap.h"

namespace zqbench {

/// The view's conversion written out inline, and the same points converted
/// through the library, each summed into a checksum so neither loop can be
/// optimised away and both can be checked against each other.
class VertexLoops {
public:
    /// What the view's conversion uses: the matrix elements, the integer
    /// offset and the anchor, taken from a view after UpdateMatrix(0, 0).
    struct Coefficients {
        double m00, m01, m10, m11, m20, m21;
        int32_t offsetX, offsetY, anchorX, anchorY;
    };
    /// Builds the coefficients the way the view does: the product of the
    /// scale and rotation matrices, and the truncated centre as the offset.
    static Coefficients From(const ZQ_Common::CZQMapView& view);

    /// The bare loop: four multiplications, four additions, two truncations
    /// and the offset and anchor, operation for operation as the view does
    /// them, kept scalar (as the device without a floating-point unit runs
    /// it).
    static int64_t Bare(const Coefficients& k, const ZQ_Common::CZQPointDouble* points, size_t count);
    /// CZQMapView::GpToVp called for every point.
    static int64_t Library(ZQ_Common::CZQMapView& view, const ZQ_Common::CZQPointDouble* points, size_t count);
};

}  // namespace zqbench
