/*
 * Sets or copies both coordinates; assignment returns void, so a = b = c cannot compile.
 */
#include "ZQPointDouble.h"

namespace ZQ_Common {

CZQPointDouble::CZQPointDouble() : x(0.0), y(0.0) {}
CZQPointDouble::CZQPointDouble(double px, double py) : x(px), y(py) {}
void CZQPointDouble::operator=(const CZQPointDouble& other) {
    x = other.x;
    y = other.y;
}

}  // namespace ZQ_Common
