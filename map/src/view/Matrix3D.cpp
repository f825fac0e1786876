#include "Matrix3D.h"

#include "ZQSinCos.h"

namespace ZQ_Common {

CZQMatrix3D::CZQMatrix3D() : m{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0} {}
CZQMatrix3D::~CZQMatrix3D() {}

CZQMatrix3D CZQMatrix3D::Scale(double a, double b) {
    CZQMatrix3D r;
    r(0, 0) = a;
    r(1, 1) = b;
    return r;
}

CZQMatrix3D CZQMatrix3D::Rotation(double t) {
    CZQMatrix3D r;
    // Not std::sin/std::cos: their last bit differs between targets.
    double s, c;
    ZQSinCos(t, s, c);
    r(0, 0) = c;
    r(0, 1) = s;
    r(1, 0) = -s;
    r(1, 1) = c;
    return r;
}

CZQMatrix3D CZQMatrix3D::operator*(const CZQMatrix3D& b) const {
    const CZQMatrix3D& a = *this;
    CZQMatrix3D r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r(i, j) = (a(i, 2) * b(2, j) + a(i, 1) * b(1, j)) + a(i, 0) * b(0, j);
    return r;
}

}  // namespace ZQ_Common
