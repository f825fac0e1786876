// DrawPolyline: a polyline stroked once, in integers, with caps and joins,
// against the segment-by-segment DrawLine it stands beside.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "Graphics.h"
#include "TestSurface.h"

using namespace ZQ_Common;

namespace {

constexpr unsigned long kBlack = 0x000000;
using Cap = CGraphics::LineCap;
using Join = CGraphics::LineJoin;

struct Surface : zqtest::TestSurface {
    explicit Surface(int w = 64, int h = 48) : TestSurface(w, h) {}
    void Polyline(const std::vector<tagPOINT>& p, unsigned width, unsigned long colour = kBlack,
                  Cap cap = CGraphics::LINE_CAP_ROUND, Join join = CGraphics::LINE_JOIN_ROUND,
                  const CZQRect* clip = nullptr) {
        g.DrawPolyline(p.data(), static_cast<unsigned>(p.size()), width, colour, cap, join, clip);
    }
    void Segments(const std::vector<tagPOINT>& p, unsigned width, unsigned long colour = kBlack) {
        if (p.size() == 1) g.DrawLine(CZQPoint(p[0]), CZQPoint(p[0]), width, colour);
        for (size_t i = 1; i < p.size(); ++i) g.DrawLine(CZQPoint(p[i - 1]), CZQPoint(p[i]), width, colour);
    }
};

// Pixels whose channels differ by more than `tolerance`.
int Differing(const Surface& a, const Surface& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.g.Height(); ++y)
        for (int x = 0; x < a.g.Width(); ++x) {
            const unsigned long p = a.g.GetPixel(x, y), q = b.g.GetPixel(x, y);
            for (int c = 0; c < 24; c += 8) {
                const int d = static_cast<int>((p >> c) & 0xFF) - static_cast<int>((q >> c) & 0xFF);
                if (d > tolerance || d < -tolerance) {
                    ++n;
                    break;
                }
            }
        }
    return n;
}

}  // namespace

// Round caps and joins cover what the round-ended segments cover: the same
// picture but for antialiased rims, at every width the map draws. At a
// corner the segments blend two rims over each other, the path one, so a
// few rim pixels there come out lighter.
TEST(Draw2DPolyline, RoundMatchesTheSegmentsItReplaces) {
    const std::vector<std::vector<tagPOINT>> shapes = {
        {{5, 5}, {58, 5}},
        {{4, 40}, {20, 8}, {36, 40}, {52, 8}},
        {{6, 30}, {58, 30}, {20, 4}},  // a sharp turn
        {{10, 10}, {10, 10}, {30, 30}, {30, 30}, {50, 12}},
        {{32, 24}},
        {{-30, 20}, {20, 47}, {90, -10}},  // through the edges
    };
    for (size_t k = 0; k < shapes.size(); ++k)
        for (unsigned width : {1u, 2u, 3u, 5u, 8u, 13u}) {
            SCOPED_TRACE("shape " + std::to_string(k) + ", width " + std::to_string(width));
            Surface a, b;
            a.Polyline(shapes[k], width);
            b.Segments(shapes[k], width);
            EXPECT_GT(a.Touched(), 0);
            EXPECT_LE(a.MaxDifference(b), 128);
            EXPECT_LE(Differing(a, b, 24), a.Touched() / 20 + 2) << "of " << a.Touched();
        }
}

// One path: a translucent polyline blends once where its segments meet,
// where the segments drawn one by one blend twice.
TEST(Draw2DPolyline, TranslucentCornersBlendOnce) {
    Surface s;
    s.Polyline({{5, 5}, {30, 5}, {30, 40}}, 5, 0x80000000);
    const unsigned long once = s.g.GetPixel(15, 5);
    EXPECT_EQ(s.g.GetPixel(30, 5), once);
    EXPECT_EQ(s.g.GetPixel(30, 20), once);
    Surface t;
    t.Segments({{5, 5}, {30, 5}, {30, 40}}, 5, 0x80000000);
    EXPECT_NE(t.g.GetPixel(30, 5), once);
}

// Caps: butt ends at the end point's centre, square half a width beyond it,
// round in a half disc; a dot is drawn by round and square caps only.
TEST(Draw2DPolyline, CapsEndWhereTheyShould) {
    const struct {
        Cap cap;
        int lastSolid;  // rightmost solid pixel of row 10 for a line ending at x = 30, width 6
        int firstBlank;
        bool dot;
    } cases[] = {{CGraphics::LINE_CAP_BUTT, 29, 31, false},
                 {CGraphics::LINE_CAP_SQUARE, 32, 34, true},
                 {CGraphics::LINE_CAP_ROUND, 32, 34, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cap));
        Surface s;
        s.Polyline({{10, 10}, {30, 10}}, 6, kBlack, c.cap);
        EXPECT_TRUE(s.Black(c.lastSolid, 10));
        EXPECT_TRUE(s.White(c.firstBlank, 10));
        // Square caps fill the corner a round cap leaves open.
        EXPECT_EQ(s.Black(32, 12), c.cap == CGraphics::LINE_CAP_SQUARE);
        Surface d;
        d.Polyline({{20, 20}, {20, 20}}, 6, kBlack, c.cap);
        EXPECT_EQ(d.Touched() > 0, c.dot);
    }
}

// Joins at a right angle: the miter fills the outer corner square, the
// bevel cuts it, the round join rounds it; past the miter limit (a sharp
// turn) the miter becomes a bevel.
TEST(Draw2DPolyline, JoinsShapeTheOuterCorner) {
    const struct {
        Join join;
        bool corner;  // pixel (32, 8): the outer corner of a width-6 turn at (30, 10)
    } cases[] = {
        {CGraphics::LINE_JOIN_MITER, true}, {CGraphics::LINE_JOIN_BEVEL, false}, {CGraphics::LINE_JOIN_ROUND, false}};
    Surface pictures[3];
    for (int k = 0; k < 3; ++k) {
        pictures[k].Polyline({{10, 10}, {30, 10}, {30, 40}}, 6, kBlack, CGraphics::LINE_CAP_BUTT, cases[k].join);
        EXPECT_EQ(pictures[k].Black(32, 8), cases[k].corner) << k;
    }
    EXPECT_GT(pictures[2].Touched(), pictures[1].Touched());
    EXPECT_GT(pictures[0].Touched(), pictures[2].Touched());
    Surface sharpMiter, sharpBevel;
    sharpMiter.Polyline({{5, 10}, {55, 12}, {5, 14}}, 5, kBlack, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_MITER);
    sharpBevel.Polyline({{5, 10}, {55, 12}, {5, 14}}, 5, kBlack, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_BEVEL);
    EXPECT_TRUE(sharpMiter.Same(sharpBevel));
}

// A clip limits the pixels and changes none inside it (but for a level of
// an antialiased rim); far and extreme
// coordinates draw what the short polyline draws; a polyline of thousands of
// points (more than one outline holds) is drawn to its end.
TEST(Draw2DPolyline, ClipFarCoordinatesAndLongPolylines) {
    const std::vector<tagPOINT> zigzag = {{2, 40}, {20, 6}, {40, 40}, {60, 6}};
    Surface whole, clipped;
    whole.Polyline(zigzag, 5);
    const CZQRect clip(10, 8, 33, 30);
    clipped.Polyline(zigzag, 5, kBlack, CGraphics::LINE_CAP_ROUND, CGraphics::LINE_JOIN_ROUND, &clip);
    int inside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool in = x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
            if (in) {
                // Segments are cut near the clip at crossings rounded to
                // 1/64 pixel: an antialiased rim may move by a level.
                const unsigned long p = clipped.g.GetPixel(x, y), q = whole.g.GetPixel(x, y);
                for (int c = 0; c < 24; c += 8)
                    EXPECT_LE(std::abs(static_cast<int>((p >> c) & 0xFF) - static_cast<int>((q >> c) & 0xFF)), 2)
                        << x << ", " << y;
                inside += !clipped.White(x, y);
            } else {
                EXPECT_TRUE(clipped.White(x, y)) << x << ", " << y;
            }
        }
    EXPECT_GT(inside, 50);

    Surface shortRow, shortDiag;
    shortRow.Polyline({{-5, 5}, {70, 5}}, 1);
    shortDiag.Polyline({{-5, -5}, {70, 70}}, 3);
    const struct {
        const char* name;
        std::vector<tagPOINT> points;
        unsigned width;
        const Surface& same;
    } cases[] = {
        {"±2e9 row", {{-2000000000, 5}, {2000000000, 5}}, 1, shortRow},
        {"int32 limits row", {{INT32_MIN, 5}, {INT32_MAX, 5}}, 1, shortRow},
        {"through far points", {{-2000000000, 5}, {-7, 5}, {30, 5}, {2000000000, 5}}, 1, shortRow},
        {"±2e9 diagonal", {{-2000000000, -2000000000}, {2000000000, 2000000000}}, 3, shortDiag},
    };
    for (const auto& c : cases) {
        Surface s;
        s.Polyline(c.points, c.width);
        EXPECT_LE(s.MaxDifference(c.same), 2) << c.name;
    }
    Surface off;
    off.Polyline({{-2000000000, -50}, {2000000000, -50}}, 9);
    off.Polyline({{INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX}}, 1);
    off.Polyline({{80, 60}, {80, 60}}, 10);
    EXPECT_EQ(off.Touched(), 0);
    Surface wide;
    wide.Polyline({{10, 8}, {11, 8}}, UINT_MAX);
    EXPECT_EQ(zqtest::CountPixels(wide.g, kBlack), 64 * 48);

    std::vector<tagPOINT> longLine;
    for (int i = 0; i < 5000; ++i) longLine.push_back(tagPOINT{i % 2 ? 10 : 12, i * 40 / 5000});
    longLine.push_back(tagPOINT{60, 45});
    Surface l;
    l.Polyline(longLine, 1);
    EXPECT_FALSE(l.White(60, 45)) << "the last segment is drawn";
    EXPECT_FALSE(l.White(11, 39));
}

// DrawTaperedPolyline: the perspective renderer's lines, stroked in runs of
// one width in place of DrawTrapeziumLine's segments.
TEST(Draw2DTaperedPolyline, FollowsTheTrapeziumsItReplaces) {
    const struct {
        std::vector<tagPOINT> points;
        std::vector<unsigned> widths;
    } cases[] = {
        {{{4, 20}, {60, 26}}, {3, 3}},                          // one width: one round-ended stroke
        {{{4, 17}, {60, 23}}, {2, 3}},                          // a pixel of taper along a long segment
        {{{4, 10}, {60, 38}}, {1, 9}},                          // a steep taper
        {{{4, 40}, {20, 8}, {36, 40}, {52, 8}}, {6, 4, 4, 2}},  // corners between tapers
        {{{10, 24}, {10, 24}, {50, 24}}, {0, 0, 5}},            // a repeated point, widths of 0 drawn as 1
    };
    for (bool bound : {false, true}) {
        for (const auto& c : cases) {
            Surface tapered, segments;
            tapered.g.DrawTaperedPolyline(c.points.data(), c.widths.data(), static_cast<unsigned>(c.points.size()),
                                          kBlack, bound);
            for (size_t i = 1; i < c.points.size(); ++i)
                segments.g.DrawTrapeziumLine(c.points[i - 1], c.widths[i - 1], c.points[i], c.widths[i], kBlack, bound);
            // Each piece is within an eighth of a pixel of the taper, so no
            // rim pixel is a quarter off; crisp edges flip a pixel where the
            // two differ on which side of its centre the edge runs.
            SCOPED_TRACE(testing::Message() << (bound ? "bound " : "") << c.points.size() << " points, "
                                            << c.widths.front() << " to " << c.widths.back());
            if (bound)
                EXPECT_LE(Differing(tapered, segments, 0), 12);
            else {
                EXPECT_LE(Differing(tapered, segments, 64), 3);
                EXPECT_EQ(Differing(tapered, segments, 100), 0);
            }
        }
    }
}

TEST(Draw2DTaperedPolyline, BoundRunsTakePixelsWhole) {
    Surface s;
    const std::vector<tagPOINT> p = {{4, 10}, {60, 38}};
    const unsigned w[] = {2, 8};
    s.g.DrawTaperedPolyline(p.data(), w, 2, kBlack, true);
    int inked = 0;
    for (int y = 0; y < s.g.Height(); ++y)
        for (int x = 0; x < s.g.Width(); ++x) {
            const unsigned long v = s.g.GetPixel(x, y) & 0xFF;
            ASSERT_TRUE(v == 0 || v == 0xFF) << x << "," << y << ": " << v;
            inked += v == 0;
        }
    EXPECT_GT(inked, 200);
}

TEST(Draw2DTaperedPolyline, DrawsNothingForTooFewPointsOrNoLists) {
    Surface s, blank;
    const std::vector<tagPOINT> p = {{4, 10}, {60, 38}};
    const unsigned w[] = {4, 4};
    s.g.DrawTaperedPolyline(p.data(), w, 1, kBlack, false);
    s.g.DrawTaperedPolyline(nullptr, w, 2, kBlack, false);
    s.g.DrawTaperedPolyline(p.data(), nullptr, 2, kBlack, false);
    EXPECT_EQ(Differing(s, blank, 0), 0);
    // Widths beyond any surface are drawn at the limit, in bounded time.
    const unsigned huge[] = {1, UINT_MAX};
    s.g.DrawTaperedPolyline(p.data(), huge, 2, kBlack, false);
    EXPECT_EQ(s.g.GetPixel(63, 47) & 0xFFFFFF, kBlack);
}

// A hollow polyline is the stroke less the stroke of the gap's width along
// the same points: what the gap's stroke covers fully stays clear, what the
// full stroke covers fully and the gap's stroke does not touch is painted,
// along straight runs, sharp corners and every cap. Opaque black over white.
TEST(Draw2DPolyline, HollowLeavesTheGapsStrokeClear) {
    const std::vector<std::vector<tagPOINT>> shapes = {
        {{6, 24}, {58, 24}},
        {{6, 40}, {20, 8}, {34, 40}, {48, 8}, {58, 30}},
        {{8, 8}, {56, 40}},
    };
    const Cap caps[] = {CGraphics::LINE_CAP_BUTT, CGraphics::LINE_CAP_ROUND, CGraphics::LINE_CAP_SQUARE};
    const Join joins[] = {CGraphics::LINE_JOIN_MITER, CGraphics::LINE_JOIN_ROUND, CGraphics::LINE_JOIN_BEVEL};
    for (size_t s = 0; s < shapes.size(); ++s)
        for (int k = 0; k < 3; ++k)
            for (const unsigned gap : {1u, 3u, 6u}) {
                const unsigned width = gap + 4;
                Surface hollow, whole, inner;
                const std::vector<tagPOINT>& p = shapes[s];
                hollow.g.DrawHollowPolyline(p.data(), static_cast<unsigned>(p.size()), width, gap, kBlack, caps[k],
                                            joins[k], nullptr);
                whole.Polyline(p, width, kBlack, caps[k], joins[k]);
                inner.Polyline(p, gap, kBlack, caps[k], joins[k]);
                int painted = 0, wrong = 0;
                for (int y = 0; y < 48; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const unsigned long h = hollow.g.GetPixel(x, y) & 0xFF;
                        const bool inGap = (inner.g.GetPixel(x, y) & 0xFF) == 0;
                        const bool untouchedByGap = (inner.g.GetPixel(x, y) & 0xFF) == 0xFF;
                        const bool inWhole = (whole.g.GetPixel(x, y) & 0xFF) == 0;
                        if (inGap && h != 0xFF) ++wrong;
                        if (inWhole && untouchedByGap) {
                            ++painted;
                            if (h != 0) ++wrong;
                        }
                        if ((whole.g.GetPixel(x, y) & 0xFF) == 0xFF && h != 0xFF) ++wrong;
                    }
                EXPECT_GT(painted, 40) << "shape " << s << " style " << k << " gap " << gap;
                EXPECT_EQ(wrong, 0) << "shape " << s << " style " << k << " gap " << gap;
            }
}

// One outline: a translucent hollow zigzag is blended once at its corners,
// and a gap of 0 or as wide as the line leaves none.
TEST(Draw2DPolyline, HollowBlendsOnceAndIgnoresAGapItCannotHold) {
    const std::vector<tagPOINT> zigzag = {{4, 40}, {20, 8}, {36, 40}, {52, 8}};
    Surface hollow;
    hollow.g.DrawHollowPolyline(zigzag.data(), 4, 9, 3, 0x7F000000, CGraphics::LINE_CAP_BUTT,
                                CGraphics::LINE_JOIN_MITER, nullptr);
    unsigned long darkest = 0xFF;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) darkest = std::min(darkest, hollow.g.GetPixel(x, y) & 0xFF);
    EXPECT_GE(darkest, 0x7Eu);
    EXPECT_LE(darkest, 0x81u);
    for (const unsigned gap : {0u, 9u, 12u}) {
        Surface h, whole;
        h.g.DrawHollowPolyline(zigzag.data(), 4, 9, gap, kBlack, CGraphics::LINE_CAP_ROUND, CGraphics::LINE_JOIN_ROUND,
                               nullptr);
        whole.Polyline(zigzag, 9);
        EXPECT_EQ(Differing(h, whole, 0), 0) << gap;
    }
}
