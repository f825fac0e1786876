// The 3 x 3 matrix: element layout and the product's order of operations.
// The view's matrices have one non-zero term per product element, so only
// general matrices show these.
#include <gtest/gtest.h>

#include "Matrix3D.h"

using namespace ZQ_Common;

namespace {

CZQMatrix3D Of(const double (&v)[9]) {
    CZQMatrix3D m;
    for (int i = 0; i < 9; ++i) m.m[i] = v[i];
    return m;
}

}  // namespace

TEST(Matrix3D, ProductIsRowByColumnInStorageOrder) {
    // Element (r, c) is m[3r + c]; (A·B)(i, j) sums A's row i against B's column j.
    const CZQMatrix3D a = Of({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const CZQMatrix3D b = Of({10, 11, 12, 13, 14, 15, 16, 17, 18});
    const double want[9] = {84, 90, 96, 201, 216, 231, 318, 342, 366};
    const CZQMatrix3D ab = a * b;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ab.m[i], want[i]) << i;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(ab(r, c), want[3 * r + c]);
    // The operands are not swapped: B·A differs.
    EXPECT_EQ((b * a)(0, 0), 138.0);
}

TEST(Matrix3D, ProductAddsThirdAndSecondTermsBeforeTheFirst) {
    // Terms t2 = 1e100, t1 = -1e100, t0 = 1: (t2 + t1) + t0 is 1, while
    // grouping t0 with either big term first loses it.
    const CZQMatrix3D a = Of({1, 1, 1, 1, 1, 1, 1, 1, 1});
    const CZQMatrix3D b = Of({1, 1, 1, -1e100, -1e100, -1e100, 1e100, 1e100, 1e100});
    const CZQMatrix3D ab = a * b;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ab.m[i], 1.0) << i;
}
