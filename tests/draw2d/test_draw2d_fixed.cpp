// DrawPolylineFixed and FillPolygonFixed: lines and areas at 1/64 pixel,
// in integers from end to end.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Graphics.h"
#include "TestSurface.h"

using namespace ZQ_Common;

namespace {

constexpr unsigned long kBlack = 0x000000;
constexpr int kUnit = 64;

struct Surface : zqtest::TestSurface {
    explicit Surface(int w = 48, int h = 40) : TestSurface(w, h) {}
    // One ring or several, in 1/64 pixel.
    void Fill(const std::vector<std::vector<tagPOINT>>& rings, unsigned long colour = kBlack, bool antialias = true,
              const CZQRect* clip = nullptr) {
        std::vector<tagPOINT> points;
        std::vector<unsigned int> sizes;
        for (const auto& r : rings) {
            points.insert(points.end(), r.begin(), r.end());
            sizes.push_back(static_cast<unsigned int>(r.size()));
        }
        g.FillPolygonFixed(points.data(), sizes.data(), static_cast<unsigned int>(sizes.size()), colour, antialias,
                           clip);
    }
    // The red channel's darkness at a pixel: 0 white … 255 black.
    int Ink(int x, int y) const { return 255 - static_cast<int>((g.GetPixel(x, y) >> 16) & 0xFF); }
};

// A rectangle from (x0, y0) to (x1, y1) in 1/64 pixel, wound clockwise on
// the surface (y down), or the other way with `reverse`.
std::vector<tagPOINT> Box(int x0, int y0, int x1, int y1, bool reverse = false) {
    std::vector<tagPOINT> r = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (reverse) std::swap(r[1], r[3]);
    return r;
}

}  // namespace

// Whole-pixel vertices lie on pixel corners: the square fills its pixels
// solid and nothing else; a hole wound the other way stays open, a ring
// inside wound the same way fills (nonzero), two polygons overlapping in
// one call blend once; a vertex on half a pixel covers its edge pixels by
// half, and without antialiasing those half-covered pixels fill solid and
// less-covered ones not at all.
TEST(Draw2DFixed, FillCoversByAreaWithTheNonzeroRule) {
    const int u = kUnit;
    {
        Surface s;
        s.Fill({Box(4 * u, 5 * u, 14 * u, 12 * u)});
        EXPECT_EQ(s.Touched(), 70);
        for (int y = 5; y < 12; ++y)
            for (int x = 4; x < 14; ++x) ASSERT_TRUE(s.Black(x, y)) << x << "," << y;
    }
    {
        Surface hole, same;
        hole.Fill({Box(2 * u, 2 * u, 30 * u, 30 * u), Box(10 * u, 10 * u, 20 * u, 20 * u, true)});
        same.Fill({Box(2 * u, 2 * u, 30 * u, 30 * u), Box(10 * u, 10 * u, 20 * u, 20 * u)});
        EXPECT_EQ(hole.Touched(), 28 * 28 - 100);
        EXPECT_TRUE(hole.White(15, 15));
        EXPECT_EQ(same.Touched(), 28 * 28);
        EXPECT_TRUE(same.Black(15, 15));
    }
    {
        Surface once;
        once.Fill({Box(2 * u, 2 * u, 20 * u, 20 * u), Box(10 * u, 10 * u, 30 * u, 30 * u)}, 0x80000000);
        EXPECT_EQ(once.g.GetPixel(15, 15), once.g.GetPixel(5, 5)) << "the overlap is blended once";
    }
    {
        Surface half, solid;
        half.Fill({Box(4 * u + 32, 4 * u, 10 * u, 10 * u + 16)});
        solid.Fill({Box(4 * u + 16, 4 * u, 10 * u, 10 * u + 16)}, kBlack, false);
        EXPECT_NEAR(half.Ink(4, 6), 128, 2);  // half of the column
        EXPECT_NEAR(half.Ink(6, 10), 64, 2);  // a quarter of the row
        EXPECT_TRUE(solid.Black(4, 6));       // three quarters covered: filled
        EXPECT_TRUE(solid.White(6, 10));      // a quarter: left out
        EXPECT_TRUE(half.Black(6, 6) && solid.Black(6, 6));
    }
}

// Pieces filled with abutting clips (the strips of a scroll) are the
// unclipped fill but for a level or two of an antialiased edge, a translucent
// colour included (no seam, no pixel blended twice); coordinates far off
// the surface or at the int32 limits fill what lies on it; a ring of more
// points than one outline holds is filled whole.
TEST(Draw2DFixed, FillClipsFarCoordinatesAndLargeRings) {
    const int u = kUnit;
    const std::vector<tagPOINT> slanted = {{3 * u + 5, 2 * u + 40}, {44 * u + 17, 9 * u}, {30 * u, 37 * u + 50}};
    Surface whole, pieces;
    whole.Fill({slanted}, 0x40336699);
    const CZQRect top(INT32_MIN, INT32_MIN, INT32_MAX, 17), rest(INT32_MIN, 18, INT32_MAX, INT32_MAX);
    pieces.Fill({slanted}, 0x40336699, true, &top);
    pieces.Fill({slanted}, 0x40336699, true, &rest);
    EXPECT_LE(pieces.MaxDifference(whole), 2);
    EXPECT_EQ(pieces.Touched(), whole.Touched());

    Surface far;
    far.Fill({{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}}});
    EXPECT_EQ(far.Touched(), 48 * 40);
    Surface edge, near;
    edge.Fill({{{-2000000000, 10 * u}, {2000000000, 10 * u}, {2000000000, 20 * u}, {-2000000000, 20 * u}}});
    near.Fill({Box(-100 * u, 10 * u, 200 * u, 20 * u)});
    EXPECT_TRUE(edge.Same(near));

    // A disc of 40000 vertices against one of 400.
    const auto disc = [&](int n) {
        std::vector<tagPOINT> r;
        for (int k = 0; k < n; ++k) {
            const double t = 2 * 3.14159265358979 * k / n;
            r.push_back({static_cast<int32_t>(24 * u + 15 * u * std::cos(t)),
                         static_cast<int32_t>(20 * u + 15 * u * std::sin(t))});
        }
        return r;
    };
    Surface fine, coarse;
    fine.Fill({disc(40000)});
    coarse.Fill({disc(400)});
    EXPECT_TRUE(fine.Black(24, 20) && fine.Black(24, 6) && fine.Black(10, 20));
    EXPECT_LE(fine.MaxDifference(coarse), 8);
}

// The whole-pixel polyline is the fixed-point one through the pixels'
// centres; a line whose centre runs along a pixel edge covers the rows on
// both sides by half; a width below a pixel draws a faint line, 0 nothing.
TEST(Draw2DFixed, PolylineAtSubPixelPositionsAndWidths) {
    const int u = kUnit;
    const std::vector<tagPOINT> pixels = {{3, 30}, {20, 6}, {40, 33}};
    std::vector<tagPOINT> fixed;
    for (const tagPOINT& p : pixels) fixed.push_back({p.x * u + 32, p.y * u + 32});
    for (unsigned width : {1u, 4u, 9u}) {
        SCOPED_TRACE(width);
        Surface a, b;
        a.g.DrawPolyline(pixels.data(), 3, width, kBlack, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_MITER,
                         nullptr);
        b.g.DrawPolylineFixed(fixed.data(), 3, width * u, 0, kBlack, CGraphics::LINE_CAP_BUTT,
                              CGraphics::LINE_JOIN_MITER, nullptr);
        EXPECT_TRUE(a.Same(b));
    }
    const std::vector<tagPOINT> edge = {{5 * u, 10 * u}, {40 * u, 10 * u}};
    Surface onEdge, thin, none;
    onEdge.g.DrawPolylineFixed(edge.data(), 2, u, 0, kBlack, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_MITER,
                               nullptr);
    EXPECT_NEAR(onEdge.Ink(20, 9), 128, 2);
    EXPECT_NEAR(onEdge.Ink(20, 10), 128, 2);
    EXPECT_TRUE(onEdge.White(20, 8) && onEdge.White(20, 11));
    const std::vector<tagPOINT> middle = {{5 * u, 10 * u + 32}, {40 * u, 10 * u + 32}};
    thin.g.DrawPolylineFixed(middle.data(), 2, u / 4, 0, kBlack, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_MITER,
                             nullptr);
    EXPECT_NEAR(thin.Ink(20, 10), 64, 2);
    none.g.DrawPolylineFixed(middle.data(), 2, 0, 0, kBlack, CGraphics::LINE_CAP_ROUND, CGraphics::LINE_JOIN_ROUND,
                             nullptr);
    EXPECT_EQ(none.Touched(), 0);
}
