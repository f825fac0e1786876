#include "VertexLoops.h"

#include "ZQTrunc.h"

namespace zqbench {

using ZQ_Common::CZQMapView;
using ZQ_Common::CZQMatrix3D;
using ZQ_Common::CZQPointDouble;
using ZQ_Common::ZQClamp32;
using ZQ_Common::ZQTrunc;

VertexLoops::Coefficients VertexLoops::From(const CZQMapView& view) {
    const double theta = view.AlwaysNorth() ? 0.0 : view.Rotate();
    const CZQMatrix3D m = CZQMatrix3D::Scale(1.0 / view.ScaleX(), -1.0 / view.ScaleY()) * CZQMatrix3D::Rotation(theta);
    Coefficients k{m(0, 0), m(0, 1), m(1, 0), m(1, 1), m(2, 0), m(2, 1), 0, 0, 0, 0};
    const CZQPointDouble c = view.Center();
    // Same expression and truncation as in Bare, so the centre itself gives a difference of 0 and
    // lands on the anchor.
    k.offsetX = ZQTrunc((k.m10 * c.y + k.m00 * c.x) + k.m20);
    k.offsetY = ZQTrunc((k.m11 * c.y + k.m01 * c.x) + k.m21);
    k.anchorX = view.CenterOnScreen().x;
    k.anchorY = view.CenterOnScreen().y;
    return k;
}

// The bare loop stays scalar, as the library converts one point per call:
// gcc is told per function, clang per loop (it has no optimize attribute).
#if defined(__clang__)
#  define ZQ_SCALAR_FUNCTION __attribute__((noinline))
#  define ZQ_SCALAR_LOOP _Pragma("clang loop vectorize(disable) interleave(disable)")
#else
#  define ZQ_SCALAR_FUNCTION __attribute__((noinline, optimize("no-tree-vectorize")))
#  define ZQ_SCALAR_LOOP
#endif

ZQ_SCALAR_FUNCTION int64_t VertexLoops::Bare(const Coefficients& k, const CZQPointDouble* points, size_t count) {
    int64_t sum = 0;
    ZQ_SCALAR_LOOP
    for (size_t i = 0; i < count; ++i) {
        const CZQPointDouble& gp = points[i];
        const double u = (k.m10 * gp.y + k.m00 * gp.x) + k.m20;
        const double v = (k.m11 * gp.y + k.m01 * gp.x) + k.m21;
        // Truncation comes before the subtraction: u = 1000.7, offset 990 and anchor 240 give 250.
        // Widening to 64 bits keeps the sum from overflowing before the clamp.
        const int32_t x = ZQClamp32(static_cast<int64_t>(ZQTrunc(u)) - k.offsetX + k.anchorX);
        const int32_t y = ZQClamp32(static_cast<int64_t>(ZQTrunc(v)) - k.offsetY + k.anchorY);
        // The unequal weights make swapped coordinates show: (1, 2) adds 5, (2, 1) adds 7.
        sum += static_cast<int64_t>(x) * 3 + y;
    }
    return sum;
}

__attribute__((noinline)) int64_t VertexLoops::Library(CZQMapView& view, const CZQPointDouble* points, size_t count) {
    int64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const tagPOINT p = view.GpToVp(points[i]);
        sum += static_cast<int64_t>(p.x) * 3 + p.y;
    }
    return sum;
}

}  // namespace zqbench
