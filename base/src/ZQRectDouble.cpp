#include "ZQRectDouble.h"

namespace ZQ_Common {

CZQRectDouble::CZQRectDouble() : minX(0.0), minY(0.0), maxX(0.0), maxY(0.0) {}
CZQRectDouble::CZQRectDouble(double x0, double y0, double x1, double y1) : minX(x0), minY(y0), maxX(x1), maxY(y1) {}
CZQRectDouble::~CZQRectDouble() {}

}  // namespace ZQ_Common
