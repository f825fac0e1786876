// An integer point of the drawing library.
#pragma once

#include <cstdint>

#include "ZQDraw2DExport.h"
#include "ZQPlatform.h"

namespace ZQ_Common {

/// Integer pixel point. The long constructor saturates to the int32 range.
class ZQ_DRAW2D_API CZQPoint {
public:
    CZQPoint();
    CZQPoint(tagPOINT p);
    CZQPoint(long x, long y);
    ~CZQPoint();

    int32_t x;
    int32_t y;
};

}  // namespace ZQ_Common
