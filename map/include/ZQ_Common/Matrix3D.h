// The 3 × 3 matrix of the view's flat transform.
#pragma once

#include "ZQMapExport.h"

namespace ZQ_Common {

/// Nine doubles stored row by row, element (r, c) at 3·r + c. A point is the
/// row vector [x, y, 1] multiplied from the left:
/// x' = x·(0,0) + y·(1,0) + (2,0), y' = x·(0,1) + y·(1,1) + (2,1).
class ZQ_MAP_API CZQMatrix3D {
public:
    /// The identity.
    CZQMatrix3D();
    ~CZQMatrix3D();

    /// (0,0) = a, (1,1) = b, (2,2) = 1, all else 0.
    static CZQMatrix3D Scale(double a, double b);
    /// Rotation by t radians: (0,0) = cos t, (0,1) = sin t, (1,0) = −sin t,
    /// (1,1) = cos t, (2,2) = 1, all else 0.
    static CZQMatrix3D Rotation(double t);
    /// Element (i, j) = (A(i,2)·B(2,j) + A(i,1)·B(1,j)) + A(i,0)·B(0,j),
    /// added in exactly this order.
    CZQMatrix3D operator*(const CZQMatrix3D& b) const;

    double& operator()(int r, int c) { return m[3 * r + c]; }
    double operator()(int r, int c) const { return m[3 * r + c]; }

    double m[9];
};

}  // namespace ZQ_Common
