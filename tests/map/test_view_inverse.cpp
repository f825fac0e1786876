// The inverse of the perspective projection, the horizon and the footprint
// of a perspective frame, by property over a grid of views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "MapView.h"

using namespace ZQ_Common;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ViewCase {
    unsigned w, h;
    double tilt;
    int enlarged;
    double rotation;  // radians; 0 keeps the view north-up
};

// Screen sizes of the target panels and an odd one, the smallest tilt zqmap
// allows (20), the default (30), steep ones and the flat 90.
const ViewCase kViews[] = {
    {480, 272, 30.0, 3, 0.0}, {480, 272, 20.0, 3, 0.0}, {480, 272, 90.0, 3, 0.0},  {800, 480, 30.0, 3, 0.0},
    {800, 480, 20.0, 3, 0.7}, {800, 480, 60.0, 1, 0.0}, {481, 273, 45.0, 2, -2.0}, {320, 240, 90.0, 1, 0.0},
};

CZQMapView Make(const ViewCase& c) {
    CZQMapView v(c.w, c.h);
    v.SetCenter(CZQPointDouble(100.4935, 13.749));
    v.ScaleX(0.00001);
    v.ScaleY(0.0000097);
    if (c.rotation != 0.0) {
        v.AlwaysNorth(false);
        v.Rotate(c.rotation);
    }
    v.AngleOf3D(c.tilt);
    v.Enlarged(c.enlarged);
    v.UpdateMatrix(0, 0);
    return v;
}

std::string Name(const ViewCase& c) {
    return std::to_string(c.w) + "x" + std::to_string(c.h) + " tilt " + std::to_string(c.tilt) + " E" +
           std::to_string(c.enlarged);
}

// The values a truncation toward zero to q can have come from.
void Cell(int32_t q, double& lo, double& hi) {
    lo = q > 0 ? q : q - 1.0;
    hi = q < 0 ? q : q + 1.0;
}

double Slack(double v) { return 1e-9 * std::max(1.0, std::fabs(v)); }

// Is g inside the convex quadrilateral (either orientation)?
bool Inside(const CZQPointDouble q[4], const CZQPointDouble& g, double eps) {
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        const CZQPointDouble& a = q[i];
        const CZQPointDouble& b = q[(i + 1) % 4];
        const double cross = (b.x - a.x) * (g.y - a.y) - (b.y - a.y) * (g.x - a.x);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (cross > eps * len) ++positive;
        if (cross < -eps * len) ++negative;
    }
    return positive == 0 || negative == 0;
}

}  // namespace

TEST(ViewInverse, UndoesTheProjectionUpToItsTruncation) {
    // Every flat pixel p projects to a perspective pixel q = trunc(P(p)); the
    // inverse of the values that truncate to q must enclose p exactly.
    for (const ViewCase& c : kViews) {
        CZQMapView v = Make(c);
        const int w = static_cast<int>(c.w), h = static_cast<int>(c.h);
        int checked = 0;
        for (int py = -3000; py < h; py += (py < -200 ? 97 : 7)) {
            for (int px = -w; px <= 2 * w; px += 37) {
                const tagPOINT q = v.View2DTo3D(tagPOINT{px, py});
                double x0, x1, y0, y1;
                Cell(q.x, x0, x1);
                Cell(q.y, y0, y1);
                double minX = kInf, maxX = -kInf, minY = kInf, maxY = -kInf;
                const double xs[2] = {x0, x1}, ys[2] = {y0, y1};
                for (double yy : ys) {
                    for (double xx : xs) {
                        CZQPointDouble f;
                        // The far side of a cell next to the horizon has no ground.
                        if (!v.View3DTo2D(CZQPointDouble(xx, yy), f)) {
                            ASSERT_LT(yy, v.Horizon3D() + 1.0) << Name(c);
                            minY = -kInf;
                            minX = -kInf;
                            maxX = kInf;
                            continue;
                        }
                        minX = std::min(minX, f.x);
                        maxX = std::max(maxX, f.x);
                        minY = std::min(minY, f.y);
                        maxY = std::max(maxY, f.y);
                    }
                }
                EXPECT_GE(px, minX - Slack(minX)) << Name(c) << " at " << px << "," << py;
                EXPECT_LE(px, maxX + Slack(maxX)) << Name(c) << " at " << px << "," << py;
                EXPECT_GE(py, minY - Slack(minY)) << Name(c) << " at " << px << "," << py;
                EXPECT_LE(py, maxY + Slack(maxY)) << Name(c) << " at " << px << "," << py;
                ++checked;
            }
        }
        EXPECT_GT(checked, 1000);
    }
}

TEST(ViewInverse, RoundTripFromTheScreenLandsWithinAPixel) {
    // A tap on any pixel below the horizon comes back from the flat pixel the
    // inverse names within one pixel (the forward projection's truncation).
    for (const ViewCase& c : kViews) {
        CZQMapView v = Make(c);
        const int w = static_cast<int>(c.w), h = static_cast<int>(c.h);
        const int top = std::max(0, static_cast<int>(std::ceil(v.Horizon3D())) + 1);
        for (int qy = top; qy < h; qy += 5) {
            for (int qx = 0; qx < w; qx += 11) {
                CZQPointDouble f;
                ASSERT_TRUE(v.View3DTo2D(CZQPointDouble(qx, qy), f)) << Name(c) << " at " << qx << "," << qy;
                const int fx = static_cast<int>(std::floor(f.x)), fy = static_cast<int>(std::floor(f.y));
                int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
                for (int dy = 0; dy <= 1; ++dy) {
                    for (int dx = 0; dx <= 1; ++dx) {
                        const tagPOINT p = v.View2DTo3D(tagPOINT{fx + dx, fy + dy});
                        minX = std::min(minX, p.x);
                        maxX = std::max(maxX, p.x);
                        minY = std::min(minY, p.y);
                        maxY = std::max(maxY, p.y);
                    }
                }
                EXPECT_TRUE(qx >= minX - 1 && qx <= maxX + 1 && qy >= minY - 1 && qy <= maxY + 1)
                    << Name(c) << " tap " << qx << "," << qy << " -> flat " << f.x << "," << f.y;
            }
        }
    }
}

TEST(ViewInverse, KnownPointsOfTheDefaultAndTheFlatView) {
    CZQMapView v(480, 272);
    v.UpdateMatrix(0, 0);
    CZQPointDouble f;
    // The picture's lower edge is the flat lower edge magnified 3 times about
    // the middle column.
    ASSERT_TRUE(v.View3DTo2D(CZQPointDouble(240, 272), f));
    EXPECT_DOUBLE_EQ(f.x, 240.0);
    EXPECT_DOUBLE_EQ(f.y, 272.0);
    ASSERT_TRUE(v.View3DTo2D(CZQPointDouble(-480, 272), f));
    EXPECT_NEAR(f.x, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(f.y, 272.0);
    // View2DTo3D(240, 136) is (240, 99.x): its row comes back to 136.
    ASSERT_TRUE(v.View3DTo2D(CZQPointDouble(240, 99.5), f));
    EXPECT_NEAR(f.y, 136.0, 1.5);

    // At 90 degrees the plane faces the eye: the inverse is the magnification
    // about the middle of the bottom row, undone (the cosine is 2.7e-8, not 0).
    CZQMapView flat(480, 272);
    flat.AngleOf3D(90.0);
    flat.UpdateMatrix(0, 0);
    const struct {
        double x, y, fx, fy;
    } cases[] = {
        {240, 272, 240, 272}, {0, 272, 160, 272}, {480, 0, 320, 272 - 272 / 3.0}, {300, 136, 260, 272 - 136 / 3.0}};
    for (const auto& k : cases) {
        ASSERT_TRUE(flat.View3DTo2D(CZQPointDouble(k.x, k.y), f));
        EXPECT_NEAR(f.x, k.fx, 1e-4) << k.x << "," << k.y;
        EXPECT_NEAR(f.y, k.fy, 1e-4) << k.x << "," << k.y;
    }
}

TEST(ViewInverse, NoPointOnOrAboveTheHorizon) {
    CZQMapView v(480, 272);
    v.UpdateMatrix(0, 0);
    EXPECT_NEAR(v.Horizon3D(), -94.94, 0.01);
    CZQMapView big(800, 480);
    big.UpdateMatrix(0, 0);
    EXPECT_NEAR(big.Horizon3D(), 9.06, 0.01);
    CZQMapView low(800, 480);
    low.AngleOf3D(20.0);
    low.UpdateMatrix(0, 0);
    const double horizon = low.Horizon3D();
    EXPECT_NEAR(horizon, 94.4, 0.1);

    const CZQPointDouble untouched(-7.0, -7.0);
    CZQPointDouble f = untouched;
    EXPECT_FALSE(low.View3DTo2D(CZQPointDouble(400, horizon - 0.5), f));
    EXPECT_FALSE(low.View3DTo2D(CZQPointDouble(400, -1e9), f));
    EXPECT_FALSE(low.View3DTo2D(CZQPointDouble(400, horizon), f));
    EXPECT_EQ(f.x, untouched.x);
    EXPECT_EQ(f.y, untouched.y);
    // Just below it the ground is far away but there.
    ASSERT_TRUE(low.View3DTo2D(CZQPointDouble(400, horizon + 0.01), f));
    EXPECT_LT(f.y, -1e5);
    // Below the picture's lower edge, down to the eye line, too.
    ASSERT_TRUE(low.View3DTo2D(CZQPointDouble(400, 5000), f));
    EXPECT_GT(f.y, 480.0);
}

TEST(ViewInverse, UndefinedInputsAnswerNoPoint) {
    CZQMapView v(480, 272);
    v.UpdateMatrix(0, 0);
    const CZQPointDouble bad[] = {{kNaN, 100}, {100, kNaN},  {kInf, 100},  {-kInf, 100},
                                  {100, kInf}, {100, -kInf}, {kNaN, kNaN}, {1e308, 100}};
    for (const CZQPointDouble& p : bad) {
        CZQPointDouble f(1, 2);
        EXPECT_FALSE(v.View3DTo2D(p, f)) << p.x << "," << p.y;
        EXPECT_EQ(f.x, 1.0);
    }
    // A view before its first UpdateMatrix (sine and cosine 0), a
    // magnification of 0 and a NaN tilt have no inverse anywhere.
    CZQMapView fresh(480, 272);
    CZQMapView flattened(480, 272);
    flattened.Enlarged(0);
    flattened.UpdateMatrix(0, 0);
    CZQMapView nanTilt(480, 272);
    nanTilt.AngleOf3D(kNaN);
    nanTilt.UpdateMatrix(0, 0);
    for (CZQMapView* view : {&fresh, &flattened, &nanTilt}) {
        CZQPointDouble f;
        EXPECT_FALSE(view->View3DTo2D(CZQPointDouble(240, 200), f));
        CZQPointDouble corners[4];
        EXPECT_FALSE(view->GetViewFootprint3D(corners));
    }
}

TEST(ViewFootprint, HoldsEveryVisibleGroundPointAndMeetsTheScreenCorners) {
    for (const ViewCase& c : kViews) {
        CZQMapView v = Make(c);
        CZQPointDouble corners[4];
        ASSERT_TRUE(v.GetViewFootprint3D(corners)) << Name(c);
        const double top = std::max(80.0, std::ceil(v.Horizon3D()) + 1.0);
        const double bottom = 2.0 * (c.h >> 1);
        // The corners land back on the screen's corners, within the
        // truncations of GpToVp and View2DTo3D (a flat pixel is up to E
        // perspective pixels near the bottom).
        const double expect[4][2] = {
            {0, top}, {0, bottom}, {static_cast<double>(c.w), bottom}, {static_cast<double>(c.w), top}};
        for (int i = 0; i < 4; ++i) {
            const tagPOINT p = v.View2DTo3D(v.GpToVp(corners[i]));
            EXPECT_NEAR(p.x, expect[i][0], c.enlarged + 2.0) << Name(c) << " corner " << i;
            EXPECT_NEAR(p.y, expect[i][1], c.enlarged + 2.0) << Name(c) << " corner " << i;
        }
        // Any ground point seen between those rows lies inside the footprint:
        // culling with it loses nothing.
        const double span = std::hypot(corners[0].x - corners[2].x, corners[0].y - corners[2].y);
        for (double y = top; y <= bottom; y += (bottom - top) / 17) {
            for (double x = 0; x <= c.w; x += c.w / 13.0) {
                CZQPointDouble f;
                ASSERT_TRUE(v.View3DTo2D(CZQPointDouble(x, y), f));
                EXPECT_TRUE(Inside(corners, v.VpToGp(f), 1e-9 * span)) << Name(c) << " at " << x << "," << y;
            }
        }
        // The far edge is wider than the near one, except when flat.
        const double nearWidth = std::hypot(corners[1].x - corners[2].x, corners[1].y - corners[2].y);
        const double farWidth = std::hypot(corners[0].x - corners[3].x, corners[0].y - corners[3].y);
        if (c.tilt == 90.0)
            EXPECT_NEAR(farWidth / nearWidth, 1.0, 1e-5) << Name(c);
        else
            EXPECT_GT(farWidth, nearWidth * 1.2) << Name(c);
    }
}

TEST(ViewFootprint, FarEdgeFollowsTheTopRowOrTheHorizon) {
    CZQMapView v(480, 272);
    v.SetCenter(CZQPointDouble(-70.0, -33.0));  // west and south: no clamp at 0
    v.ScaleX(0.00001);
    v.ScaleY(0.00001);
    v.UpdateMatrix(0, 0);
    CZQPointDouble at80[4], at0[4], atBottom[4];
    ASSERT_TRUE(v.GetViewFootprint3D(at80));
    ASSERT_TRUE(v.GetViewFootprint3D(at0, 0));
    EXPECT_LT(at80[0].x, 0.0);
    EXPECT_LT(at80[0].y, 0.0);
    // A higher top row sees farther; the near edge is the same.
    EXPECT_GT(at0[0].y, at80[0].y);
    EXPECT_DOUBLE_EQ(at0[1].y, at80[1].y);
    EXPECT_FALSE(v.GetViewFootprint3D(atBottom, 272));

    // At 800 x 480 and 20 degrees the horizon (94.4) lies below row 80: the
    // far edge moves down to row 96, at a bounded distance.
    CZQMapView low(800, 480);
    low.ScaleX(1.0);
    low.ScaleY(1.0);
    low.AngleOf3D(20.0);
    low.UpdateMatrix(0, 0);
    CZQPointDouble c[4];
    ASSERT_TRUE(low.GetViewFootprint3D(c));
    CZQPointDouble f;
    ASSERT_TRUE(low.View3DTo2D(CZQPointDouble(0, 96), f));
    EXPECT_NEAR(c[0].y, low.VpToGp(f).y, 1e-6 * std::fabs(c[0].y));
    EXPECT_TRUE(std::isfinite(c[0].y));
}
