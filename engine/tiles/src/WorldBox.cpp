#include "ZQ_Common/Tiles/WorldBox.h"

#include <algorithm>

namespace zqmap {

namespace {

// One side in units: truncation lands within a unit of the exact value, so
// one more unit outward holds it. NaN opens the side.
int32_t Low(double degrees) {
    if (degrees != degrees) return INT32_MIN;
    return ZQ_Common::ZQClamp32(static_cast<int64_t>(ZQ_Common::ZQTrunc(degrees * WorldBox::kUnitsPerDegree)) - 1);
}

int32_t High(double degrees) {
    if (degrees != degrees) return INT32_MAX;
    return ZQ_Common::ZQClamp32(static_cast<int64_t>(ZQ_Common::ZQTrunc(degrees * WorldBox::kUnitsPerDegree)) + 1);
}

}  // namespace

WorldBox WorldBox::Of(const ZQ_Common::CZQRectDouble& r) {
    return WorldBox(Low(r.minX), Low(r.minY), High(r.maxX), High(r.maxY));
}

void WorldBox::Add(const WorldBox& o) {
    minX = std::min(minX, o.minX);
    minY = std::min(minY, o.minY);
    maxX = std::max(maxX, o.maxX);
    maxY = std::max(maxY, o.maxY);
}

WorldBox WorldBox::Grown(int64_t dx, int64_t dy) const {
    return WorldBox(ZQ_Common::ZQClamp32(minX - dx), ZQ_Common::ZQClamp32(minY - dy), ZQ_Common::ZQClamp32(maxX + dx),
                    ZQ_Common::ZQClamp32(maxY + dy));
}

}  // namespace zqmap
