// A geographic rectangle.
#pragma once

#include "ZQBaseExport.h"

namespace ZQ_Common {

/// Four doubles in storage order: minimum x, minimum y, maximum x, maximum y.
class ZQ_BASE_API CZQRectDouble {
public:
    /// All four members 0.0.
    CZQRectDouble();
    /// Arguments in storage order: minX, minY, maxX, maxY.
    CZQRectDouble(double minX, double minY, double maxX, double maxY);
    ~CZQRectDouble();

    double minX;
    double minY;
    double maxX;
    double maxY;
};

}  // namespace ZQ_Common
