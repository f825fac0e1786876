/*
 * Builds points, at the origin by default; long coordinates go through ZQClamp32 first.
 */
#include "ZQPoint.h"

#include "ZQTrunc.h"

namespace ZQ_Common {

CZQPoint::CZQPoint() : x(0), y(0) {}
CZQPoint::CZQPoint(tagPOINT p) : x(p.x), y(p.y) {}
CZQPoint::CZQPoint(long px, long py) : x(ZQClamp32(px)), y(ZQClamp32(py)) {}
CZQPoint::~CZQPoint() {}

}  // namespace ZQ_Common
