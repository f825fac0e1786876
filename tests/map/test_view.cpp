// The view's flat transform, its rebuild flag, copying, and the visible area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "MapView.h"

using namespace ZQ_Common;

namespace {

// The nearest double to a quarter turn, so its cosine is about 6e-17, not 0. The residue is
// harmless in pixel checks, where truncation removes it, but it is why the checks of converted
// coordinates after such a turn need a small tolerance.
constexpr double kHalfPi = 1.5707963267948966;
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Tolerance for values given to five decimals.
constexpr double k5 = 0.5e-5;

// The usual 480 x 272 view on (116.38, 39.9) at 0.00001 units per pixel.
CZQMapView MakeCityView() {
    CZQMapView v(480, 272);
    v.SetCenter(CZQPointDouble(116.38, 39.9));
    v.SetScaleXY(0.00001, 0.00001);
    // The centre and scales set above are only stored. UpdateMatrix with two zeros builds the
    // matrices from them and recomputes the offset that puts the centre at the anchor; without
    // this call the view would still convert with identity matrices.
    v.UpdateMatrix(0, 0);
    return v;
}

::testing::AssertionResult Pixel(const tagPOINT& got, int32_t x, int32_t y) {
    // Returning an AssertionResult, not a bool, makes a failure print both points, and lets
    // callers also demand a mismatch through EXPECT_FALSE.
    if (got.x == x && got.y == y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << "), want (" << x << ", " << y << ")";
}

// The comparison accepts a difference equal to tol, so a tolerance of 0 demands exact equality.
void ExpectRect(const CZQRectDouble& r, double minX, double minY, double maxX, double maxY, double tol) {
    EXPECT_NEAR(r.minX, minX, tol);
    EXPECT_NEAR(r.minY, minY, tol);
    EXPECT_NEAR(r.maxX, maxX, tol);
    EXPECT_NEAR(r.maxY, maxY, tol);
}

}  // namespace

TEST(ViewTransform, ConstructionAnchorsAtHalfSizeAndStartsDirty) {
    const struct {
        unsigned w, h;
        int32_t ax, ay;
    } cases[] = {
        {480, 272, 240, 136}, {481, 273, 240, 136}, {1, 1, 0, 0}, {0, 0, 0, 0}, {4294967295u, 7, 2147483647, 3}};
    for (const auto& c : cases) {
        CZQMapView v(c.w, c.h);
        EXPECT_TRUE(Pixel(v.CenterOnScreen(), c.ax, c.ay)) << c.w << "x" << c.h;
        EXPECT_EQ(v.Width(), c.w);
        EXPECT_EQ(v.Height(), c.h);
    }
    CZQMapView v(480, 272);
    EXPECT_EQ(v.ScaleX(), 1.0);
    EXPECT_EQ(v.ScaleY(), 1.0);
    EXPECT_EQ(v.Rotate(), 0.0);
    EXPECT_TRUE(v.AlwaysNorth());
    EXPECT_FALSE(v.GetMode());
    EXPECT_EQ(v.Center().x, 0.0);
    EXPECT_EQ(v.Center().y, 0.0);
    EXPECT_EQ(v.AngleOf3D(), 30.0);
    EXPECT_TRUE(v.IsDiffrentMode());
    // Before any rebuild the matrices are the identity and the offset 0.
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(10.7, -3.2)), 250, 133));
    v.UpdateMatrix(0, 0);
    EXPECT_FALSE(v.IsDiffrentMode());
}

// In 1/64 pixel the centre lands on the anchor, where GpToVp's truncated
// offset leaves it up to a pixel off; a scroll moves every point by whole
// pixels exactly and keeps the fraction; a rebuild reproduces a fraction
// from a centre placed by KeptFraction.
TEST(ViewTransform, FixedPointsPlaceTheCentreOnTheAnchorAndFollowScrolls) {
    CZQMapView v = MakeCityView();
    const tagPOINT c = v.GpToVpFixed(CZQPointDouble(116.38, 39.9));
    EXPECT_NEAR(c.x, 240 * 64, 1);
    EXPECT_NEAR(c.y, 136 * 64, 1);
    const CZQPointDouble g(116.381, 39.9005);
    const tagPOINT p = v.GpToVpFixed(g), whole = v.GpToVp(g);
    EXPECT_NEAR(p.x, 340 * 64, 1);
    EXPECT_NEAR(p.y, 86 * 64, 1);
    EXPECT_LE(std::abs(p.x / 64 - whole.x), 1);
    const CZQPointDouble fraction = v.OffsetFraction();
    v.UpdateMatrix(5, -3);
    const tagPOINT q = v.GpToVpFixed(g);
    EXPECT_EQ(q.x, p.x + 5 * 64);
    EXPECT_EQ(q.y, p.y - 3 * 64);
    EXPECT_EQ(v.OffsetFraction().x, fraction.x);
    // A settled centre: the offset after the scroll plus the kept fraction.
    const tagPOINT origin = v.GpToVp(CZQPointDouble(0, 0));
    const double ox = 240.0 - origin.x, oy = 136.0 - origin.y;
    v.SetCenter(v.VpToGp(CZQPointDouble(240 + CZQMapView::KeptFraction(fraction.x, ox),
                                        136 + CZQMapView::KeptFraction(fraction.y, oy))));
    v.UpdateMatrix(0, 0);
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(0, 0)), origin.x, origin.y)) << "the same integer offset";
    const tagPOINT r = v.GpToVpFixed(g);
    EXPECT_NEAR(r.x, q.x, 1);
    EXPECT_NEAR(r.y, q.y, 1);
    const struct {
        double fraction, side, kept;
    } kept[] = {{0.25, 7, 0.25},
                {-0.25, 7, 0.25},
                {0.25, -7, -0.25},
                {0, 7, 1.0 / 1024},
                {0.9999999, 7, 1 - 1.0 / 1024},
                {-0.9999999, -7, -1 + 1.0 / 1024},
                {NAN, 7, 0.5}};
    for (const auto& k : kept) EXPECT_EQ(CZQMapView::KeptFraction(k.fraction, k.side), k.kept) << k.fraction;
    // A settled centre keeps the view's fraction only with sub-pixel
    // placement; whole pixels settle in the middle of the pixel.
    EXPECT_FALSE(v.SubPixel());
    EXPECT_EQ(v.SettleFraction().x, 0.5);
    EXPECT_EQ(v.SettleFraction().y, 0.5);
    v.SetSubPixel(true);
    EXPECT_EQ(v.SettleFraction().x, v.OffsetFraction().x);
    EXPECT_EQ(v.SettleFraction().y, v.OffsetFraction().y);
}

TEST(ViewTransform, CityViewConvertsBothWays) {
    CZQMapView v = MakeCityView();
    // 1 / 0.00001 is 99999.99999999999: the offset is the truncation toward
    // zero of 11637999.999999998 and -3989999.999999999.
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(0.0, 0.0)), 240 - 11637999, 136 + 3989999));
    const struct {
        double gx, gy;
        int32_t x, y;
    } cases[] = {
        {116.38, 39.9, 240, 136},
        {116.381, 39.9005, 340, 86},
        {116.379, 39.8995, 140, 186},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(c.gx, c.gy)), c.x, c.y)) << c.gx << "," << c.gy;

    // The anchor converts back to the image of the integer offset, not the centre.
    const CZQPointDouble g = v.VpToGp(CZQPointDouble(240.0, 136.0));
    EXPECT_NEAR(g.x, 116.37999, k5);
    EXPECT_NEAR(g.y, 39.89999, k5);
    EXPECT_NE(g.x, 116.38);
    // Fractional screen positions are not truncated.
    const CZQPointDouble h = v.VpToGp(CZQPointDouble(240.5, 135.5));
    EXPECT_NEAR(h.x, 116.379995, 0.5e-6);
    EXPECT_NEAR(h.y, 39.899995, 0.5e-6);
}

TEST(ViewTransform, RotationTurnsClockwiseUnlessNorthUp) {
    const struct {
        bool north;
        double rotate;
        int32_t ex, ey;  // image of geographic (10, 0)
        int32_t nx, ny;  // image of geographic (0, 10)
    } cases[] = {
        {false, kHalfPi, 240, 146, 250, 136}, {true, kHalfPi, 250, 136, 240, 126},   {true, 0.7, 250, 136, 240, 126},
        {false, 0.0, 250, 136, 240, 126},     {false, -kHalfPi, 240, 126, 230, 136},
    };
    for (const auto& c : cases) {
        CZQMapView v(480, 272);
        v.AlwaysNorth(c.north);
        v.Rotate(c.rotate);
        v.UpdateMatrix(0, 0);
        EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(10.0, 0.0)), c.ex, c.ey)) << c.north << " " << c.rotate;
        EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(0.0, 10.0)), c.nx, c.ny)) << c.north << " " << c.rotate;
        EXPECT_EQ(v.Rotate(), c.rotate);
    }
}

TEST(ViewTransform, UnequalScalesWithRotationApplyScaleBeforeRotation) {
    // Geographic x is stretched by 1/2 and y by 1/4 before the turn; the
    // opposite order would mix the scales.
    CZQMapView v(480, 272);
    v.SetScaleXY(2.0, 4.0);
    v.AlwaysNorth(false);
    v.Rotate(kHalfPi);
    v.UpdateMatrix(0, 0);
    // 40 / 2 = 20 pixels, turned from right to down: 136 + 20 = 156. Scaling after the turn would
    // divide by the y scale instead and give 136 + 10 = 146.
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(40.0, 0.0)), 240, 156));
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(0.0, 40.0)), 250, 136));
    // The inverse has to undo the turn first and the scales second; these are the same two points
    // taken back from their pixels.
    const CZQPointDouble e = v.VpToGp(CZQPointDouble(240.0, 156.0));
    EXPECT_NEAR(e.x, 40.0, 1e-12);
    EXPECT_NEAR(e.y, 0.0, 1e-12);
    const CZQPointDouble n = v.VpToGp(CZQPointDouble(250.0, 136.0));
    EXPECT_NEAR(n.x, 0.0, 1e-12);
    EXPECT_NEAR(n.y, 40.0, 1e-12);
}

TEST(ViewTransform, ScrollShiftsOffsetOnly) {
    CZQMapView v = MakeCityView();
    // A nonzero argument makes the call a scroll: the amounts are subtracted from the offset, so
    // the picture moves by (10, -5) pixels while the stored centre stays. The x offset goes from
    // 11637999 to 11637989.
    v.UpdateMatrix(10, -5);
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.38, 39.9)), 250, 131));
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(0.0, 0.0)), 240 - 11637989, 136 + 3989994));
    EXPECT_EQ(v.Center().x, 116.38);
    EXPECT_EQ(v.Center().y, 39.9);
    EXPECT_FALSE(v.IsDiffrentMode());
    // Scrolls accumulate.
    v.UpdateMatrix(-3, 7);
    // The two scrolls add up to (7, 2), hence 240 + 7 and 136 + 2.
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.38, 39.9)), 247, 138));
    // What now sits at the anchor is the inverse of the anchor.
    const CZQPointDouble g = v.VpToGp(CZQPointDouble(240.0, 136.0));
    // The offset is now (11637999 - 7, -3989999 - 2), which the inverse matrix takes to 11637992 *
    // 0.00001 and 3990001 * 0.00001.
    EXPECT_NEAR(g.x, 116.37992, k5);
    EXPECT_NEAR(g.y, 39.90001, k5);
}

TEST(ViewTransform, ScrollRebuildsMatricesButKeepsOffset) {
    CZQMapView v = MakeCityView();
    v.SetScaleXY(0.00002, 0.00002);
    // Any scroll recomputes the matrices from the current scales, but it moves the old offset
    // instead of deriving a new one. After a scale change the centre therefore lands far from the
    // anchor until a call with two zeros.
    v.UpdateMatrix(1, 0);
    // New matrix (1 / 0.00002 = 49999.99999999999) against the old, scrolled offset.
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.38, 39.9)), 5818999 - 11637998 + 240, -1994999 + 3989999 + 136));
    v.UpdateMatrix(0, 0);
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.38, 39.9)), 240, 136));
}

TEST(ViewTransform, NewCentreReachesAnchorOnlyOnFullRebuild) {
    CZQMapView v = MakeCityView();
    v.SetCenter(CZQPointDouble(116.39, 39.91));
    // The scroll works from the offset of the old centre, so that centre moves 3 pixels right and
    // the new one has no influence yet.
    v.UpdateMatrix(3, 0);
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.38, 39.9)), 243, 136));
    EXPECT_FALSE(Pixel(v.GpToVp(CZQPointDouble(116.39, 39.91)), 240, 136));
    v.UpdateMatrix(0, 0);
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.39, 39.91)), 240, 136));

    // This setter behaves like SetCenter: it stores the value, leaves the flag alone and moves
    // nothing on screen until the next full rebuild.
    v.Center(CZQPointDouble(116.38, 39.9));
    EXPECT_FALSE(v.IsDiffrentMode());
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.39, 39.91)), 240, 136));
    v.UpdateMatrix(0, 0);
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.38, 39.9)), 240, 136));
}

TEST(ViewTransform, CenterOnScreenMovesCentreAtOnceWithLastMatrices) {
    CZQMapView v = MakeCityView();
    v.UpdateMatrix(10, -5);                         // a scroll the new offset discards
    v.SetCenter(CZQPointDouble(116.381, 39.9005));  // not yet at the anchor
    v.ScaleX(0.00002);                              // not yet in the matrices
    v.CenterOnScreen(tagPOINT{100, 50});
    EXPECT_TRUE(Pixel(v.CenterOnScreen(), 100, 50));
    EXPECT_TRUE(v.IsDiffrentMode());
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.381, 39.9005)), 100, 50));
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.38, 39.9)), 0, 100));
    v.UpdateMatrix(0, 0);
    EXPECT_FALSE(v.IsDiffrentMode());
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.381, 39.9005)), 100, 50));
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.38, 39.9)), 50, 100));
}

TEST(ViewTransform, SetViewSizeKeepsAnchorAndFlag) {
    CZQMapView v = MakeCityView();
    // Resizing does not move the anchor to the new middle, which would be (400, 240). A caller who
    // wants it there has to set it through CenterOnScreen, which also raises the rebuild flag.
    v.SetViewSize(800, 480);
    EXPECT_EQ(v.Width(), 800u);
    EXPECT_EQ(v.Height(), 480u);
    EXPECT_TRUE(Pixel(v.CenterOnScreen(), 240, 136));
    EXPECT_FALSE(v.IsDiffrentMode());
    v.UpdateMatrix(0, 0);
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(116.38, 39.9)), 240, 136));
}

TEST(ViewTransform, RoundTripStaysWithinOnePixel) {
    const CZQPointDouble centres[] = {{0.0, 0.0}, {116.38, 39.9}, {-73.985, 40.758}, {179.9, -89.9}, {13.4, 52.52}};
    const struct { double sx, sy; } scales[] = {{1.0, 1.0}, {0.00001, 0.00001}, {0.0003, 0.0007}, {2.5, 0.5}};
    const struct {
        bool north;
        double rotate;
    } turns[] = {{true, 1.0}, {false, 0.3}, {false, kHalfPi}, {false, -2.0}, {false, 3.141592653589793}};
    for (const auto& c : centres)
        for (const auto& s : scales)
            for (const auto& t : turns) {
                CZQMapView v(480, 272);
                v.SetCenter(c);
                v.SetScaleXY(s.sx, s.sy);
                v.AlwaysNorth(t.north);
                v.Rotate(t.rotate);
                v.UpdateMatrix(0, 0);
                v.UpdateMatrix(17, -9);  // the offset cancels out of the round trip
                // Measured in pixels (each axis over its scale) the error is
                // one truncation per screen axis, turned: under a pixel's diagonal.
                const double diagonal = std::sqrt(2.0) * (1.0 + 1e-9);
                for (int i = -3; i <= 3; ++i)
                    for (int j = -3; j <= 3; ++j) {
                        const CZQPointDouble p(c.x + i * 97.3 * s.sx, c.y + j * 61.7 * s.sy);
                        const tagPOINT q = v.GpToVp(p);
                        const CZQPointDouble back =
                            v.VpToGp(CZQPointDouble(static_cast<double>(q.x), static_cast<double>(q.y)));
                        EXPECT_LT(std::hypot((back.x - p.x) / s.sx, (back.y - p.y) / s.sy), diagonal)
                            << "centre " << c.x << "," << c.y << " scale " << s.sx << "," << s.sy << " turn "
                            << t.rotate << " point " << i << "," << j;
                    }
            }
}

TEST(ViewState, WhichSettersRequestFullRebuild) {
    const struct {
        const char* name;
        std::function<void(CZQMapView&)> set;
        bool raises;
    } cases[] = {
        {"ScaleX", [](CZQMapView& v) { v.ScaleX(2.0); }, true},
        {"ScaleY", [](CZQMapView& v) { v.ScaleY(2.0); }, true},
        {"AlwaysNorth", [](CZQMapView& v) { v.AlwaysNorth(false); }, true},
        {"AlwaysNorth same value", [](CZQMapView& v) { v.AlwaysNorth(true); }, true},
        {"CenterOnScreen",
         [](CZQMapView& v) {
             v.CenterOnScreen(tagPOINT{1, 2});
         },
         true},
        {"SetScaleXY", [](CZQMapView& v) { v.SetScaleXY(2.0, 3.0); }, false},
        {"Rotate", [](CZQMapView& v) { v.Rotate(1.0); }, false},
        {"SetCenter", [](CZQMapView& v) { v.SetCenter(CZQPointDouble(5.0, 6.0)); }, false},
        {"Center", [](CZQMapView& v) { v.Center(CZQPointDouble(5.0, 6.0)); }, false},
        {"SetViewSize", [](CZQMapView& v) { v.SetViewSize(10, 10); }, false},
        {"SetMode(false)", [](CZQMapView& v) { v.SetMode(false); }, false},
        {"AngleOf3D", [](CZQMapView& v) { v.AngleOf3D(45.0); }, false},
        {"LookUp", [](CZQMapView& v) { v.LookUp(); }, false},
        {"OverLook", [](CZQMapView& v) { v.OverLook(); }, false},
        {"Enlarged", [](CZQMapView& v) { v.Enlarged(5); }, false},
        {"LengthEnlarged", [](CZQMapView& v) { v.LengthEnlarged(5); }, false},
        {"scroll", [](CZQMapView& v) { v.UpdateMatrix(4, 4); }, false},
    };
    for (const auto& c : cases) {
        CZQMapView v(480, 272);
        v.UpdateMatrix(0, 0);
        c.set(v);
        EXPECT_EQ(v.IsDiffrentMode(), c.raises) << c.name;
        // A scroll never clears the flag; only a full rebuild does.
        v.UpdateMatrix(1, 1);
        EXPECT_EQ(v.IsDiffrentMode(), c.raises) << c.name;
        v.UpdateMatrix(0, 0);
        EXPECT_FALSE(v.IsDiffrentMode()) << c.name;
    }
}

TEST(ViewState, PerspectiveModeAlwaysAsksForFullRebuild) {
    CZQMapView v(480, 272);
    v.SetMode(true);
    EXPECT_TRUE(v.GetMode());
    v.UpdateMatrix(0, 0);
    // The query is true if either the mode or the flag is set, so a full rebuild cannot make it
    // false in perspective mode. Leaving the mode below shows that the flag itself had been
    // cleared.
    EXPECT_TRUE(v.IsDiffrentMode());
    // The flat conversions do not depend on the mode.
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(10.0, 0.0)), 250, 136));
    v.SetMode(false);
    EXPECT_FALSE(v.IsDiffrentMode());
}

namespace {

// A view in which every field differs from a new view's and from what the
// getters alone would imply: the matrices lag the scales, the cached
// sine and cosine lag the tilt, the offset carries a scroll.
CZQMapView MakeEveryFieldSet() {
    CZQMapView v(640, 360);
    v.SetCenter(CZQPointDouble(13.4, 52.52));
    v.SetScaleXY(0.0001, 0.0002);
    v.AlwaysNorth(false);
    v.Rotate(0.4);
    v.CenterOnScreen(tagPOINT{300, 200});
    v.Enlarged(2);
    v.LengthEnlarged(6);
    v.AngleOf3D(40.0);
    v.UpdateMatrix(0, 0);
    v.UpdateMatrix(7, -3);
    // From here on values change without a rebuild. A copy that derived its matrices from the
    // getters would use these scales instead of the 0.0001 and 0.0002 built in above, and its
    // pixels would differ.
    v.SetScaleXY(0.5, 0.25);
    v.Rotate(1.1);
    v.AngleOf3D(31.0);
    v.SetViewSize(700, 400);
    v.SetMode(true);
    return v;
}

// Takes both views by mutable reference because the last step switches their mode off. The views
// are spent afterwards, so each call needs a fresh reference. Values are compared exactly, since
// copying must not alter a single bit.
void ExpectSameView(CZQMapView& a, CZQMapView& b) {
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_EQ(a.ScaleX(), b.ScaleX());
    EXPECT_EQ(a.ScaleY(), b.ScaleY());
    EXPECT_EQ(a.Rotate(), b.Rotate());
    EXPECT_EQ(a.AlwaysNorth(), b.AlwaysNorth());
    EXPECT_EQ(a.Center().x, b.Center().x);
    EXPECT_EQ(a.Center().y, b.Center().y);
    EXPECT_EQ(a.CenterOnScreen(), b.CenterOnScreen());
    EXPECT_EQ(a.GetMode(), b.GetMode());
    EXPECT_EQ(a.IsDiffrentMode(), b.IsDiffrentMode());
    EXPECT_EQ(a.AngleOf3D(), b.AngleOf3D());
    // The origin gives a flat pixel of 0 whatever the matrix is, so it shows the offset and anchor
    // alone; the other two points bring in the matrix.
    const CZQPointDouble geo[] = {{13.4, 52.52}, {13.41, 52.5}, {0.0, 0.0}};
    for (const auto& g : geo) EXPECT_EQ(a.GpToVp(g), b.GpToVp(g));
    const CZQPointDouble scr[] = {{0.0, 0.0}, {300.0, 200.0}, {699.5, 10.25}};
    for (const auto& s : scr) {
        EXPECT_EQ(a.VpToGp(s).x, b.VpToGp(s).x);
        EXPECT_EQ(a.VpToGp(s).y, b.VpToGp(s).y);
        // The cached tilt values are not read through a getter here. They are compared through
        // results that depend on them.
        EXPECT_EQ(a.Lenth2Dto3D(3.0, s), b.Lenth2Dto3D(3.0, s));
    }
    const tagPOINT flat[] = {{0, 0}, {350, 399}, {700, 100}};
    for (const auto& f : flat) EXPECT_EQ(a.View2DTo3D(f), b.View2DTo3D(f));
    // The rebuild flag, hidden behind the mode above.
    a.SetMode(false);
    b.SetMode(false);
    EXPECT_EQ(a.IsDiffrentMode(), b.IsDiffrentMode());
}

}  // namespace

TEST(ViewState, CopyAndAssignmentCopyEveryField) {
    // Compared with a view built the same way, since the check changes both.
    const CZQMapView source = MakeEveryFieldSet();
    CZQMapView copied(source);
    CZQMapView reference = MakeEveryFieldSet();
    ExpectSameView(copied, reference);

    CZQMapView assigned(10, 20);
    CZQMapView& result = (assigned = source);
    EXPECT_EQ(&result, &assigned);
    CZQMapView reference2 = MakeEveryFieldSet();
    ExpectSameView(assigned, reference2);
}

TEST(ViewUndefinedInputs, ZeroScaleGivesAnchorOrSaturatedPixels) {
    {
        // North up: every element of the pixel sum meets inf * 0, so each
        // pixel is NaN before the offset, i.e. 0, and every point lands on the anchor.
        CZQMapView v(480, 272);
        v.SetCenter(CZQPointDouble(116.38, 39.9));
        v.SetScaleXY(0.0, 0.0);
        v.UpdateMatrix(0, 0);
        const CZQPointDouble pts[] = {{116.38, 39.9}, {0.0, 0.0}, {-5.0, 1e300}};
        for (const auto& p : pts) EXPECT_TRUE(Pixel(v.GpToVp(p), 240, 136)) << p.x << "," << p.y;
        // The inverse multiplies by the scale of 0, so any finite screen position collapses to (0,
        // 0), not to the stored centre.
        const CZQPointDouble g = v.VpToGp(CZQPointDouble(17.0, 3.0));
        EXPECT_EQ(g.x, 0.0);
        EXPECT_EQ(g.y, 0.0);
    }
    {
        // Rotated: infinite sums saturate, inf - inf gives 0.
        CZQMapView v(480, 272);
        v.SetScaleXY(0.0, 0.0);
        v.AlwaysNorth(false);
        v.Rotate(0.5);
        v.UpdateMatrix(0, 0);
        // With the centre at (0, 0) the offset is 0. The x sum is infinite and saturates at the
        // maximum, where adding 240 has no further effect. The y sum is inf - inf, counted as 0,
        // which leaves 136. For the negative point x saturates at the minimum first, so adding 240
        // does show.
        EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(1.0, 1.0)), kMax, 136));
        EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(-1.0, -1.0)), kMin + 240, 136));
    }
}

TEST(ViewUndefinedInputs, NonFiniteAndHugeCoordinatesSaturate) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CZQMapView v = MakeCityView();
    // The flat pixel saturates first; offset and anchor then apply in 64 bits
    // and saturate again. NaN counts as flat pixel 0.
    const tagPOINT origin = v.GpToVp(CZQPointDouble(0.0, 0.0));
    const struct {
        double gx, gy;
        int32_t x, y;
    } cases[] = {
        {1e308, 39.9, kMax - 11637999 + 240, 136},
        {inf, 39.9, kMax - 11637999 + 240, 136 + 3989999},  // 0 * inf is NaN in the y sum
        {-1e308, 39.9, kMin, 136},
        {-inf, 39.9, kMin, 136 + 3989999},
        {116.38, -1e308, 240, kMax},
        {116.38, 1e308, 240, kMin + 3989999 + 136},
        {nan, 39.9, origin.x, origin.y},
        {116.38, nan, origin.x, origin.y},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(c.gx, c.gy)), c.x, c.y)) << c.gx << "," << c.gy;
}

TEST(ViewUndefinedInputs, OffsetAtTheInt32LimitsSaturatesWithoutOverflow) {
    CZQMapView v(480, 272);
    v.SetCenter(CZQPointDouble(1e308, 1e308));  // flat image (INT32_MAX, INT32_MIN)
    v.UpdateMatrix(0, 0);
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(1e308, 1e308)), 240, 136));
    // The anchor converts back to the image of the offset, formed in 64 bits.
    CZQPointDouble g = v.VpToGp(CZQPointDouble(240.0, 136.0));
    EXPECT_EQ(g.x, 2147483647.0);
    // The y offset is INT32_MIN, and turning the axis over gives 2147483648, one more than int32
    // can hold.
    EXPECT_EQ(g.y, 2147483648.0);
    // Scrolling further out holds the offset at the limit.
    v.UpdateMatrix(-10, 10);
    // The excess of 10 is dropped, not remembered. That is why scrolling back by the same amount
    // below ends at (250, 126) and not at (240, 136).
    g = v.VpToGp(CZQPointDouble(240.0, 136.0));
    EXPECT_EQ(g.x, 2147483647.0);
    EXPECT_EQ(g.y, 2147483648.0);
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(-1e308, -1e308)), kMin, kMax));
    // Scrolling back in moves it again.
    v.UpdateMatrix(10, -10);
    EXPECT_TRUE(Pixel(v.GpToVp(CZQPointDouble(1e308, 1e308)), 250, 126));
}

TEST(ViewRect, BoundsOfTheFlatScreen) {
    // The bounds come from the first and last pixels, 0 to 479 and 0 to 271, not from the full
    // size. For the city view minX is (11637999 - 240) * 0.00001 = 116.37759 and maxX is (11637999
    // + 239) * 0.00001 = 116.38238.
    const struct {
        const char* name;
        std::function<void(CZQMapView&)> setup;
        double minX, minY, maxX, maxY, tol;
    } cases[] = {
        {"city", [](CZQMapView&) {}, 116.37759, 39.89864, 116.38238, 39.90135, k5},
        {"city scrolled", [](CZQMapView& v) { v.UpdateMatrix(10, -5); }, 116.37749, 39.89859, 116.38228, 39.90130, k5},
        {"city rotated",
         [](CZQMapView& v) {
             v.AlwaysNorth(false);
             // A quarter turn swaps the extents: the 272-pixel side now spans x, 271 steps from
             // 116.37863 to 116.38134, and the 480-pixel side spans y.
             v.Rotate(kHalfPi);
             v.UpdateMatrix(0, 0);
         },
         116.37863, 39.89760, 116.38134, 39.90239, k5},
        {"city perspective",
         [](CZQMapView& v) {
             v.SetMode(true);
             v.UpdateMatrix(0, 0);
         },
         116.37759, 39.89864, 116.38238, 39.90135, k5},
        {"clamped to 180 and 0",
         [](CZQMapView& v) {
             // Unclamped, the right edge would be 179.9 + 0.239 = 180.139 and the bottom 0.05 -
             // 0.135 = -0.085; both are cut to the limits.
             v.SetCenter(CZQPointDouble(179.9, 0.05));
             v.SetScaleXY(0.001, 0.001);
             v.UpdateMatrix(0, 0);
         },
         179.66, 0.0, 180.0, 0.186, 0.5e-3},
        {"new view",
         [](CZQMapView& v) {
             // The screen reaches from -240 to 239 in x and from -135 to 136 in y. Only the lower
             // ends and the right edge are cut: the top stays at 136, so y is not limited to 90.
             v.SetCenter(CZQPointDouble(0.0, 0.0));
             v.SetScaleXY(1.0, 1.0);
             v.UpdateMatrix(0, 0);
         },
         0.0, 0.0, 180.0, 136.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZQMapView v = MakeCityView();
        c.setup(v);
        ExpectRect(v.GetViewRect(), c.minX, c.minY, c.maxX, c.maxY, c.tol);
    }
}

TEST(ViewRect, PerspectiveModeEqualsTopDownForAnyTurn) {
    for (double turn : {0.0, 0.3, kHalfPi, -2.5}) {
        CZQMapView flat = MakeCityView();
        flat.AlwaysNorth(false);
        flat.Rotate(turn);
        flat.UpdateMatrix(0, 0);
        // Copying keeps the matrices and offset of the flat view, so the tilt and mode set next
        // are the only differences and the rectangles can be compared exactly.
        CZQMapView tilted(flat);
        tilted.SetMode(true);
        tilted.AngleOf3D(45.0);
        tilted.UpdateMatrix(0, 0);
        const CZQRectDouble a = flat.GetViewRect(), b = tilted.GetViewRect();
        EXPECT_EQ(a.minX, b.minX) << turn;
        EXPECT_EQ(a.minY, b.minY) << turn;
        EXPECT_EQ(a.maxX, b.maxX) << turn;
        EXPECT_EQ(a.maxY, b.maxY) << turn;
    }
}

TEST(ViewRect, EmptyAxisCountsAsItsFirstPixelOnly) {
    // Width or height 0 would wrap the last pixel to 4294967295; the screen
    // covers no area along that axis, so the rectangle has zero extent there,
    // as for a one-pixel axis.
    const struct { unsigned w, h, oneW, oneH; } cases[] = {{0, 272, 1, 272}, {480, 0, 480, 1}, {0, 0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        CZQMapView empty(c.w, c.h), one(c.oneW, c.oneH);
        for (CZQMapView* v : {&empty, &one}) {
            v->SetCenter(CZQPointDouble(116.38, 39.9));
            v->SetScaleXY(0.00001, 0.00001);
            v->UpdateMatrix(0, 0);
        }
        const CZQRectDouble r = empty.GetViewRect(), s = one.GetViewRect();
        EXPECT_EQ(r.minX, s.minX);
        EXPECT_EQ(r.minY, s.minY);
        EXPECT_EQ(r.maxX, s.maxX);
        EXPECT_EQ(r.maxY, s.maxY);
        if (c.w == 0) {
            EXPECT_EQ(r.minX, r.maxX);
        }
        if (c.h == 0) {
            EXPECT_EQ(r.minY, r.maxY);
        }
        EXPECT_LT(r.maxX, 116.39);
        EXPECT_GT(r.minY, 39.89);
    }
}
