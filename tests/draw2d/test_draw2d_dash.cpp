// Dashed lines: the pattern, gap colours, and the phase carried from call
// to call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Graphics.h"
#include "TestSurface.h"

using namespace ZQ_Common;

namespace {

constexpr unsigned long kBlack = 0x000000;

/// The dashed lines' canvas: 40 × 12.
struct Surface : zqtest::TestSurface {
    Surface() : TestSurface(40, 12) {}
};

double Dashed(Surface& s, std::vector<tagPOINT> pts, std::vector<int> dashes, double phase, int width = 1,
              std::vector<int> gaps = {}) {
    return s.g.DrawDashedline(pts.data(), static_cast<int>(pts.size()), width, dashes.empty() ? nullptr : dashes.data(),
                              static_cast<int>(dashes.size()), gaps.empty() ? nullptr : gaps.data(),
                              static_cast<int>(gaps.size()), kBlack, phase);
}

}  // namespace

TEST(Draw2DDash, PatternAlongARow) {
    // Pixel centres: the first dash runs from x = 0.5 to 4.5, the gap to 6.5.
    Surface s;
    const double end = Dashed(s, {{0, 5}, {36, 5}}, {4, 2}, 0.0);
    EXPECT_DOUBLE_EQ(end, 0.0);  // 36 is a whole number of repeats
    EXPECT_EQ(s.Row(5), "+###+.+###+.+###+.+###+.+###+.+###+.....");
    EXPECT_EQ(s.Row(4), std::string(40, '.'));
    EXPECT_EQ(s.Row(6), std::string(40, '.'));

    // The phase shifts the pattern and the result is where it stops.
    Surface p;
    EXPECT_DOUBLE_EQ(Dashed(p, {{0, 5}, {36, 5}}, {4, 2}, 4.0), 4.0);
    EXPECT_EQ(p.Row(5).substr(0, 12), "..+###+.+###");
    struct Case {
        std::vector<int> dashes;
        double phase, end;
    } cases[] = {
        {{4, 2}, 5.0, 5.0},      // 5 + 36 = 41 → 41 mod 6
        {{4, 2}, -1.0, 5.0},     // negative phases wrap
        {{4, 2}, 6e9 + 1, 1.0},  // huge phases too
        {{3}, 0.0, 0.0},         // odd list repeated: 3 on, 3 off
        {{4, 2, 1}, 0.0, 8.0},   // → 4 2 1 4 2 1, 14 long; 36 mod 14
        {{4, -2}, 0.0, 0.0},     // negative counts as 0: solid dash pattern of 4
    };
    for (const Case& c : cases) {
        Surface t;
        EXPECT_DOUBLE_EQ(Dashed(t, {{0, 5}, {36, 5}}, c.dashes, c.phase), c.end) << c.phase;
    }
    Surface odd;
    Dashed(odd, {{0, 5}, {36, 5}}, {3}, 0.0);
    EXPECT_EQ(odd.Row(5).substr(0, 12), "+##+..+##+..");
}

TEST(Draw2DDash, WithoutAPatternTheLineIsSolid) {
    Surface solid;
    solid.g.DrawLine(CZQPoint(0, 5), CZQPoint(36, 5), 1, kBlack);
    const std::string body = solid.Row(5).substr(1, 35);
    for (auto dashes : {std::vector<int>{}, std::vector<int>{0, 0}, std::vector<int>{-3, -1}}) {
        Surface s;
        EXPECT_DOUBLE_EQ(Dashed(s, {{0, 5}, {36, 5}}, dashes, 2.5), 2.5);
        EXPECT_EQ(s.Row(5).substr(1, 35), body);  // flat ends: only the end pixels differ
        EXPECT_EQ(s.Row(4), std::string(40, '.'));
    }
    // Width below 1 draws 1; fewer than two points draw nothing.
    Surface w;
    Dashed(w, {{0, 5}, {36, 5}}, {}, 0.0, -7);
    EXPECT_EQ(w.Row(5).substr(1, 35), body);
    Surface one;
    EXPECT_DOUBLE_EQ(Dashed(one, {{3, 5}}, {4, 2}, 1.0), 1.0);
    EXPECT_EQ(one.Picture(), Surface().Picture());
}

TEST(Draw2DDash, GapColoursTakenInTurn) {
    Surface s;
    Dashed(s, {{0, 5}, {36, 5}}, {4, 2}, 0.0, 1, {0xFF0000});
    EXPECT_EQ(s.Row(5).substr(0, 12), "+###+r+###+r");
    Surface two;
    Dashed(two, {{0, 5}, {36, 5}}, {3, 3, 3, 3}, 0.0, 1, {0xFF0000, 0x00FF00});
    EXPECT_EQ(two.Row(5).substr(0, 24), "+##+rr+##+gg+##+rr+##+gg");
}

// A path drawn piece by piece, each call fed the previous result, gives the
// picture of the path drawn whole. (Where two pieces meet, two antialiased
// flat ends share the pixel, so that one column may differ in shade; the
// first case splits inside an empty gap, where even it is equal.)
TEST(Draw2DDash, PhaseContinuesAcrossCalls) {
    struct Case {
        std::vector<int> dashes;
        std::vector<int> gaps;
        double phase;
        bool seamless;
    } cases[] = {{{4, 2}, {}, 0.0, true}, {{5, 3, 1, 3}, {0xFF0000}, 2.0, false}, {{7}, {0x00FF00}, 6.5, false}};
    for (const Case& c : cases) {
        Surface whole, pieces;
        const double wholeEnd =
            Dashed(whole, {{1, 2}, {17, 2}, {38, 2}, {38, 9}, {20, 9}}, c.dashes, c.phase, 3, c.gaps);
        double ph = Dashed(pieces, {{1, 2}, {17, 2}}, c.dashes, c.phase, 3, c.gaps);
        ph = Dashed(pieces, {{17, 2}, {29, 2}, {38, 2}}, c.dashes, ph, 3, c.gaps);
        ph = Dashed(pieces, {{38, 2}, {38, 9}, {20, 9}}, c.dashes, ph, 3, c.gaps);
        EXPECT_NEAR(ph, wholeEnd, 1e-9);
        // The corner at (38, 2) is joined in the whole path and split in
        // pieces: compare the straight stretches left of it.
        for (int y : {1, 2, 3, 8, 9, 10}) {
            std::string p = pieces.Row(y).substr(0, 36), w = whole.Row(y).substr(0, 36);
            if (!c.seamless) p[17] = w[17] = '?';
            EXPECT_EQ(p, w) << "row " << y << " phase " << c.phase;
        }
    }
}

TEST(Draw2DDash, FarEndsDrawOnlyTheVisiblePart) {
    const int32_t B = 2000000000;
    for (double phase : {0.0, 1.5, 4.0}) {
        Surface far, near;
        const double end = Dashed(far, {{-B, 5}, {B, 5}}, {4, 2}, phase, 2, {0xFF0000});
        EXPECT_NEAR(end, std::fmod(phase + 4e9, 6.0), 1e-6);
        // The same stretch started 20 pixels left of the surface.
        Dashed(near, {{-20, 5}, {60, 5}}, {4, 2}, std::fmod(phase + (static_cast<double>(B) - 20.0), 6.0), 2,
               {0xFF0000});
        EXPECT_EQ(far.Picture(), near.Picture()) << phase;
    }
    // Pieces outside the band on both sides of a visible one.
    Surface zig, ref;
    const double e = Dashed(zig, {{-B, -B}, {-B, 5}, {B, 5}, {B, B}}, {4, 2}, 0.0);
    EXPECT_NEAR(e, std::fmod(4.0 * B, 6.0), 1e-3);
    Dashed(ref, {{-20, 5}, {60, 5}}, {4, 2}, std::fmod(static_cast<double>(B) + 5 + B - 20, 6.0));
    EXPECT_EQ(zig.Picture(), ref.Picture());
}

// ---------------------------------------------------------------------------
// DrawDashedPolyline: the same pattern walked in integers and stroked once.

namespace {

void DashedPolyline(Surface& s, const std::vector<tagPOINT>& pts, const std::vector<int>& dashes, unsigned width = 1,
                    CGraphics::LineCap cap = CGraphics::LINE_CAP_BUTT, const CZQRect* clip = nullptr,
                    unsigned long colour = kBlack) {
    s.g.DrawDashedPolyline(pts.data(), static_cast<unsigned>(pts.size()), width, colour,
                           dashes.empty() ? nullptr : dashes.data(), static_cast<int>(dashes.size()), cap,
                           CGraphics::LINE_JOIN_MITER, clip);
}

}  // namespace

// Along a row the dashes land where DrawDashedline's do, antialiased ends
// and all, for even, odd and partly negative lists, across vertices; a far
// start moves the pattern by its whole length, found without doubles near
// the surface.
TEST(Draw2DDashedPolyline, PatternAlongARowAsDrawDashedline) {
    struct Case {
        std::vector<tagPOINT> points;
        std::vector<int> dashes;
    } cases[] = {
        {{{0, 5}, {36, 5}}, {4, 2}},
        {{{0, 5}, {36, 5}}, {3}},
        {{{0, 5}, {20, 5}, {36, 5}}, {4, 2, 1}},
        {{{0, 5}, {36, 5}}, {5, -2, 3, 1}},
        {{{-100000, 5}, {36, 5}}, {4, 2}},
        {{{-2000000000, 5}, {-2000000000 + 4, 5}, {36, 5}}, {4, 3}},
        {{{-2000000000, 5}, {2000000000, 5}}, {7, 3}},
    };
    for (const Case& c : cases) {
        Surface s, ref;
        DashedPolyline(s, c.points, c.dashes);
        Dashed(ref, c.points, c.dashes, 0.0);
        EXPECT_EQ(s.Row(5), ref.Row(5)) << c.points[0].x << " " << c.dashes.size();
        EXPECT_EQ(s.Row(4), std::string(40, '.'));
        EXPECT_EQ(s.Row(6), std::string(40, '.'));
    }
}

// No pattern is DrawPolyline's solid line; a dash of length 0 is nothing
// with butt caps and a dot with round ones.
TEST(Draw2DDashedPolyline, SolidPatternsAndDots) {
    const std::vector<tagPOINT> path = {{2, 2}, {30, 9}, {37, 1}};
    Surface solid;
    solid.g.DrawPolyline(path.data(), 3, 3, kBlack, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_MITER, nullptr);
    for (auto dashes : {std::vector<int>{}, std::vector<int>{0, 0}, std::vector<int>{-3, -1}}) {
        Surface s;
        DashedPolyline(s, path, dashes, 3);
        EXPECT_TRUE(s.Same(solid));
    }
    Surface none, dots;
    DashedPolyline(none, {{0, 5}, {36, 5}}, {0, 6});
    EXPECT_EQ(none.Touched(), 0);
    DashedPolyline(dots, {{0, 5}, {36, 5}}, {0, 6}, 3, CGraphics::LINE_CAP_ROUND);
    // Dots at x = 0.5, 6.5, … 30.5, three pixels across.
    for (int x = 0; x <= 30; x += 6) {
        EXPECT_TRUE(dots.Black(x, 5)) << x;
        EXPECT_TRUE(dots.White(x + 3, 5)) << x;
    }
}

// Drawn in clips that tile the surface, a dashed polyline with corners
// gives the very pixels it gives drawn whole: the pattern runs along the
// whole line whatever the clip, as the strips of a scroll need. A
// translucent colour shows a dash drawn twice.
TEST(Draw2DDashedPolyline, ClippedPiecesMeetTheWhole) {
    const std::vector<tagPOINT> path = {{-30, 1}, {17, 3}, {38, 10}, {5, 11}, {60, -20}};
    const unsigned long colour = 0x80204060;
    for (unsigned width : {1u, 4u})
        for (CGraphics::LineCap cap : {CGraphics::LINE_CAP_BUTT, CGraphics::LINE_CAP_SQUARE}) {
            Surface whole, pieces;
            DashedPolyline(whole, path, {5, 3, 1, 3}, width, cap, nullptr, colour);
            const CZQRect clips[] = {CZQRect(0, 0, 39, 4), CZQRect(0, 5, 20, 11), CZQRect(21, 5, 39, 11)};
            for (const CZQRect& clip : clips) DashedPolyline(pieces, path, {5, 3, 1, 3}, width, cap, &clip, colour);
            EXPECT_GT(whole.Touched(), 20);
            EXPECT_TRUE(pieces.Same(whole)) << "width " << width << " cap " << cap;
        }
    // A point repeated at a corner inside a dash leaves the corner joined.
    Surface corner, repeated;
    DashedPolyline(corner, {{5, 2}, {30, 2}, {30, 11}}, {60, 2}, 4, CGraphics::LINE_CAP_BUTT, nullptr, colour);
    DashedPolyline(repeated, {{5, 2}, {30, 2}, {30, 2}, {30, 11}}, {60, 2}, 4, CGraphics::LINE_CAP_BUTT, nullptr,
                   colour);
    EXPECT_TRUE(repeated.Same(corner));
}
