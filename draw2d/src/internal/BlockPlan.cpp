#include "BlockPlan.h"

#include <algorithm>

namespace ZQ_Common {
namespace Draw2DInternal {

BlockPlan BlockPlan::Make(const CZQRect* dest, int surfW, int surfH, const CZQRect* source, int srcW, int srcH,
                          const CZQPoint* origin) {
    const CZQRect whole(0, 0, srcW - 1, srcH - 1);
    const CZQRect& src = source ? *source : whole;
    const CZQRect surf(0, 0, surfW - 1, surfH - 1);
    const CZQRect& dst = dest ? *dest : surf;
    BlockPlan p{0, 0, 0, 0, 0, 0};
    if (dst.IsEmpty()) return p;
    int64_t x0 = dst.left, y0 = dst.top;
    int64_t x1 = static_cast<int64_t>(dst.right) + 1, y1 = static_cast<int64_t>(dst.bottom) + 1;
    if (origin) {
        // The source rectangle is the block; it is placed at origin and cut
        // to dest.
        if (src.IsEmpty()) return p;
        p.offX = static_cast<int64_t>(origin->x) - src.left;
        p.offY = static_cast<int64_t>(origin->y) - src.top;
        x0 = std::max<int64_t>(x0, src.left + p.offX);
        y0 = std::max<int64_t>(y0, src.top + p.offY);
        x1 = std::min<int64_t>(x1, static_cast<int64_t>(src.right) + 1 + p.offX);
        y1 = std::min<int64_t>(y1, static_cast<int64_t>(src.bottom) + 1 + p.offY);
    } else {
        // A block of dest's size, read from source's top-left corner.
        p.offX = static_cast<int64_t>(dst.left) - src.left;
        p.offY = static_cast<int64_t>(dst.top) - src.top;
    }
    // Inside the surface and inside the source image.
    x0 = std::max<int64_t>({x0, 0, p.offX});
    y0 = std::max<int64_t>({y0, 0, p.offY});
    x1 = std::min<int64_t>({x1, surfW, srcW + p.offX});
    y1 = std::min<int64_t>({y1, surfH, srcH + p.offY});
    p.x0 = x0;
    p.y0 = y0;
    p.x1 = x1;
    p.y1 = y1;
    return p;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
