// Lines, trapezium lines and polygons: which pixels they cover, and that any
// int32 geometry draws the visible part and nothing else.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Graphics.h"
#include "TestSurface.h"

using namespace ZQ_Common;

namespace {

constexpr unsigned long kWhite = 0xFFFFFF;
constexpr unsigned long kBlack = 0x000000;

struct Surface : zqtest::TestSurface {
    explicit Surface(int w = 20, int h = 16) : TestSurface(w, h) {}
};

}  // namespace

TEST(Draw2DLine, OnePixelHorizontalCoversItsRowOnly) {
    Surface s;
    s.g.DrawLine(CZQPoint(2, 5), CZQPoint(8, 5), 1, kBlack);
    for (int x = 0; x < 20; ++x) {
        // Inner pixels solid; the end pixels mostly covered by the round ends.
        EXPECT_EQ(s.Black(x, 5), x > 2 && x < 8) << x;
        EXPECT_EQ(s.White(x, 5), x < 2 || x > 8) << x;
        EXPECT_TRUE(s.White(x, 4)) << x;
        EXPECT_TRUE(s.White(x, 6)) << x;
    }
    // Width 0 draws as 1.
    Surface z;
    z.g.DrawLine(CZQPoint(2, 5), CZQPoint(8, 5), 0, kBlack);
    EXPECT_EQ(z.Picture(), s.Picture());
}

TEST(Draw2DLine, RoundEndsAndDots) {
    Surface s;
    s.g.DrawLine(CZQPoint(10, 8), CZQPoint(10, 8), 5, kBlack);  // a dot of radius 2.5
    EXPECT_TRUE(s.Black(10, 8));
    EXPECT_TRUE(s.Black(9, 8));
    EXPECT_TRUE(s.Black(10, 7));
    EXPECT_FALSE(s.White(8, 8));  // the disc's rim
    EXPECT_TRUE(s.White(13, 8));
    EXPECT_TRUE(s.White(10, 11));

    // A translucent line blends with what is there.
    Surface t;
    t.g.DrawLine(CZQPoint(0, 3), CZQPoint(19, 3), 1, 0x80000000);
    EXPECT_EQ(t.g.GetPixel(5, 3), 0x808080ul);
}

// Geometry far outside the surface: the visible part is drawn exactly as a
// short segment would draw it, and nothing else appears.
TEST(Draw2DLine, FarAndExtremeCoordinates) {
    Surface shortRow;
    shortRow.g.DrawLine(CZQPoint(-5, 5), CZQPoint(25, 5), 1, kBlack);
    Surface shortDiag;
    shortDiag.g.DrawLine(CZQPoint(-5, -5), CZQPoint(25, 25), 3, kBlack);

    struct Case {
        const char* name;
        CZQPoint a, b;
        unsigned width;
        const Surface& same;
    } cases[] = {
        {"±2e9 row", CZQPoint(-2000000000, 5), CZQPoint(2000000000, 5), 1, shortRow},
        {"int32 limits row", CZQPoint(INT32_MIN, 5), CZQPoint(INT32_MAX, 5), 1, shortRow},
        {"beyond cairo's range", CZQPoint(-200000, 5), CZQPoint(300000, 5), 1, shortRow},
        {"reversed", CZQPoint(2000000000, 5), CZQPoint(-2000000000, 5), 1, shortRow},
        {"±2e9 diagonal", CZQPoint(-2000000000, -2000000000), CZQPoint(2000000000, 2000000000), 3, shortDiag},
    };
    for (const Case& c : cases) {
        Surface s;
        s.g.DrawLine(c.a, c.b, c.width, kBlack);
        EXPECT_EQ(s.Picture(), c.same.Picture()) << c.name;
    }

    // Wholly outside, however long or wide it is near the edge: nothing.
    Surface off;
    off.g.DrawLine(CZQPoint(-2000000000, -50), CZQPoint(2000000000, -50), 9, kBlack);
    off.g.DrawLine(CZQPoint(INT32_MIN, INT32_MIN), CZQPoint(INT32_MIN, INT32_MAX), 1, kBlack);
    off.g.DrawLine(CZQPoint(30, 30), CZQPoint(30, 30), 10, kBlack);
    EXPECT_EQ(off.Touched(), 0);

    // Huge widths cover the surface near the line, without hanging.
    Surface wide;
    wide.g.DrawLine(CZQPoint(10, 8), CZQPoint(11, 8), UINT_MAX, kBlack);
    wide.g.DrawLine(CZQPoint(INT32_MIN, 0), CZQPoint(INT32_MAX, 0), UINT_MAX, kBlack);
    std::string solid;
    for (int y = 0; y < 16; ++y) solid += std::string(20, '#') + "\n";
    EXPECT_EQ(wide.Picture(), solid);
}

TEST(Draw2DTrapezium, WidthRunsFromEndToEnd) {
    Surface s(40, 30);
    s.g.DrawTrapeziumLine(tagPOINT{5, 15}, 2, tagPOINT{34, 15}, 16, kBlack, false);
    auto thickness = [&](int x) {
        int n = 0;
        for (int y = 0; y < 30; ++y) n += s.g.GetPixel(x, y) != kWhite;
        return n;
    };
    EXPECT_LE(thickness(6), 4);
    EXPECT_GE(thickness(20), 8);
    EXPECT_LE(thickness(20), 12);
    EXPECT_GE(thickness(34), 16);
    EXPECT_LE(thickness(34), 18);
    // Round end of the wide end reaches past it by its radius.
    EXPECT_TRUE(s.Black(39, 15));
    EXPECT_TRUE(s.White(39, 5));

    // Reversed ends give the mirrored picture's coverage.
    Surface r(40, 30);
    r.g.DrawTrapeziumLine(tagPOINT{34, 15}, 16, tagPOINT{5, 15}, 2, kBlack, false);
    EXPECT_EQ(r.Picture(), s.Picture());

    // One end's disc inside the other's: just the big disc.
    Surface disc(40, 30), nested(40, 30);
    disc.g.DrawLine(CZQPoint(20, 15), CZQPoint(20, 15), 20, kBlack);
    nested.g.DrawTrapeziumLine(tagPOINT{20, 15}, 20, tagPOINT{22, 15}, 4, kBlack, false);
    // (The two rasterise the circle with different polygons: compare all
    // but the rim.)
    const std::string pn = nested.Picture(), pd = disc.Picture();
    for (size_t i = 0; i < pn.size(); ++i)
        EXPECT_FALSE((pn[i] == '#' && pd[i] == '.') || (pn[i] == '.' && pd[i] == '#')) << i;

    // Equal widths draw what DrawLine draws; 0 counts as 1.
    Surface line(40, 30), trap(40, 30);
    line.g.DrawLine(CZQPoint(3, 4), CZQPoint(30, 22), 1, kBlack);
    trap.g.DrawTrapeziumLine(tagPOINT{3, 4}, 0, tagPOINT{30, 22}, 1, kBlack, false);
    EXPECT_EQ(trap.Picture(), line.Picture());
}

TEST(Draw2DTrapezium, BoundLinesAreNotAntialiased) {
    Surface aa(40, 30), bound(40, 30);
    aa.g.DrawTrapeziumLine(tagPOINT{3, 4}, 3, tagPOINT{36, 25}, 9, kBlack, false);
    bound.g.DrawTrapeziumLine(tagPOINT{3, 4}, 3, tagPOINT{36, 25}, 9, kBlack, true);
    EXPECT_NE(aa.Picture().find('+'), std::string::npos);
    EXPECT_EQ(bound.Picture().find('+'), std::string::npos);
    EXPECT_GT(bound.Touched(), 100);
    // The next antialiased drawing is antialiased again.
    bound.g.DrawLine(CZQPoint(0, 0), CZQPoint(39, 9), 1, kBlack);
    EXPECT_NE(bound.Picture().find('+'), std::string::npos);
}

TEST(Draw2DTrapezium, ExtremeCoordinatesAndWidths) {
    Surface near(40, 30), far(40, 30);
    // The same straight edge of a trapezium whose ends lie far apart: cut
    // to the band, the visible part keeps its interpolated width.
    near.g.DrawTrapeziumLine(tagPOINT{-100, 15}, 6, tagPOINT{140, 15}, 6, kBlack, false);
    far.g.DrawTrapeziumLine(tagPOINT{-2000000000, 15}, 6, tagPOINT{2000000000, 15}, 6, kBlack, false);
    EXPECT_EQ(far.Picture(), near.Picture());

    // Ends at the int32 limits and widths up to UINT_MAX: the segment runs
    // through the surface and is wide there, so it covers all of it.
    std::string solid;
    for (int y = 0; y < 30; ++y) solid += std::string(40, '#') + "\n";
    Surface huge(40, 30);
    huge.g.DrawTrapeziumLine(tagPOINT{INT32_MIN, INT32_MIN}, UINT_MAX, tagPOINT{INT32_MAX, INT32_MAX}, UINT_MAX, kBlack,
                             true);
    EXPECT_EQ(huge.Picture(), solid);
    Surface wedge(40, 30);
    wedge.g.DrawTrapeziumLine(tagPOINT{INT32_MAX, 0}, 1, tagPOINT{INT32_MIN, 29}, UINT_MAX, kBlack, false);
    EXPECT_EQ(wedge.Picture(), solid);
}

TEST(Draw2DPolygon, VerticesOnPixelCornersFillWholePixels) {
    // Pixels 2 … 7 both ways, solid; the right and bottom edges are not filled.
    Surface s;
    tagPOINT square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    s.g.Polygon(square, 4, kBlack);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(s.Black(x, y)   ? 1
                      : s.White(x, y) ? 0
                                      : 2,
                      x >= 2 && x < 8 && y >= 2 && y < 8 ? 1 : 0)
                << x << "," << y;
    // The same edge drawn as a line runs through pixel centres: row 8.
    Surface edge;
    edge.g.DrawLine(CZQPoint(3, 8), CZQPoint(7, 8), 1, kBlack);
    EXPECT_TRUE(edge.Black(5, 8));
    EXPECT_TRUE(edge.White(5, 7));

    // Outline, then a hole, joined at the common vertex (2, 2): the hole
    // stays open.
    Surface h;
    tagPOINT holed[] = {{2, 2}, {14, 2}, {14, 14}, {2, 14}, {2, 2}, {5, 5}, {5, 11}, {11, 11}, {11, 5}, {5, 5}};
    h.g.Polygon(holed, 10, kBlack);
    EXPECT_TRUE(h.Black(4, 8));
    EXPECT_TRUE(h.Black(12, 8));
    EXPECT_TRUE(h.White(8, 8));
    // A self-overlapping ring: the doubly covered part is open.
    Surface o;
    tagPOINT twice[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}, {2, 2}, {6, 2}, {6, 14}, {2, 14}};
    o.g.Polygon(twice, 8, kBlack);
    EXPECT_TRUE(o.White(4, 6));
    EXPECT_TRUE(o.Black(8, 6));
    EXPECT_TRUE(o.Black(4, 12));
}

TEST(Draw2DPolygon, PiecesSharingAnAxisParallelEdgeTileExactly) {
    // A ring cut along y = 8 or x = 9 (45° edges, so every crossing is a
    // whole pixel), its pieces filled one after the other: every pixel,
    // antialiased edges included, as the whole ring filled once. A seam along
    // the cut would show, translucent colours most of all.
    const std::vector<tagPOINT> diamond = {{9, 1}, {16, 8}, {9, 15}, {2, 8}};
    const struct {
        const char* what;
        std::vector<tagPOINT> whole;
        std::vector<std::vector<tagPOINT>> pieces;
    } cases[] = {
        {"diamond across", diamond, {{{9, 1}, {16, 8}, {2, 8}}, {{16, 8}, {9, 15}, {2, 8}}}},
        {"diamond down", diamond, {{{9, 1}, {9, 15}, {2, 8}}, {{9, 1}, {16, 8}, {9, 15}}}},
        {"square in four",
         {{3, 3}, {15, 3}, {15, 13}, {3, 13}},
         {{{3, 3}, {9, 3}, {9, 8}, {3, 8}},
          {{9, 3}, {15, 3}, {15, 8}, {9, 8}},
          {{3, 8}, {9, 8}, {9, 13}, {3, 13}},
          {{9, 8}, {15, 8}, {15, 13}, {9, 13}}}},
    };
    for (const auto& c : cases)
        for (unsigned long colour : {0x3060C0ul, 0x803060C0ul}) {
            SCOPED_TRACE(std::string(c.what) + (colour >> 24 ? ", translucent" : ", opaque"));
            Surface whole, pieces;
            std::vector<tagPOINT> ring = c.whole;
            whole.g.Polygon(ring.data(), ring.size(), colour);
            for (std::vector<tagPOINT> piece : c.pieces) pieces.g.Polygon(piece.data(), piece.size(), colour);
            int differing = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 20; ++x) differing += whole.g.GetPixel(x, y) != pieces.g.GetPixel(x, y);
            EXPECT_EQ(differing, 0);
        }
}

TEST(Draw2DPolygon, FewPoints) {
    Surface none;
    none.g.Polygon(nullptr, 0, kBlack);
    tagPOINT p[] = {{4, 5}, {10, 5}};
    none.g.Polygon(p, 0, kBlack);
    EXPECT_EQ(none.Touched(), 0);

    Surface dot;
    dot.g.Polygon(p, 1, kBlack);
    EXPECT_EQ(dot.Touched(), 1);
    EXPECT_TRUE(dot.Black(4, 5));

    Surface two, line;
    two.g.Polygon(p, 2, kBlack);
    line.g.DrawLine(CZQPoint(4, 5), CZQPoint(10, 5), 1, kBlack);
    EXPECT_EQ(two.Picture(), line.Picture());
}

TEST(Draw2DPolygon, ExtremeCoordinates) {
    const int32_t B = 2000000000;
    struct Case {
        const char* name;
        std::vector<tagPOINT> far, near;
    } cases[] = {
        {"half plane", {{-B, -B}, {B, -B}, {B, 7}, {-B, 7}}, {{-50, -50}, {70, -50}, {70, 7}, {-50, 7}}},
        {"wedge through the surface", {{-B, 3}, {B, -B}, {B, B}}, {{-40, 3}, {60, -47}, {60, 53}}},
        {"int32 limits", {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}}, {}},
        {"holed, far outline",
         {{-B, -B}, {B, -B}, {B, B}, {-B, B}, {-B, -B}, {5, 5}, {5, 10}, {12, 10}, {12, 5}, {5, 5}},
         {{-30, -30}, {50, -30}, {50, 50}, {-30, 50}, {-30, -30}, {5, 5}, {5, 10}, {12, 10}, {12, 5}, {5, 5}}},
        {"wholly off", {{-B, -B}, {-B + 10, -B}, {-B, -B + 10}}, {}},
    };
    for (auto& c : cases) {
        Surface f, n;
        f.g.Polygon(c.far.data(), c.far.size(), kBlack);
        if (!c.near.empty()) {
            n.g.Polygon(c.near.data(), c.near.size(), kBlack);
            EXPECT_EQ(f.Picture(), n.Picture()) << c.name;
        } else if (std::string(c.name) == "wholly off") {
            EXPECT_EQ(f.Touched(), 0);
        } else {
            EXPECT_GT(f.Touched(), 0) << c.name;
        }
    }
}
