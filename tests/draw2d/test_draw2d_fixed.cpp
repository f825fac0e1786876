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

// A line is antialiased across its width only, by each pixel centre's
// distance from the centre line: a line whose centre runs along a pixel edge
// covers the rows on both sides by half; a width below a pixel draws a faint
// line, 0 nothing. Its ends cut hard (a pixel is in when its centre is):
// butt at the end point, square half the width and half a pixel beyond,
// then fade out over half a pixel; round ends fade by the distance from the
// end point.
TEST(Draw2DFixed, PolylineCoversByDistanceFromItsCentreLine) {
    const int u = kUnit;
    // Width 3, a quarter pixel below row 10's centres, ending at x = 20.3.
    const std::vector<tagPOINT> line = {{5 * u + 19, 10 * u + 48}, {20 * u + 19, 10 * u + 48}};
    const struct {
        CGraphics::LineCap cap;
        int x, low, high;  // the ink at (x, 10) lies in [low, high]
    } ends[] = {
        {CGraphics::LINE_CAP_BUTT, 4, 0, 0},        {CGraphics::LINE_CAP_BUTT, 5, 255, 255},
        {CGraphics::LINE_CAP_BUTT, 19, 255, 255},   {CGraphics::LINE_CAP_BUTT, 20, 148, 158},
        {CGraphics::LINE_CAP_BUTT, 21, 0, 0},       {CGraphics::LINE_CAP_SQUARE, 21, 255, 255},
        {CGraphics::LINE_CAP_SQUARE, 22, 148, 158}, {CGraphics::LINE_CAP_SQUARE, 23, 0, 0},
        {CGraphics::LINE_CAP_ROUND, 20, 255, 255},  {CGraphics::LINE_CAP_ROUND, 21, 192, 202},
        {CGraphics::LINE_CAP_ROUND, 22, 0, 0},
    };
    for (const auto& e : ends) {
        SCOPED_TRACE(testing::Message() << "cap " << e.cap << " at " << e.x);
        Surface s;
        s.g.DrawPolylineFixed(line.data(), 2, 3 * u, 0, kBlack, e.cap, CGraphics::LINE_JOIN_MITER, nullptr);
        EXPECT_GE(s.Ink(e.x, 10), e.low);
        EXPECT_LE(s.Ink(e.x, 10), e.high);
        // Across: full within the half width less half a pixel, then a
        // ramp of a pixel (rows 1.25 and 1.75 pixels from the centre).
        EXPECT_EQ(s.Ink(12, 8), 0);
        EXPECT_NEAR(s.Ink(12, 9), 191, 2);
        EXPECT_EQ(s.Ink(12, 10), 255);
        EXPECT_EQ(s.Ink(12, 11), 255);
        EXPECT_NEAR(s.Ink(12, 12), 64, 2);
        EXPECT_EQ(s.Ink(12, 13), 0);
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

// Pieces of a line that meet end to end with butt ends leave no seam: each
// pixel centre lies within exactly one of them, so the line drawn in pieces
// is full wherever the whole line is, and nowhere lighter (only the half
// pixel over which an end fades lies over the next piece; the pieces'
// ends, rounded to 1/64 pixel, move a rim pixel by a level or three). Within one
// polyline the bodies, joins and caps form one coverage (the largest wins),
// so its own corners are blended once, whatever the join.
TEST(Draw2DFixed, PolylinePiecesAndCornersAreBlendedOnce) {
    const int u = kUnit;
    const unsigned long half = 0x80000000;  // black at half opacity
    const struct {
        tagPOINT from, to;
        int parts;
    } lines[] = {
        {{4 * u + 32, 20 * u + 32}, {44 * u + 32, 20 * u + 32}, 2},  // along a row, cut on a pixel centre
        {{3 * u + 7, 21 * u + 50}, {45 * u + 13, 19 * u + 2}, 3},    // a shallow slope, cut anywhere
        {{4 * u, 4 * u}, {40 * u, 36 * u}, 4},                       // the diagonal
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << l.parts << " parts");
        Surface whole, pieces;
        const std::vector<tagPOINT> all = {l.from, l.to};
        whole.g.DrawPolylineFixed(all.data(), 2, 5 * u + 20, 0, kBlack, CGraphics::LINE_CAP_BUTT,
                                  CGraphics::LINE_JOIN_MITER, nullptr);
        for (int k = 0; k < l.parts; ++k) {
            const auto at = [&](int j) {
                return tagPOINT{l.from.x + (l.to.x - l.from.x) * j / l.parts,
                                l.from.y + (l.to.y - l.from.y) * j / l.parts};
            };
            const std::vector<tagPOINT> piece = {at(k), at(k + 1)};
            pieces.g.DrawPolylineFixed(piece.data(), 2, 5 * u + 20, 0, kBlack, CGraphics::LINE_CAP_BUTT,
                                       CGraphics::LINE_JOIN_MITER, nullptr);
        }
        for (int y = 0; y < whole.g.Height(); ++y)
            for (int x = 0; x < whole.g.Width(); ++x) {
                ASSERT_GE(pieces.Ink(x, y), whole.Ink(x, y) - 4) << x << "," << y;
                if (whole.Ink(x, y) == 255) {
                    ASSERT_EQ(pieces.Ink(x, y), 255) << x << "," << y;
                }
            }
    }
    // Sharp and gentle corners, a turn back and a short segment: no pixel
    // darker than one layer of the colour.
    const std::vector<tagPOINT> zigzag = {{4 * u, 34 * u},  {14 * u, 6 * u},  {20 * u, 34 * u}, {30 * u, 20 * u},
                                          {44 * u, 24 * u}, {30 * u, 22 * u}, {31 * u, 23 * u}};
    for (CGraphics::LineJoin join :
         {CGraphics::LINE_JOIN_MITER, CGraphics::LINE_JOIN_ROUND, CGraphics::LINE_JOIN_BEVEL}) {
        SCOPED_TRACE(testing::Message() << "join " << join);
        Surface s, opaque;
        s.g.DrawPolylineFixed(zigzag.data(), 7, 6 * u, 0, half, CGraphics::LINE_CAP_ROUND, join, nullptr);
        opaque.g.DrawPolylineFixed(zigzag.data(), 7, 6 * u, 0, kBlack, CGraphics::LINE_CAP_ROUND, join, nullptr);
        int darkest = 0;
        for (int y = 0; y < s.g.Height(); ++y)
            for (int x = 0; x < s.g.Width(); ++x) darkest = std::max(darkest, s.Ink(x, y));
        EXPECT_NEAR(darkest, 127, 1);
        // The same pixels as the opaque line, each at half its ink.
        EXPECT_EQ(s.Touched(), opaque.Touched());
        for (int y = 0; y < s.g.Height(); ++y)
            for (int x = 0; x < s.g.Width(); ++x) ASSERT_NEAR(s.Ink(x, y), opaque.Ink(x, y) / 2, 1) << x << "," << y;
    }
}

// A gap leaves the middle clear with edges of its own; a clip cuts hard and
// pieces drawn with abutting clips make the whole line; degenerate input
// (repeated points, a polyline of one point, points at the ends of the int32
// range) draws what it means without harm.
TEST(Draw2DFixed, PolylineGapClipAndDegenerateInput) {
    const int u = kUnit;
    const std::vector<tagPOINT> row = {{4 * u, 20 * u + 32}, {44 * u, 20 * u + 32}};
    {
        Surface s;
        // Width 8, gap 4: rows 1 and 3 pixels from the centre are half
        // covered, 2 full, 0 and 4 clear.
        s.g.DrawPolylineFixed(row.data(), 2, 8 * u, 4 * u, kBlack, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_MITER,
                              nullptr);
        EXPECT_TRUE(s.White(20, 20) && s.White(20, 19));
        EXPECT_NEAR(s.Ink(20, 18), 128, 2);
        EXPECT_TRUE(s.Black(20, 17) && s.Black(20, 23));
        EXPECT_NEAR(s.Ink(20, 16), 128, 2);
        EXPECT_TRUE(s.White(20, 15) && s.White(20, 25));
    }
    const std::vector<tagPOINT> slant = {{2 * u + 9, 30 * u + 3}, {24 * u + 40, 5 * u + 17}, {46 * u + 1, 33 * u + 60}};
    Surface whole, left, pieces;
    const CZQRect leftHalf(0, 0, 19, 39), rightHalf(20, 0, 47, 39);
    whole.g.DrawPolylineFixed(slant.data(), 3, 4 * u, 0, 0x60336699, CGraphics::LINE_CAP_ROUND,
                              CGraphics::LINE_JOIN_ROUND, nullptr);
    left.g.DrawPolylineFixed(slant.data(), 3, 4 * u, 0, 0x60336699, CGraphics::LINE_CAP_ROUND,
                             CGraphics::LINE_JOIN_ROUND, &leftHalf);
    EXPECT_LE(zqtest::Ink(left.g).right, 19);
    pieces.g.DrawPolylineFixed(slant.data(), 3, 4 * u, 0, 0x60336699, CGraphics::LINE_CAP_ROUND,
                               CGraphics::LINE_JOIN_ROUND, &leftHalf);
    pieces.g.DrawPolylineFixed(slant.data(), 3, 4 * u, 0, 0x60336699, CGraphics::LINE_CAP_ROUND,
                               CGraphics::LINE_JOIN_ROUND, &rightHalf);
    EXPECT_LE(pieces.MaxDifference(whole), 1);
    EXPECT_EQ(pieces.Touched(), whole.Touched());

    const tagPOINT p{20 * u + 32, 20 * u + 32};
    const std::vector<tagPOINT> dot = {p, p, p};
    Surface round, butt;
    round.g.DrawPolylineFixed(dot.data(), 3, 6 * u, 0, kBlack, CGraphics::LINE_CAP_ROUND, CGraphics::LINE_JOIN_ROUND,
                              nullptr);
    EXPECT_TRUE(round.Black(20, 20) && round.Black(22, 20) && round.White(24, 20));
    butt.g.DrawPolylineFixed(dot.data(), 3, 6 * u, 0, kBlack, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_ROUND,
                             nullptr);
    EXPECT_EQ(butt.Touched(), 0);
    // Repeated points change nothing.
    const std::vector<tagPOINT> repeated = {slant[0], slant[0], slant[1], slant[1], slant[1], slant[2]};
    Surface again;
    again.g.DrawPolylineFixed(repeated.data(), 6, 4 * u, 0, 0x60336699, CGraphics::LINE_CAP_ROUND,
                              CGraphics::LINE_JOIN_ROUND, nullptr);
    EXPECT_TRUE(again.Same(whole));
    // From one end of the range to the other: the row as drawn from just
    // beyond the surface.
    const std::vector<tagPOINT> far = {{INT32_MIN, 20 * u + 32}, {INT32_MAX, 20 * u + 32}};
    const std::vector<tagPOINT> near = {{-100 * u, 20 * u + 32}, {200 * u, 20 * u + 32}};
    Surface f, n, wild;
    f.g.DrawPolylineFixed(far.data(), 2, 5 * u, 0, kBlack, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_MITER,
                          nullptr);
    n.g.DrawPolylineFixed(near.data(), 2, 5 * u, 0, kBlack, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_MITER,
                          nullptr);
    EXPECT_TRUE(f.Same(n));
    const std::vector<tagPOINT> corners = {
        {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}, {20 * u, 20 * u}, {INT32_MAX, 0}};
    wild.g.DrawPolylineFixed(corners.data(), 5, 7 * u, 2 * u, kBlack, CGraphics::LINE_CAP_SQUARE,
                             CGraphics::LINE_JOIN_MITER, nullptr);
    EXPECT_GT(wild.Touched(), 0);
}
