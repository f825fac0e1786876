// Where an unscaled image block lands on a surface.
#pragma once

#include <cstdint>

#include "ZQPoint.h"
#include "ZQRect.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// Surface columns [x0, x1) and rows [y0, y1) of a block copy, the source
/// pixel of surface pixel (x, y) being (x − offX, y − offY). The placement
/// rules of both DrawImage forms, in 64 bits so that no int32 rectangle or
/// point can overflow.
struct BlockPlan {
    int64_t x0, y0, x1, y1;
    int64_t offX, offY;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    /// dest null: the whole surface; source null: the whole source image.
    /// origin null: a block of dest's size read from source's top-left
    /// corner; otherwise source itself, placed at origin and cut to dest.
    static BlockPlan Make(const CZQRect* dest, int surfaceWidth, int surfaceHeight, const CZQRect* source,
                          int sourceWidth, int sourceHeight, const CZQPoint* origin);
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
