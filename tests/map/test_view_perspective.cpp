// The view's perspective projection, width conversion and tilt stepping.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "MapView.h"

using namespace ZQ_Common;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

CZQMapView MakeRebuilt(unsigned w, unsigned h) {
    CZQMapView v(w, h);
    v.UpdateMatrix(0, 0);
    return v;
}

::testing::AssertionResult Pixel(const tagPOINT& got, int32_t x, int32_t y) {
    if (got.x == x && got.y == y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << "), want (" << x << ", " << y << ")";
}

struct Projection {
    int32_t px, py, x, y;
};

// Default tilt 30, magnification 3, eye distance 400 on a 480 x 272 screen.
const Projection kDefault480[] = {
    {240, 272, 240, 272},
    {0, 272, -480, 272},
    {240, 271, 240, 269},
    {240, 136, 240, 99},
    {240, 0, 240, 37},
    {0, 0, -20, 37},
    {479, 0, 499, 37},
    {240, -1000, 240, -55},
    // Far above the screen, toward the vanishing point (240, -94.94) but never on it.
    {0, -2000000000, 239, -94},
    {479, -2000000000, 240, -94},
};

}  // namespace

TEST(ViewPerspective, DefaultViewProjection) {
    CZQMapView v = MakeRebuilt(480, 272);
    for (const auto& c : kDefault480)
        EXPECT_TRUE(Pixel(v.View2DTo3D(tagPOINT{c.px, c.py}), c.x, c.y)) << c.px << "," << c.py;
}

TEST(ViewPerspective, LargerScreenMovesHorizonDown) {
    CZQMapView v = MakeRebuilt(800, 480);
    const Projection cases[] = {
        {400, 0, 400, 123}, {400, 480, 400, 480}, {0, 480, -800, 480}, {400, -2000000000, 400, 9},  // horizon at 9.06
    };
    for (const auto& c : cases) EXPECT_TRUE(Pixel(v.View2DTo3D(tagPOINT{c.px, c.py}), c.x, c.y)) << c.px << "," << c.py;
}

TEST(ViewPerspective, LowerEdgeIsMagnifiedAboutTheMiddleColumn) {
    // The row just below the screen keeps y = 2 * (height >> 1) and is
    // stretched by the magnification, whatever the tilt.
    const struct {
        unsigned w, h;
        int enlarged;
        double tilt;
        int32_t px, x, y;
    } cases[] = {
        {480, 272, 3, 30.0, 0, -480, 272},  {481, 273, 3, 30.0, 0, -480, 272},  {480, 272, 1, 30.0, 17, 17, 272},
        {480, 272, 5, 45.0, 250, 290, 272}, {480, 272, 2, 90.0, 480, 720, 272},
    };
    for (const auto& c : cases) {
        CZQMapView v(c.w, c.h);
        v.Enlarged(c.enlarged);
        v.AngleOf3D(c.tilt);
        v.UpdateMatrix(0, 0);
        EXPECT_TRUE(Pixel(v.View2DTo3D(tagPOINT{c.px, static_cast<int32_t>(c.h)}), c.x, c.y))
            << c.w << "x" << c.h << " E" << c.enlarged << " tilt " << c.tilt;
    }
}

TEST(ViewPerspective, TiltReachesProjectionOnlyThroughUpdateMatrix) {
    CZQMapView v(480, 272);
    // Before the first rebuild the cached sine and cosine are 0: every row
    // lands on the lower edge.
    EXPECT_TRUE(Pixel(v.View2DTo3D(tagPOINT{240, 0}), 240, 272));
    EXPECT_TRUE(Pixel(v.View2DTo3D(tagPOINT{0, 100}), -480, 272));
    v.UpdateMatrix(0, 0);
    v.AngleOf3D(45.0);
    for (const auto& c : kDefault480)
        EXPECT_TRUE(Pixel(v.View2DTo3D(tagPOINT{c.px, c.py}), c.x, c.y)) << c.px << "," << c.py;
    v.UpdateMatrix(0, 0);
    EXPECT_TRUE(Pixel(v.View2DTo3D(tagPOINT{240, 0}), 240, -44));
    // A scroll refreshes them too.
    v.AngleOf3D(30.0);
    v.UpdateMatrix(2, 0);
    EXPECT_TRUE(Pixel(v.View2DTo3D(tagPOINT{240, 0}), 240, 37));
}

TEST(ViewPerspective, WidthConversion) {
    CZQMapView v = MakeRebuilt(480, 272);
    const struct {
        double length, px, py, want, tol;
    } cases[] = {
        {10.0, 240.0, 272.0, 44.641, 0.5e-3},
        {10.0, 240.0, 0.0, 16.135, 0.5e-3},
        {-10.0, 0.0, 0.0, 16.135, 0.5e-3},  // never negative; x does not matter
        // Exact results of ((LE*c + 1) / (((H - y) * E) * c + D)) * D * length
        // in that order; any other grouping rounds differently here.
        {10.0, 240.0, 66.0, 19.09360119951881, 0.0},
        {7.0, 3.0, 49.0, 12.762767731946582, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(v.Lenth2Dto3D(c.length, CZQPointDouble(c.px, c.py)), c.want, c.tol) << c.length << " at " << c.py;

    // The cached cosine comes from 30 * 0.017453292222222222, not 30 * pi / 180:
    // on the lower edge with factor 1 the result is c + 1.
    v.LengthEnlarged(1);
    EXPECT_EQ(v.Lenth2Dto3D(1.0, CZQPointDouble(0.0, 272.0)), 1.8660254082502548);
    v.LengthEnlarged(0);
    EXPECT_EQ(v.Lenth2Dto3D(5.0, CZQPointDouble(0.0, 272.0)), 5.0);

    // Facing the eye the factor is about 1 everywhere.
    CZQMapView upright(480, 272);
    upright.AngleOf3D(90.0);
    upright.UpdateMatrix(0, 0);
    for (double y : {272.0, 136.0, 0.0, -500.0})
        EXPECT_NEAR(upright.Lenth2Dto3D(10.0, CZQPointDouble(240.0, y)), 10.0, 1e-5) << y;
}

TEST(ViewPerspective, TiltStepsStayBetween28And32) {
    const struct {
        double start;
        bool up;  // LookUp, else OverLook
        int times;
        double want;
    } cases[] = {
        {30.0, true, 1, 29.0},  {30.0, true, 3, 28.0},  {30.0, false, 1, 31.0},   {30.0, false, 3, 32.0},
        {28.5, true, 1, 27.5},  {28.5, true, 3, 27.5},  {31.5, false, 3, 32.5},   {28.0, true, 1, 28.0},
        {32.0, false, 1, 32.0}, {100.0, true, 2, 98.0}, {100.0, false, 1, 100.0}, {-5.0, false, 2, -3.0},
        {-5.0, true, 1, -5.0},
    };
    for (const auto& c : cases) {
        CZQMapView v(480, 272);
        v.AngleOf3D(c.start);
        for (int i = 0; i < c.times; ++i) c.up ? v.LookUp() : v.OverLook();
        EXPECT_EQ(v.AngleOf3D(), c.want) << c.start << (c.up ? " up x" : " over x") << c.times;
    }
}

TEST(ViewPerspective, EyeLineSplitsTheFlatScreen) {
    // Default view: the eye line lies at flat row 425.96. Just above it points
    // fly far out; just below they come back mirrored to the other side.
    CZQMapView v = MakeRebuilt(480, 272);
    EXPECT_LT(v.View2DTo3D(tagPOINT{0, 425}).x, -100000);
    EXPECT_GT(v.View2DTo3D(tagPOINT{0, 426}).x, 1000000);
    EXPECT_GT(v.Lenth2Dto3D(1.0, CZQPointDouble(0.0, 425.0)), 100.0);
    EXPECT_GT(v.Lenth2Dto3D(1.0, CZQPointDouble(0.0, 426.0)), 100.0);
}

TEST(ViewUndefinedInputs, PointOnTheEyeLineSaturatesOrGivesZero) {
    // Tilt 0 and magnification 1 put the eye line exactly on row 672, where
    // the depth is 0: infinite results saturate, 0 * inf (NaN) gives 0.
    CZQMapView v(480, 272);
    v.AngleOf3D(0.0);
    v.Enlarged(1);
    v.UpdateMatrix(0, 0);
    const Projection cases[] = {
        {240, 672, 0, kMax},    {0, 672, kMin, kMax},
        {480, 672, kMax, kMax}, {0, 1000, 532, -29},  // below: finite and mirrored
        {kMin, kMax, 640, 135},                       // the extreme rows stay finite
        {kMax, kMin, 639, 136},
    };
    for (const auto& c : cases) EXPECT_TRUE(Pixel(v.View2DTo3D(tagPOINT{c.px, c.py}), c.x, c.y)) << c.px << "," << c.py;
    EXPECT_EQ(v.Lenth2Dto3D(2.0, CZQPointDouble(0.0, 672.0)), std::numeric_limits<double>::infinity());
}
