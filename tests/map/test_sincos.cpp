// The view's own sine and cosine: correctly rounded values that every target
// reproduces bit for bit, and the view and matrix actually using them.
// Expected values are the correctly rounded results, computed with 300-bit
// arithmetic; several are arguments where the C library's result depends on
// the target (x86-64 with or without FMA, armel soft-float).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "../src/view/ZQSinCos.h"
#include "MapView.h"
#include "Matrix3D.h"

using namespace ZQ_Common;

namespace {

std::string Hex(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

struct Case {
    const char* what;
    double x;
    double sin;
    double cos;
};

const Case kCases[] = {
    // The tilt's angles as UpdateMatrix forms them (degrees times 0.017453292222222222).
    {"tilt 28", 0x1.f46bb931d23eap-2, 0x1.e0bd26c3d1908p-2, 0x1.c411b518708bcp-1},
    {"tilt 30", 0x1.0c1523361e586p-1, 0x1.ffffff7b1d053p-2, 0x1.bb67aeabe139ap-1},
    {"tilt 32", 0x1.1df469d353918p-1, 0x1.0f5193a566ff1p-1, 0x1.b2335c5838865p-1},
    {"tilt 45", 0x1.921fb4d12d84ap-1, 0x1.6a09e6169373cp-1, 0x1.6a09e6b95405cp-1},
    {"tilt 90", 0x1.921fb4d12d84ap+0, 0x1.ffffffffffffdp-1, 0x1.cc553391a6262p-26},
    {"tilt 10.153", 0x1.6ae98d16fbd1ap-3, 0x1.690417bd87c4ap-3, 0x1.f7fb7bbdc863fp-1},
    {"tilt 8.75", 0x1.38c353bf23672p-3, 0x1.378c76ecac1f6p-3, 0x1.fa0a851b928f3p-1},
    // Rotations.
    {"0.3", 0x1.3333333333333p-2, 0x1.2e9cd95baba33p-2, 0x1.e921dd42f09bap-1},
    {"25 degrees", 0x1.becde5da115a9p-2, 0x1.b0c2d77379853p-2, 0x1.d0079302dd767p-1},
    {"pi/2", 0x1.921fb54442d18p+0, 0x1p+0, 0x1.1a62633145c07p-54},
    {"-pi/2", -0x1.921fb54442d18p+0, -0x1p+0, 0x1.1a62633145c07p-54},
    {"pi", 0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1p+0},
    {"2 pi", 0x1.921fb54442d18p+2, -0x1.1a62633145c07p-52, 0x1p+0},
    {"-6.625", -0x1.a800ee9f6d5eap+2, -0x1.574c0692f0d39p-2, 0x1.e25eb6f26202bp-1},
    {"-6.435", -0x1.9bdc05130a29fp+2, -0x1.3656beff962e1p-3, 0x1.fa1669f0593a5p-1},
    // Close to multiples of pi/2, where the reduction cancels most bits.
    {"near -pi", -0x1.92204739d6638p+1, 0x1.23eb2723b7e97p-16, -0x1.fffffffeb31f9p-1},
    {"near pi/2", 0x1.921e8fffdbc6dp+0, 0x1.fffffffeb00a6p-1, 0x1.2544670a74449p-16},
    {"near 2 pi", 0x1.922009146fb16p+2, 0x1.4f40b37f0e864p-16, 0x1.fffffffe48f5ap-1},
    // Either side of the first reduction step.
    {"pi/4", 0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},
    {"above pi/4", 0x1.921fb54442d19p-1, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1},
    // Many turns, up to the largest argument reduced exactly.
    {"100", 100.0, -0x1.03425b78c4db8p-1, 0x1.b981dbf665fdfp-1},
    {"-1000.5", -1000.5, -0x1.fd948c50a7a0dp-1, 0x1.8dbff75eb664fp-4},
    {"123456.789", 0x1.e240c9fbe76c9p+16, -0x1.ff50e60ab53f9p-1, 0x1.a74d27c41b22ap-5},
    {"1e7 + 0.5", 0x1.312d010000000p+23, -0x1.0df07f3299480p-4, -0x1.fee30d67f71dfp-1},
    {"2^28 - 1", 0x1.ffffffe000000p+27, -0x1.92f7ded4de5d5p-2, -0x1.d6b063454023cp-1},
    // Small angles, on both sides of the x / 1 shortcut.
    {"1e-9", 0x1.12e0be826d695p-30, 0x1.12e0be826d695p-30, 0x1p+0},
    {"3e-8", 0x1.01b2b29a4692bp-25, 0x1.01b2b29a4692ap-25, 0x1.ffffffffffffcp-1},
};

}  // namespace

TEST(SinCos, CorrectlyRoundedOnEveryTarget) {
    for (const Case& c : kCases) {
        for (double sign : {1.0, -1.0}) {
            const double x = sign * c.x;
            double s = 0, co = 0;
            ZQSinCos(x, s, co);
            EXPECT_EQ(Hex(s), Hex(sign * c.sin)) << c.what << " sin, x = " << Hex(x);
            EXPECT_EQ(Hex(co), Hex(c.cos)) << c.what << " cos, x = " << Hex(x);
            EXPECT_EQ(Hex(ZQSin(x)), Hex(s));
            EXPECT_EQ(Hex(ZQCos(x)), Hex(co));
        }
    }
}

// Within one unit in the last place of the C library everywhere in ten
// turns: catches a wrong quadrant or a broken reduction between the table's
// points.
TEST(SinCos, AgreesWithTheCLibraryWithinOneUlp) {
    for (int i = -20000; i <= 20000; ++i) {
        const double x = i * 0.0031415 + 0.000123;
        double s = 0, c = 0;
        ZQSinCos(x, s, c);
        const double es = std::sin(x), ec = std::cos(x);
        ASSERT_LE(std::fabs(s - es), std::nextafter(std::fabs(es), 2.0) - std::fabs(es)) << Hex(x);
        ASSERT_LE(std::fabs(c - ec), std::nextafter(std::fabs(ec), 2.0) - std::fabs(ec)) << Hex(x);
    }
}

TEST(SinCos, EdgeValues) {
    double s = 1, c = 1;
    ZQSinCos(-0.0, s, c);
    EXPECT_TRUE(s == 0.0 && std::signbit(s));
    EXPECT_EQ(c, 1.0);
    for (double x : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
        ZQSinCos(x, s, c);
        EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << x;
    }
    // Beyond the exact reduction: finite, on the unit circle, and the same
    // for an argument and its negative.
    for (double x : {0x1p28, 1e300, -3.5e15}) {
        ZQSinCos(x, s, c);
        EXPECT_NEAR(s * s + c * c, 1.0, 1e-15) << x;
        double ns = 0, nc = 0;
        ZQSinCos(-x, ns, nc);
        EXPECT_EQ(ns, -s) << x;
        EXPECT_EQ(nc, c) << x;
    }
}

// The rotation matrix and the cached tilt come from these functions, not
// from the C library: each argument here is one the C library rounds the
// other way on at least one target.
TEST(SinCos, ViewAndMatrixUseThem) {
    const CZQMatrix3D a = CZQMatrix3D::Rotation(-0x1.a800ee9f6d5eap+2);
    EXPECT_EQ(Hex(a(0, 1)), Hex(-0x1.574c0692f0d39p-2));
    EXPECT_EQ(Hex(a(1, 0)), Hex(0x1.574c0692f0d39p-2));
    const CZQMatrix3D b = CZQMatrix3D::Rotation(-0x1.9bdc05130a29fp+2);
    EXPECT_EQ(Hex(b(0, 1)), Hex(-0x1.3656beff962e1p-3));

    // Lenth2Dto3D divides by a depth built from the cached cosine; with the
    // cosine one bit off these widths change.
    CZQMapView view(480, 272);
    view.AngleOf3D(10.153);
    view.UpdateMatrix(0, 0);
    EXPECT_EQ(Hex(view.Lenth2Dto3D(10.0, CZQPointDouble(240, 0))), Hex(0x1.069ef1668229fp+4));
    view.AngleOf3D(8.75);
    view.UpdateMatrix(0, 0);
    EXPECT_EQ(Hex(view.Lenth2Dto3D(10.0, CZQPointDouble(240, 100))), Hex(0x1.5c60565a58808p+4));
}
