// The perspective renderer, checked call by call through a recording surface.
//
// The view is set up so that geographic (x, -y) lands on top-down pixel
// (x, y) exactly; the tests name points by their top-down pixels and use the
// view's own projection for what the surface should receive.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "RecordingGraphics.h"
#include "ZQMap.h"

using namespace ZQ_Common;
using zqtest::Call;
using zqtest::RecordingGraphics;

namespace {

using Pts = std::vector<tagPOINT>;

// A renderer bound to a recording surface, with a view that maps geographic
// (x, -y) to top-down (x, y) and projects with the default tilt.
struct Scene {
    explicit Scene(int width = 480, int height = 272, int surfaceHeight = 0)
        : view(width, height),
          renderer(width, height, &view),
          surface(width, surfaceHeight > 0 ? surfaceHeight : height),
          r(renderer) {
        view.SetScaleXY(1.0, 1.0);
        view.Center(CZQPointDouble(width / 2, -(height / 2)));
        view.UpdateMatrix(0, 0);
        renderer.Graphics(&surface);
    }
    // The perspective point of a top-down point.
    tagPOINT P(tagPOINT p) { return view.View2DTo3D(p); }
    Pts P(const Pts& ps) {
        Pts out;
        for (const tagPOINT& p : ps) out.push_back(P(p));
        return out;
    }

    CZQMapView view;
    CZQMapRender3D renderer;
    RecordingGraphics surface;
    CZQMapRender& r;
};

CZQPointDouble Gp(tagPOINT p) { return CZQPointDouble(p.x, -p.y); }
std::vector<CZQPointDouble> Gp(const Pts& ps) {
    std::vector<CZQPointDouble> out;
    for (const tagPOINT& p : ps) out.push_back(Gp(p));
    return out;
}
tagPOINT Plus(tagPOINT p, int dx, int dy) { return tagPOINT{p.x + dx, p.y + dy}; }

std::string Str(const Pts& ps) {
    std::string s;
    for (const tagPOINT& p : ps) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lines: bottom cut, end widths, bound lines, clip

TEST(Render3DLine, CutsAtTheBottomRowThenProjectsWithWidthsOfTheCutEnds) {
    // Widths for 10 top-down pixels: 44 on row 271, 21 on row 100, 16 on
    // row 0 (54 at row 300: an end that escaped the cut would show it).
    const struct {
        tagPOINT a, b;
        bool drawn;
        tagPOINT cutA, cutB;
        unsigned wa, wb;
    } cases[] = {
        {{10, 300}, {0, 100}, true, {8, 271}, {0, 100}, 44, 21},    // 8.55 truncated
        {{0, 100}, {10, 300}, true, {0, 100}, {8, 271}, 21, 44},    // ends exchanged: same cut
        {{-10, 300}, {0, 100}, true, {-8, 271}, {0, 100}, 44, 21},  // -8.55 toward zero
        {{0, 100}, {-10, 300}, true, {0, 100}, {-8, 271}, 21, 44},
        {{5, 271}, {5, 100}, true, {5, 271}, {5, 100}, 44, 21},    // on the row: not moved
        {{5, 272}, {5, 100}, true, {5, 271}, {5, 100}, 44, 21},    // one lower: moved
        {{0, 300}, {10, 400}, false, {}, {}, 0, 0},                // both below
        {{0, 0}, {100, -100}, true, {0, 0}, {100, -100}, 16, 13},  // above row 80 after projection: no top cut
    };
    for (const auto& c : cases) {
        Scene s;
        s.r.Line(Gp(c.a), Gp(c.b), 10, 0x123456);
        const auto calls = s.surface.Of("DrawTrapeziumLine");
        SCOPED_TRACE(Str({c.a, c.b}));
        if (!c.drawn) {
            EXPECT_TRUE(s.surface.calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].points, s.P(Pts{c.cutA, c.cutB}));
        EXPECT_EQ(calls[0].nums, (std::vector<double>{double(c.wa), double(c.wb), double(0x123456), 0.0}));
    }
}

TEST(Render3DLine, BoundLinesAreTwoPixelsWiderAndFlagged) {
    auto gp = Gp(Pts{{240, 0}, {240, 271}});
    const struct {
        bool bound;
        unsigned width;
        double w0, w271;
    } cases[] = {
        {false, 0, 0, 0},
        {true, 0, 2, 2},
        {false, 10, 16, 44},  // 16.135 and 44.35 truncated
        {true, 10, 18, 46},
        // A width beyond any picture saturates instead of wrapping.
        {false, UINT_MAX, 2147483647.0, 2147483647.0},
    };
    for (const auto& c : cases) {
        Scene s;
        if (c.bound)
            s.r.PolylineBound(gp.data(), 2, c.width, 7);
        else
            s.r.Line(gp[0], gp[1], c.width, 7);
        const auto calls = s.surface.Of("DrawTrapeziumLine");
        ASSERT_EQ(calls.size(), 1u) << c.width;
        EXPECT_EQ(calls[0].nums, (std::vector<double>{c.w0, c.w271, 7.0, c.bound ? 1.0 : 0.0})) << c.width;
    }
}

TEST(Render3DLine, PolylinesDrawOneTrapeziumPerSegmentInOrder) {
    const Pts path = {{100, 0}, {200, 100}, {300, 50}};
    auto gp = Gp(path);
    for (unsigned n : {0u, 1u}) {
        Scene s;
        s.r.PolylineBound(gp.data(), n, 5, 1);
        s.r.Polyline(gp.data(), n, 5, 1);
        EXPECT_TRUE(s.surface.calls.empty()) << n;
    }
    for (bool bound : {false, true}) {
        Scene s;
        if (bound)
            s.r.PolylineBound(gp.data(), 3, 5, 1);
        else
            s.r.Polyline(gp.data(), 3, 5, 1);
        const auto calls = s.surface.Of("DrawTrapeziumLine");
        ASSERT_EQ(calls.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(calls[i].points, s.P(Pts{path[i], path[i + 1]}));
            EXPECT_EQ(calls[i].nums[3], bound ? 1.0 : 0.0);
        }
    }
}

TEST(Render3DLine, OffsetIsAddedAfterProjectionAndClipKeepsTheUnclippedWidths) {
    // The vertical through the middle column projects onto x = 240:
    // row 0 to (240, 37), row 271 to (240, 269).
    const CZQPointDouble a = Gp({240, 0}), b = Gp({240, 271});
    const struct {
        CZQRect clip;
        bool drawn;
        tagPOINT from, to;
    } cases[] = {
        {CZQRect(0, 0, 479, 299), true, {245, 44}, {245, 276}},     // whole segment inside
        {CZQRect(0, 0, 479, 99), true, {245, 44}, {245, 99}},       // lower part clipped away
        {CZQRect(0, 100, 479, 200), true, {245, 100}, {245, 200}},  // both ends clipped
        {CZQRect(0, 0, 100, 271), false, {}, {}},                   // beside the segment
    };
    for (const auto& c : cases) {
        Scene s;
        s.r.SetOffset(5, 7);
        CZQRect clip = c.clip;
        s.r.Line(a, b, 10, 9, &clip);
        const auto calls = s.surface.Of("DrawTrapeziumLine");
        ASSERT_EQ(calls.size(), c.drawn ? 1u : 0u) << c.clip.top << "," << c.clip.bottom;
        if (!c.drawn) continue;
        EXPECT_EQ(calls[0].points, (Pts{c.from, c.to}));
        EXPECT_EQ(calls[0].nums, (std::vector<double>{16, 44, 9, 0}));
    }
    Scene s;
    s.r.SetOffset(5, 7);
    s.r.Line(a, b, 10, 9);
    ASSERT_EQ(s.surface.calls.size(), 1u);
    EXPECT_EQ(s.surface.calls[0].points, (Pts{{245, 44}, {245, 276}}));
}

TEST(Render3DLine, ScrollNeverLimitsTheFrame) {
    Scene s;
    s.r.SetCutType(200, 100);  // would confine a top-down frame to two strips
    EXPECT_EQ(s.r.MoveDirection(), (tagPOINT{0, 0}));
    s.r.Line(Gp({300, 150}), Gp({400, 200}), 3, 1);
    ASSERT_EQ(s.surface.calls.size(), 1u);
    EXPECT_EQ(s.surface.calls[0].points, s.P(Pts{{300, 150}, {400, 200}}));
}

// ---------------------------------------------------------------------------
// Top cut at perspective row 80 (labels, along-line images, dashes)

TEST(Render3DTopCut, MovesTheUpperEndByTheTruncatedCorrectionFromTheSecondEnd) {
    // A 482-pixel wide view reaches the perspective points of interest
    // exactly; each case states them and checks the projection first.
    Scene s(482, 272);
    const struct {
        tagPOINT a, b;    // top-down
        tagPOINT pa, pb;  // their perspective points
        bool drawn;
        tagPOINT ca, cb;  // after the cut
    } cases[] = {
        // q = -140 / 100 = -1: (6, 80), although the exact crossing is 5.6.
        {{-73, -175}, {95, 137}, {0, 0}, {7, 100}, true, {6, 80}, {7, 100}},
        // Ends exchanged: q = -560 / -100 = 5, measured from (0, 0).
        {{95, 137}, {-73, -175}, {7, 100}, {0, 0}, true, {7, 100}, {5, 80}},
        {{32, 8}, {133, 164}, {10, 40}, {50, 120}, true, {30, 80}, {50, 120}},
        {{133, 164}, {32, 8}, {50, 120}, {10, 40}, true, {50, 120}, {30, 80}},
        // An end on row 80 stays; one row higher it moves: q = -1120 / 41 = -27.
        {{77, 104}, {133, 164}, {5, 80}, {50, 120}, true, {5, 80}, {50, 120}},
        {{88, 103}, {133, 164}, {22, 79}, {50, 120}, true, {23, 80}, {50, 120}},
        // Both ends above: nothing.
        {{-73, -175}, {32, 8}, {0, 0}, {10, 40}, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Str({c.pa, c.pb}));
        ASSERT_EQ(s.P(c.a), c.pa);
        ASSERT_EQ(s.P(c.b), c.pb);
        s.surface.Clear();
        CZQFont font;
        auto gp = Gp(Pts{c.a, c.b});
        s.r.DrawTextAlongLine(&font, L"x", gp.data(), 2, 0, 0);
        const auto calls = s.surface.Of("DrawTextAlongLine");
        ASSERT_EQ(calls.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_EQ(calls[0].points, (Pts{c.ca, c.cb}));
        }
    }
}

TEST(Render3DTopCut, HorizontalSegmentsNeverDivideByZero) {
    // Both ends share their row: below row 80 the segment is kept whole,
    // above it it is dropped; neither needs a crossing.
    for (int row : {200, -100}) {
        Scene s;
        const Pts seg = {{100, row}, {300, row}};
        auto gp = Gp(seg);
        s.r.DrawDashedline(gp.data(), 2, 1, nullptr, 0, nullptr, 0, 5, 0.0);
        CZQRect clip(-1000, 0, 1000, 271);
        s.r.DrawDashedline(gp[0], gp[1], 1, nullptr, 0, nullptr, 0, 5, 0.0, &clip);
        const auto calls = s.surface.Of("DrawDashedline");
        if (row > 0) {
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[0].points, s.P(seg));
            EXPECT_EQ(calls[1].points, s.P(seg));
        } else {
            EXPECT_TRUE(calls.empty());
        }
    }
}

TEST(Render3DTopCut, OffsetIsAddedAfterTheCut) {
    // Offset 50 down: an end at perspective y 40 is still cut to row 80,
    // then moved to 130.
    Scene s(482, 272);
    s.r.SetOffset(3, 50);
    auto gp = Gp(Pts{{32, 8}, {133, 164}});
    s.r.DrawDashedline(gp.data(), 2, 1, nullptr, 0, nullptr, 0, 5, 0.0);
    ASSERT_EQ(s.surface.calls.size(), 1u);
    EXPECT_EQ(s.surface.calls[0].points, (Pts{{33, 130}, {53, 170}}));
}

// ---------------------------------------------------------------------------
// Along-line drawing and dashes: one segment per call, continuation carried

namespace {

// Runs one of the three along-line operations over top-down points with the
// given start value; returns the value each library call received.
using AlongOp = std::function<void(Scene&, std::vector<CZQPointDouble>&, unsigned count, unsigned start)>;

struct AlongCase {
    const char* name;
    const char* op;
    AlongOp run;
};

CZQFont g_font;
CPixelBuffer g_image(4, 4, 0);
int g_dashes[2] = {4, 2};
int g_gaps[1] = {0xFFFFFF};

const AlongCase kAlongOps[] = {
    {"text", "DrawTextAlongLine",
     [](Scene& s, std::vector<CZQPointDouble>& p, unsigned n, unsigned start) {
         s.r.DrawTextAlongLine(&g_font, L"Main St", p.data(), n, 11, start);
     }},
    {"image", "DrawImageAlongLine",
     [](Scene& s, std::vector<CZQPointDouble>& p, unsigned n, unsigned start) {
         s.r.DrawImageAlongLine(p.data(), n, &g_image, 11, 1, 3, 40, 0, start);
     }},
    {"dash", "DrawDashedline",
     [](Scene& s, std::vector<CZQPointDouble>& p, unsigned n, unsigned start) {
         s.r.DrawDashedline(p.data(), int(n), 3, g_dashes, 2, g_gaps, 1, 0x336699, double(start));
     }},
};

}  // namespace

TEST(Render3DAlongLine, CarriesTheContinuationAcrossDrawnSegmentsOnly) {
    // Top-down rows below about 104 project above row 80.
    const struct {
        const char* what;
        Pts path;
        std::vector<Pts> segments;   // top-down ends of each drawn segment, after the bottom cut
        std::vector<double> values;  // continuation each call receives
        bool firstEndOnRow80;        // the one drawn segment starts above row 80
    } cases[] = {
        {"empty", {}, {}, {}, false},
        {"one point", {{100, 150}}, {}, {}, false},
        {"two visible segments",
         {{100, 150}, {200, 200}, {300, 160}},
         {{{100, 150}, {200, 200}}, {{200, 200}, {300, 160}}},
         {7, 1007},
         false},
        {"first below the bottom row", {{0, 300}, {10, 400}, {100, 150}}, {{{56, 271}, {100, 150}}}, {7}, false},
        {"first above row 80", {{0, -100}, {100, -50}, {200, 200}}, {{{100, -50}, {200, 200}}}, {7}, true},
        {"third skipped",
         {{100, 150}, {200, 200}, {210, 300}, {300, 320}, {300, 150}},
         {{{100, 150}, {200, 200}}, {{200, 200}, {207, 271}}, {{300, 271}, {300, 150}}},
         {7, 1007, 2007},
         false},
    };
    for (const AlongCase& op : kAlongOps) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(op.name) + ": " + c.what);
            Scene s;
            auto gp = Gp(c.path);
            op.run(s, gp, unsigned(gp.size()), 7);
            const auto calls = s.surface.Of(op.op);
            ASSERT_EQ(calls.size(), c.values.size());
            ASSERT_EQ(s.surface.calls.size(), calls.size());
            for (size_t i = 0; i < calls.size(); ++i) {
                EXPECT_EQ(calls[i].nums.front(), 2.0);  // two points per call
                EXPECT_EQ(calls[i].nums.back(), c.values[i]);
                const Pts expected = s.P(c.segments[i]);
                if (c.firstEndOnRow80) {
                    EXPECT_EQ(calls[i].points[0].y, 80);
                    EXPECT_EQ(calls[i].points[1], expected[1]);
                } else {
                    EXPECT_EQ(calls[i].points, expected);
                }
            }
        }
    }
}

TEST(Render3DAlongLine, PassesTheOtherValuesThrough) {
    Scene s;
    s.r.SetOffset(-4, 6);
    auto gp = Gp(Pts{{100, 150}, {200, 200}});
    for (const AlongCase& op : kAlongOps) op.run(s, gp, 2, 5);
    ASSERT_EQ(s.surface.calls.size(), 3u);
    const Pts expected = {Plus(s.P(tagPOINT{100, 150}), -4, 6), Plus(s.P(tagPOINT{200, 200}), -4, 6)};
    const Call& text = s.surface.calls[0];
    EXPECT_EQ(text.points, expected);
    EXPECT_EQ(text.nums, (std::vector<double>{2, 11, 5}));
    EXPECT_EQ(text.text, "Main St");
    EXPECT_EQ(text.font, &g_font);
    const Call& image = s.surface.calls[1];
    EXPECT_EQ(image.points, expected);
    EXPECT_EQ(image.nums, (std::vector<double>{2, 11, 1, 3, 40, 0, 5}));
    EXPECT_EQ(image.image, &g_image);
    const Call& dash = s.surface.calls[2];
    EXPECT_EQ(dash.points, expected);
    EXPECT_EQ(dash.nums, (std::vector<double>{2, 3, 2, 1, 0x336699, 5}));
}

TEST(Render3DDashedSegment, CutsAtBothRowsThenClips) {
    // The middle column: row 0 projects to y 37 (cut to 80), row 271 to 269.
    const struct {
        const char* what;
        tagPOINT a, b;
        CZQRect clip;
        bool drawn;
        tagPOINT from, to;
    } cases[] = {
        {"cut at row 80", {240, 0}, {240, 271}, CZQRect(0, 0, 479, 271), true, {240, 80}, {240, 269}},
        {"and clipped", {240, 0}, {240, 271}, CZQRect(0, 0, 479, 150), true, {240, 80}, {240, 150}},
        {"bottom cut", {240, 150}, {240, 400}, CZQRect(0, 0, 479, 271), true, {240, 109}, {240, 269}},
        {"above row 80 though inside clip", {200, -50}, {300, 0}, CZQRect(0, 0, 479, 271), false, {}, {}},
        {"below the bottom row", {200, 280}, {300, 300}, CZQRect(0, 0, 479, 400), false, {}, {}},
        {"beside the clip", {240, 0}, {240, 271}, CZQRect(0, 0, 100, 271), false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        CZQRect clip = c.clip;
        s.r.DrawDashedline(Gp(c.a), Gp(c.b), 2, g_dashes, 2, nullptr, 0, 0x112233, 3.5, &clip);
        const auto calls = s.surface.Of("DrawDashedline");
        ASSERT_EQ(calls.size(), c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        EXPECT_EQ(calls[0].points, (Pts{c.from, c.to}));
        EXPECT_EQ(calls[0].nums, (std::vector<double>{2, 2, 2, 0, 0x112233, 3.5}));
    }
}

// ---------------------------------------------------------------------------
// Polygons

TEST(Render3DPolygon, CutsTheRingAtTheBottomRowThenProjectsEveryPoint) {
    const struct {
        const char* what;
        Pts ring;
        Pts cut;  // top-down, before projection; empty: nothing drawn
    } cases[] = {
        {"no vertex", {}, {}},
        {"one vertex on the row", {{10, 271}}, {{10, 271}}},
        {"one vertex below", {{10, 272}}, {}},
        {"wholly inside, horizontal edges",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
        {"above row 80 after projection", {{0, -100}, {100, -100}, {50, -50}}, {{0, -100}, {100, -100}, {50, -50}}},
        {"square", {{0, 200}, {100, 200}, {100, 300}, {0, 300}}, {{0, 200}, {100, 200}, {100, 271}, {0, 271}}},
        // Crossings 35.5 and 64.5, truncated toward the later vertex.
        {"triangle", {{0, 200}, {50, 300}, {100, 200}}, {{0, 200}, {36, 271}, {65, 271}, {100, 200}}},
        {"triangle from its low vertex",
         {{50, 300}, {100, 200}, {0, 200}},
         {{65, 271}, {100, 200}, {0, 200}, {36, 271}}},
        {"vertex on the row before one below",
         {{0, 200}, {10, 271}, {20, 272}},
         {{0, 200}, {10, 271}, {10, 271}, {19, 271}}},
        {"wholly below", {{0, 280}, {100, 280}, {50, 400}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        auto gp = Gp(c.ring);
        s.r.Polygon(gp.data(), unsigned(gp.size()), 0x00AA00);
        const auto calls = s.surface.Of("Polygon");
        if (c.cut.empty()) {
            EXPECT_TRUE(s.surface.calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].points, s.P(c.cut));
        EXPECT_EQ(calls[0].nums, (std::vector<double>{double(c.cut.size()), double(0x00AA00)}));
    }
}

TEST(Render3DPolygon, OffsetIsAddedToEveryProjectedPoint) {
    Scene s;
    s.r.SetOffset(3, -4);
    auto gp = Gp(Pts{{0, 200}, {50, 300}, {100, 200}});
    s.r.Polygon(gp.data(), 3, 1);
    ASSERT_EQ(s.surface.calls.size(), 1u);
    Pts expected;
    for (const tagPOINT& p : s.P(Pts{{0, 200}, {36, 271}, {65, 271}, {100, 200}})) expected.push_back(Plus(p, 3, -4));
    EXPECT_EQ(s.surface.calls[0].points, expected);
}

// ---------------------------------------------------------------------------
// Far-off coordinates: every result stays defined (run under the sanitizers)

TEST(Render3DFarOff, CrossingsAndOffsetsStayDefinedAtTheEdgesOfTheIntegerRange) {
    {
        // The crossing's 32-bit product would overflow; in 64 bits it is
        // exact: 2147483647 + (-4294967295 × 2147483376) / 2147483647.
        Scene s;
        auto gp = Gp(Pts{{INT32_MIN, 0}, {INT32_MAX, INT32_MAX}, {0, 0}});
        s.r.Polygon(gp.data(), 3, 1);
        ASSERT_EQ(s.surface.calls.size(), 1u);
        EXPECT_EQ(s.surface.calls[0].points, s.P(Pts{{INT32_MIN, 0}, {-2147483105, 271}, {271, 271}, {0, 0}}));
    }
    {
        // Perspective ends far apart across row 80: the cut end lands on the
        // row between the two ends.
        Scene s;
        auto gp = Gp(Pts{{INT32_MIN, -1000}, {INT32_MAX, 200}});
        s.r.DrawDashedline(gp.data(), 2, 1, nullptr, 0, nullptr, 0, 1, 0.0);
        ASSERT_EQ(s.surface.calls.size(), 1u);
        const tagPOINT a = s.P(tagPOINT{INT32_MIN, -1000}), b = s.P(tagPOINT{INT32_MAX, 200});
        ASSERT_LT(a.y, 80);
        const tagPOINT cut = s.surface.calls[0].points[0];
        EXPECT_EQ(cut.y, 80);
        EXPECT_GT(cut.x, a.x);
        EXPECT_LT(cut.x, b.x);
        EXPECT_EQ(s.surface.calls[0].points[1], b);
    }
    {
        // An offset pushing a projected point past the range saturates; one
        // that does not is added exactly.
        Scene s;
        const int dx = INT32_MAX - 200;
        s.r.SetOffset(dx, 0);
        s.r.Line(Gp({300, 150}), Gp({100, 150}), 1, 1);
        ASSERT_EQ(s.surface.calls.size(), 1u);
        const tagPOINT far = s.P(tagPOINT{300, 150}), near = s.P(tagPOINT{100, 150});
        ASSERT_GT(far.x, 200);
        ASSERT_LT(near.x, 200);
        EXPECT_EQ(s.surface.calls[0].points, (Pts{{INT32_MAX, far.y}, {near.x + dx, near.y}}));
    }
}

// ---------------------------------------------------------------------------
// Images at a point

namespace {

enum class Op { Bottom, Right, Center, CenterClipped };

void DrawAt(Scene& s, Op op, tagPOINT topDown, CPixelBuffer* image, CZQRect* source, CZQRect* clip = nullptr) {
    CZQPointDouble at = Gp(topDown);
    switch (op) {
        case Op::Bottom: s.r.DrawImageBottomCenter(at, image, source); break;
        case Op::Right: s.r.DrawImageRightCenter(at, image, source); break;
        case Op::Center: s.r.DrawImageCenter(at, image, source); break;
        case Op::CenterClipped: s.r.DrawImageCenter(at, image, source, clip); break;
    }
}

// Offsets the scene so that the top-down anchor (240, 136) lands on device
// point (100, 50).
void AnchorAt100x50(Scene& s) {
    const tagPOINT p = s.P(tagPOINT{240, 136});
    s.r.SetOffset(100 - p.x, 50 - p.y);
}

}  // namespace

TEST(Render3DImage, RectanglesOfEachAnchorKeepTheSourceSize) {
    CPixelBuffer image(16, 10, 0x0000FF);
    const struct {
        Op op;
        CZQRect source;
        bool nullSource;
        CZQRect dest;
    } cases[] = {
        {Op::Center, CZQRect(0, 0, 15, 9), false, CZQRect(92, 45, 107, 54)},
        {Op::Bottom, CZQRect(0, 0, 15, 9), false, CZQRect(92, 41, 107, 50)},
        {Op::Right, CZQRect(0, 0, 15, 9), false, CZQRect(85, 45, 100, 54)},
        {Op::Center, CZQRect(3, 4, 7, 8), false, CZQRect(98, 48, 102, 52)},  // odd: anchor in the middle
        {Op::Center, CZQRect(0, 0, 3, 3), false, CZQRect(98, 48, 101, 51)},  // even: right of the middle
        {Op::Bottom, CZQRect(0, 0, 3, 3), false, CZQRect(98, 47, 101, 50)},
        {Op::Right, CZQRect(0, 0, 3, 3), false, CZQRect(97, 48, 100, 51)},
        {Op::Center, CZQRect(0, 0, 15, 9), true, CZQRect(92, 45, 107, 54)},  // null: the whole image
        {Op::Bottom, CZQRect(0, 0, 15, 9), true, CZQRect(92, 41, 107, 50)},
        {Op::Right, CZQRect(0, 0, 15, 9), true, CZQRect(85, 45, 100, 54)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.op) * 100 + int(c.source.right) * 10 + int(c.nullSource));
        Scene s;
        AnchorAt100x50(s);
        CZQRect source = c.source;
        DrawAt(s, c.op, {240, 136}, &image, c.nullSource ? nullptr : &source);
        const auto calls = s.surface.Of("DrawImage");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].rects[0], c.dest);
        EXPECT_EQ(calls[0].rects[1], c.source);
        EXPECT_FALSE(calls[0].nullRect[1]);
        EXPECT_TRUE(calls[0].points.empty());  // no origin
        EXPECT_EQ(calls[0].image, &image);
        EXPECT_EQ(source, c.source);  // only read
    }
}

TEST(Render3DImage, ClippedCentreKeepsTheUnclippedOrigin) {
    CPixelBuffer image(16, 10, 0x0000FF);
    const struct {
        const char* what;
        bool nullClip;
        CZQRect clip;
        bool drawn;
        CZQRect dest;
    } cases[] = {
        {"clip cuts the right part", false, CZQRect(0, 0, 99, 99), true, CZQRect(92, 45, 99, 54)},
        {"clip misses", false, CZQRect(200, 200, 300, 300), false, CZQRect()},
        {"null clip", true, CZQRect(), true, CZQRect(92, 45, 107, 54)},
    };
    for (const auto& c : cases) {
        for (bool nullSource : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (nullSource ? ", whole image" : ""));
            Scene s;
            AnchorAt100x50(s);
            CZQRect source(0, 0, 15, 9), clip = c.clip;
            DrawAt(s, Op::CenterClipped, {240, 136}, &image, nullSource ? nullptr : &source,
                   c.nullClip ? nullptr : &clip);
            const auto calls = s.surface.Of("DrawImage");
            ASSERT_EQ(calls.size(), c.drawn ? 1u : 0u);
            if (!c.drawn) continue;
            EXPECT_EQ(calls[0].rects[0], c.dest);
            EXPECT_EQ(calls[0].rects[1], CZQRect(0, 0, 15, 9));
            EXPECT_EQ(calls[0].points, (Pts{{92, 45}}));
        }
    }
}

TEST(Render3DImage, DrawnOnlyWhenTheTopDownAnchorLiesOnTheScreen) {
    CPixelBuffer image(8, 8, 0x0000FF);
    const struct {
        tagPOINT anchor;
        bool drawn;
    } cases[] = {
        {{0, 0}, true},      // above row 80 after projection: still drawn
        {{479, 271}, true},  // reaches past the surface edge: still drawn
        {{-1, 100}, false},  {{480, 100}, false},
        {{240, -1}, false},  // projects onto the surface, yet outside it top-down
        {{240, 272}, false},
    };
    for (Op op : {Op::Bottom, Op::Right, Op::Center, Op::CenterClipped}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(Str({c.anchor}) + " op " + std::to_string(int(op)));
            Scene s;
            DrawAt(s, op, c.anchor, &image, nullptr);
            const auto calls = s.surface.Of("DrawImage");
            ASSERT_EQ(calls.size(), c.drawn ? 1u : 0u);
            if (!c.drawn) continue;
            const tagPOINT p = s.P(c.anchor);
            EXPECT_TRUE(calls[0].rects[0].Contains(p.x, p.y));
        }
    }
}

TEST(Render3DImage, AnchorsBelowTheBottomRowOfATallerSurfaceAreNotProjected) {
    // Bound to a surface taller than the screen, an anchor below the screen's
    // bottom row is on the surface but would be projected from near or past
    // the viewer's eye line (row 425 of this view): it is not drawn.
    CPixelBuffer image(8, 8, 0x0000FF);
    for (int row : {271, 272, 430}) {
        Scene s(480, 272, 500);
        DrawAt(s, Op::Center, {240, row}, &image, nullptr);
        EXPECT_EQ(s.surface.Of("DrawImage").size(), row == 271 ? 1u : 0u) << row;
    }
}

// ---------------------------------------------------------------------------
// The polyline operation: one tapered polyline per piece above the bottom row

TEST(Render3DPolyline, HandsEachPieceAboveTheBottomRowOnWithTheSegmentsEndWidths) {
    // The path dips below the bottom row and comes back: two pieces, each
    // with the cut ends and widths the per-segment Line gives.
    const Pts path = {{100, 0}, {200, 100}, {240, 400}, {300, 200}, {320, 150}, {330, 500}, {340, 600}};
    auto gp = Gp(path);
    for (bool bound : {false, true}) {
        Scene perSegment, polyline;
        if (bound) {
            perSegment.r.PolylineBound(gp.data(), static_cast<unsigned>(gp.size()), 5, 9);
            polyline.r.DrawPolylineBound(gp.data(), static_cast<unsigned>(gp.size()), 5, 9);
        } else {
            perSegment.r.Polyline(gp.data(), static_cast<unsigned>(gp.size()), 5, 9);
            polyline.r.DrawPolyline(gp.data(), static_cast<unsigned>(gp.size()), 5, 9, CGraphics::LINE_CAP_BUTT,
                                    CGraphics::LINE_JOIN_MITER);
        }
        // The segments joined end to end where they meet.
        std::vector<Pts> pieces;
        std::vector<std::vector<unsigned>> widths;
        for (const Call& c : perSegment.surface.Of("DrawTrapeziumLine")) {
            EXPECT_EQ(c.bound, bound);
            if (pieces.empty() || pieces.back().back().x != c.points[0].x || pieces.back().back().y != c.points[0].y) {
                pieces.push_back({c.points[0]});
                widths.push_back({c.width});
            }
            pieces.back().push_back(c.points[1]);
            widths.back().push_back(c.toWidth);
        }
        const auto calls = polyline.surface.Of("DrawTaperedPolyline");
        ASSERT_EQ(polyline.surface.calls.size(), calls.size()) << "nothing else is drawn";
        ASSERT_EQ(calls.size(), 2u);
        ASSERT_EQ(pieces.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(calls[k].points, pieces[k]) << k;
            EXPECT_EQ(calls[k].widths, widths[k]) << k;
            EXPECT_EQ(calls[k].colour, 9u);
            EXPECT_EQ(calls[k].bound, bound);
        }
    }
}

TEST(Render3DPolyline, DrawsNothingBelowTheBottomRowOrForOnePoint) {
    Scene s;
    auto below = Gp(Pts{{0, 300}, {10, 400}, {50, 280}});
    s.r.DrawPolyline(below.data(), 3, 5, 1, CGraphics::LINE_CAP_ROUND, CGraphics::LINE_JOIN_ROUND);
    s.r.DrawPolylineBound(below.data(), 3, 5, 1);
    auto one = Gp(Pts{{10, 10}});
    s.r.DrawPolyline(one.data(), 1, 5, 1, CGraphics::LINE_CAP_ROUND, CGraphics::LINE_JOIN_ROUND);
    EXPECT_TRUE(s.surface.calls.empty());
}

// The polyline operation projects in integers where the products fit and in
// the view's doubles elsewhere; either way a point lands where Line puts it
// (the two may round apart about a pixel edge, which this grid never meets)
// at the width Line gives it.
TEST(Render3DPolyline, ProjectsAsLineDoesAtEveryTiltAndDistance) {
    for (double tilt : {20.0, 30.0, 45.0, 60.0, 89.0}) {
        Scene perSegment, polyline;
        for (Scene* s : {&perSegment, &polyline}) {
            s->view.AngleOf3D(tilt);
            s->view.UpdateMatrix(0, 0);
        }
        Pts path;
        for (int y = 271; y > -3000; y -= 97) path.push_back({(y * 37) % 1500 - 500, y});
        path.push_back({3000000, -3000000});  // beyond the integer products' reach
        path.push_back({-5, 271});
        auto gp = Gp(path);
        for (unsigned width : {1u, 7u, 30u}) {
            perSegment.surface.Clear();
            polyline.surface.Clear();
            perSegment.r.Polyline(gp.data(), static_cast<unsigned>(gp.size()), width, 1);
            polyline.r.DrawPolyline(gp.data(), static_cast<unsigned>(gp.size()), width, 1, CGraphics::LINE_CAP_ROUND,
                                    CGraphics::LINE_JOIN_ROUND);
            const auto segments = perSegment.surface.Of("DrawTrapeziumLine");
            const auto calls = polyline.surface.Of("DrawTaperedPolyline");
            ASSERT_EQ(calls.size(), 1u);
            ASSERT_EQ(calls[0].points.size(), segments.size() + 1);
            for (size_t k = 0; k < segments.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "tilt " << tilt << ", width " << width << ", point " << k);
                EXPECT_EQ(calls[0].points[k].x, segments[k].points[0].x);
                EXPECT_EQ(calls[0].points[k].y, segments[k].points[0].y);
                EXPECT_EQ(calls[0].widths[k], segments[k].width);
                EXPECT_EQ(calls[0].widths[k + 1], segments[k].toWidth);
            }
        }
    }
}
