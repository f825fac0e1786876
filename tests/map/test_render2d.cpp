// The top-down renderer against a recording surface: cut lines, segment and
// polygon cutting, image anchors, dashes and along-line drawing.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "RecordingGraphics.h"
#include "ZQMap.h"

using namespace ZQ_Common;
using zqtest::Call;
using zqtest::RecordingGraphics;

namespace {

using Segment = std::pair<tagPOINT, tagPOINT>;
using Ring = std::vector<tagPOINT>;

// Results are compared as text, so a failed check prints the coordinates, and one string
// comparison covers the count, the order and the direction of what was drawn.
std::string Str(const tagPOINT& p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }
// A segment keeps its end order, so (460,100)-(430,100) and its reverse compare unequal. An empty
// list gives an empty string, which lets a case with nothing expected use the same comparison.
std::string Str(const std::vector<Segment>& v) {
    std::string s;
    for (const Segment& g : v) s += Str(g.first) + "-" + Str(g.second) + " ";
    return s;
}
std::string Str(const Ring& r) {
    std::string s;
    for (const tagPOINT& p : r) s += Str(p);
    return s;
}
// The brackets keep ring boundaries visible: two triangles and one six-point ring with the same
// points in the same order would otherwise give the same text.
std::string Str(const std::vector<Ring>& v) {
    std::string s;
    for (const Ring& r : v) s += "[" + Str(r) + "] ";
    return s;
}
std::string Str(const CZQRect& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
}

// Exposes the partial-redraw fields.
class ProbeRender2D : public CZQMapRender2D {
public:
    using CZQMapRender2D::CZQMapRender2D;
    int CutType() const { return m_cutType; }
    int CutX() const { return m_cutX; }
    int CutY() const { return m_cutY; }
};

// A recording surface that also keeps the dash list pointers it was given.
class DashRecorder : public RecordingGraphics {
public:
    using RecordingGraphics::RecordingGraphics;
    int* dashes = nullptr;
    int* gapColours = nullptr;
    double DrawDashedline(tagPOINT* points, int count, int width, int* d, int dashCount, int* g, int gapColourCount,
                          unsigned long colour, double phase) override {
        dashes = d;
        gapColours = g;
        return RecordingGraphics::DrawDashedline(points, count, width, d, dashCount, g, gapColourCount, colour, phase);
    }
};

// A 480 × 272 view whose geographic (x, −y) is screen (x, y), so the tests
// speak in screen points.
class Render2D : public ::testing::Test {
protected:
    // The view is centred on geographic (240, −136), the middle of 480 × 272 with y negated, at
    // scale 1, so geographic (100, −50) lands on pixel (100, 50). The probe takes the view's
    // address and render refers to the probe, so the members must stay declared in that order.
    Render2D() : view(480, 272), surface(480, 272), probe(480, 272, &view), render(probe) {
        view.SetScaleXY(1, 1);
        view.Center(CZQPointDouble(240, -136));
        view.UpdateMatrix(0, 0);
        render.Graphics(&surface);
    }

    // Turns a screen point into the geographic point that projects onto it; negating y undoes the
    // flip between the two systems.
    static CZQPointDouble G(double x, double y) { return CZQPointDouble(x, -y); }
    // INT_MIN and INT_MAX stand for points beyond the int32 range, which
    // GpToVp saturates to those values.
    static CZQPointDouble G(const tagPOINT& p) {
        // The limits become ±3e9, past the int32 range of about ±2.147e9, so they go through the
        // saturation. Other values convert to double exactly.
        auto far = [](int v) { return v == INT_MIN ? -3e9 : v == INT_MAX ? 3e9 : double(v); };
        return G(far(p.x), far(p.y));
    }

    // Collects the two ends of the recorded DrawLine calls. Other operations are left out, so a
    // test that must prove nothing at all was drawn checks surface.calls instead.
    std::vector<Segment> Lines() const {
        std::vector<Segment> out;
        for (const Call& c : surface.Of("DrawLine")) out.push_back({c.points[0], c.points[1]});
        return out;
    }
    std::vector<Ring> Fills() const {
        std::vector<Ring> out;
        for (const Call& c : surface.Of("Polygon")) out.push_back(c.points);
        return out;
    }

    CZQMapView view;
    DashRecorder surface;
    ProbeRender2D probe;
    CZQMapRender& render;
};

TEST_F(Render2D, SetCutTypePlacesTheCutLinesTwentyPixelsIntoTheKeptPart) {
    const struct {
        int dx, dy;
        int type, cutX, cutY;
    } cases[] = {
        {-30, 12, 1 | 4, 430, 32},
        {7, -5, 2 | 8, 27, 247},
        {0, 9, 2 | 4, 20, 29},  // one axis only still sets a left band
        {-9, 0, 1 | 4, 451, 20},
        {5, 6, 2 | 4, 25, 26},
        {-260, -152, 1 | 8, 200, 100},
        // Far beyond the int32 range in 32 bits: saturated, not wrapped.
        {INT_MAX, INT_MIN, 2 | 8, INT_MAX, INT_MIN + 252},
    };
    for (const auto& c : cases) {
        render.SetCutType(c.dx, c.dy);
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        EXPECT_EQ(probe.CutType(), c.type);
        EXPECT_EQ(probe.CutX(), c.cutX);
        EXPECT_EQ(probe.CutY(), c.cutY);
        EXPECT_EQ(render.MoveDirection(), (tagPOINT{c.dx, c.dy}));
    }
    render.SetCutType(0, 0);
    EXPECT_EQ(probe.CutType(), 0);
    EXPECT_EQ(render.MoveDirection(), (tagPOINT{0, 0}));
}

TEST_F(Render2D, SetCutTypeReadsTheSurfaceOnlyForANegativeScroll) {
    render.Graphics(nullptr);
    render.SetCutType(5, 6);
    EXPECT_EQ(probe.CutType(), 2 | 4);
    EXPECT_EQ(probe.CutX(), 25);
    EXPECT_EQ(probe.CutY(), 26);
    // Unbound, a negative scroll measures from the screen size instead.
    render.SetCutType(-30, -5);
    // With a 480 × 272 screen the lines come to 480 − 30 − 20 = 430 and 272 − 5 − 20 = 247.
    EXPECT_EQ(probe.CutType(), 1 | 8);
    EXPECT_EQ(probe.CutX(), 430);
    EXPECT_EQ(probe.CutY(), 247);
}

TEST_F(Render2D, PlainLineIsCutToTheExposedStrips) {
    const tagPOINT lo{INT_MIN, INT_MAX}, hi{INT_MAX, INT_MIN};
    const struct {
        const char* what;
        int dx, dy, offsetX;
        tagPOINT a, b;
        std::vector<Segment> drawn;  // device points, offset included
    } cases[] = {
        {"no scroll: whole", 0, 0, 0, {10, 20}, {300, 200}, {{{10, 20}, {300, 200}}}},
        {"below the top strip, right strip keeps its part",
         -30,
         12,
         0,
         {100, 100},
         {460, 100},
         {{{460, 100}, {430, 100}}}},
        {"top strip drawn, lower part outside the left strip",
         5,
         6,
         0,
         {100, 10},
         {100, 200},
         {{{100, 10}, {100, 26}}}},
        {"crossing truncates toward zero", 3, 9, 0, {30, 100}, {20, 107}, {{{20, 107}, {23, 105}}}},
        {"touching the cut line: zero length", 3, 9, 0, {23, 50}, {30, 50}, {{{23, 50}, {23, 50}}}},
        {"one pixel outside: nothing", 3, 9, 0, {24, 50}, {30, 50}, {}},
        {"cut after the offset", 3, 9, 10, {13, 50}, {20, 50}, {{{23, 50}, {23, 50}}}},
        // Vertical piece first, then the piece in the horizontal strip.
        {"through both strips", 5, 6, 0, {10, 100}, {100, 10}, {{{10, 100}, {25, 85}}, {{100, 10}, {84, 26}}}},
        {"bottom strip", 7, -5, 0, {100, 260}, {100, 200}, {{{100, 260}, {100, 247}}}},
        {"bottom and right strips, negative quotients",
         -30,
         -5,
         0,
         {400, 100},
         {470, 300},
         {{{452, 247}, {430, 185}}, {{452, 247}, {470, 300}}}},
        {"products beyond 32 bits",
         5,
         6,
         0,
         {-200000, 0},
         {200000, 30000},
         {{{-199653, 26}, {25, 15001}}, {{-200000, 0}, {-199653, 26}}}},
        // (INT32_MIN − 26) × (2^32 − 1) does not fit a signed 64-bit product.
        {"saturated ends", 5, 6, 0, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {{{INT_MIN, INT_MIN}, {26, 26}}}},
        // The part below the cut line lies wholly in the left strip: still two
        // calls, meeting at J = (18, 26).
        {"both pieces kept whole", 5, 6, 0, {10, 100}, {20, 0}, {{{10, 100}, {18, 26}}, {{20, 0}, {18, 26}}}},
        {"the same, far ends", 5, 6, 0, lo, hi, {{lo, {-27, 26}}, {hi, {-27, 26}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        surface.Clear();
        render.SetOffset(c.offsetX, 0);
        render.SetCutType(c.dx, c.dy);
        render.Line(G(c.a), G(c.b), 3, 0x123456);
        EXPECT_EQ(Str(Lines()), Str(c.drawn));
        for (const Call& call : surface.Of("DrawLine")) EXPECT_EQ(call.nums, (std::vector<double>{3, 0x123456}));
    }
}

// The order shows in the second result: the line ends at 479, the clip's inclusive right edge, and
// not at 600, before it is cut back to x = 430.
TEST_F(Render2D, ClippedLineIsClippedFirstThenCut) {
    CZQRect screen(0, 0, 479, 271);
    render.Line(G(-100, 50), G(600, 50), 1, 7, &screen);
    render.SetCutType(-30, 12);
    render.Line(G(-100, 50), G(600, 50), 1, 7, &screen);
    EXPECT_EQ(Str(Lines()), Str(std::vector<Segment>{{{0, 50}, {479, 50}}, {{479, 50}, {430, 50}}}));

    surface.Clear();
    // Cutting is switched off again so that the empty result comes from the clip rectangle alone:
    // y = 300 lies below its bottom edge, 271.
    render.SetCutType(0, 0);
    render.Line(G(-100, 300), G(600, 300), 1, 7, &screen);  // below the clip
    EXPECT_TRUE(surface.calls.empty());
}

// The whole polyline goes to the drawing library converted, with its cap
// and join: once without a scroll; after one, once per strip clipped to it,
// the strips sharing no pixel and together holding every point the segment
// cutters would draw. With sub-pixel placement in 1/64 pixel at the exact
// width (DrawPolylineFixed); without it (the default) at the whole pixels
// and the truncated width the whole-pixel stroke takes (DrawPolyline). The
// dashed form goes the same way with its pattern, in whole pixels.
TEST_F(Render2D, PolylineIsStrokedOncePerExposedStrip) {
    CZQPointDouble path[] = {G(100.5, 10), G(100.5, 200), G(10, 200.75)};
    const struct {
        bool subPixel;
        const char* op;
        std::vector<tagPOINT> device;
        std::vector<double> nums;
    } modes[] = {
        {false,
         "DrawPolyline",
         {{110, 10}, {110, 200}, {20, 200}},
         {4, 0x123456, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_BEVEL}},
        {true,
         "DrawPolylineFixed",
         {{110 * 64 + 32, 10 * 64}, {110 * 64 + 32, 200 * 64}, {20 * 64, 200 * 64 + 48}},
         {272, 0, 0x123456, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_BEVEL}},
        {false,
         "DrawDashedPolyline",
         {{110, 10}, {110, 200}, {20, 200}},
         {4, 0x123456, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_BEVEL, 6, 2, 3}},
    };
    int dashes[] = {6, 2, 3};
    const struct {
        int dx, dy;
        std::vector<CZQRect> clips;
    } cases[] = {
        {0, 0, {}},
        {5, 6, {CZQRect(INT32_MIN, INT32_MIN, INT32_MAX, 26), CZQRect(INT32_MIN, 27, 25, INT32_MAX)}},
        {-30, -5, {CZQRect(INT32_MIN, 247, INT32_MAX, INT32_MAX), CZQRect(430, INT32_MIN, INT32_MAX, 246)}},
    };
    for (const auto& m : modes)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(m.op) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
            surface.Clear();
            render.SetSubPixel(m.subPixel);
            render.SetOffset(10, 0);
            render.SetCutType(c.dx, c.dy);
            if (std::string(m.op) == "DrawDashedPolyline")
                render.DrawDashedPolyline(path, 3, 4, 0x123456, dashes, 3, CGraphics::LINE_CAP_BUTT,
                                          CGraphics::LINE_JOIN_BEVEL);
            else
                render.DrawPolyline(path, 3, 4.25, 0x123456, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_BEVEL);
            const std::vector<Call> calls = surface.Of(m.op);
            ASSERT_EQ(calls.size(), std::max<size_t>(c.clips.size(), 1));
            EXPECT_EQ(surface.calls.size(), calls.size()) << "one kind of stroke only";
            for (size_t k = 0; k < calls.size(); ++k) {
                EXPECT_EQ(calls[k].points, m.device);
                EXPECT_EQ(calls[k].nums, m.nums);
                if (c.clips.empty())
                    EXPECT_FALSE(calls[k].hasDest);
                else
                    EXPECT_EQ(Str(calls[k].dest), Str(c.clips[k]));
            }
            EXPECT_TRUE(Lines().empty()) << "no segment calls";
        }
    render.SetSubPixel(false);
    // Below a pixel the whole-pixel stroke is a pixel wide.
    surface.Clear();
    render.SetCutType(0, 0);
    render.DrawPolyline(path, 3, 0.5, 0x123456, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_BEVEL);
    ASSERT_EQ(surface.Of("DrawPolyline").size(), 1u);
    EXPECT_EQ(surface.Of("DrawPolyline")[0].nums[0], 1);
    // The perspective renderer keeps the segment calls, and the dashed form
    // becomes its dashed line from the pattern's start.
    CZQMapRender3D r3(480, 272, &view);
    r3.Graphics(&surface);
    surface.Clear();
    CZQMapRender& r = r3;
    r.DrawPolyline(path, 3, 4, 0x123456, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_BEVEL);
    EXPECT_TRUE(surface.Of("DrawPolylineFixed").empty());
    EXPECT_FALSE(surface.calls.empty());
    surface.Clear();
    r.DrawDashedPolyline(path, 3, 4, 0x123456, dashes, 3, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_BEVEL);
    EXPECT_TRUE(surface.Of("DrawDashedPolyline").empty());
    ASSERT_FALSE(surface.Of("DrawDashedline").empty());
    EXPECT_EQ(surface.Of("DrawDashedline")[0].dashes, (std::vector<int>{6, 2, 3}));
    EXPECT_EQ(surface.Of("DrawDashedline")[0].phase, 0.0);
}

// A polygon's rings go to the drawing library together, in 1/64 pixel:
// once without a scroll, after one once per strip clipped as the polylines
// are; the perspective renderer hands them on projected, on whole pixels.
// Without sub-pixel placement the vertices lie on the
// pixel corners GpToVp gives.
TEST_F(Render2D, FillPolygonHandsOverEveryRingOncePerExposedStrip) {
    CZQPointDouble rings[] = {G(10, 10), G(200, 10), G(200, 150), G(10, 150), G(50, 50), G(50, 100), G(100.5, 50)};
    const unsigned int sizes[] = {4, 3};
    const struct {
        bool subPixel;
        std::vector<tagPOINT> device;
    } modes[] = {
        {false, {{640, 640}, {12800, 640}, {12800, 9600}, {640, 9600}, {3200, 3200}, {3200, 6400}, {6400, 3200}}},
        {true, {{640, 640}, {12800, 640}, {12800, 9600}, {640, 9600}, {3200, 3200}, {3200, 6400}, {6432, 3200}}},
    };
    const struct {
        int dx, dy;
        std::vector<CZQRect> clips;
    } cases[] = {
        {0, 0, {}},
        {5, 6, {CZQRect(INT32_MIN, INT32_MIN, INT32_MAX, 26), CZQRect(INT32_MIN, 27, 25, INT32_MAX)}},
    };
    for (const auto& m : modes)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(m.subPixel) + " " + std::to_string(c.dx) + "," + std::to_string(c.dy));
            surface.Clear();
            render.SetSubPixel(m.subPixel);
            render.SetCutType(c.dx, c.dy);
            render.FillPolygon(rings, sizes, 2, 0x123456, false);
            const std::vector<Call> calls = surface.Of("FillPolygonFixed");
            ASSERT_EQ(calls.size(), std::max<size_t>(c.clips.size(), 1));
            for (size_t k = 0; k < calls.size(); ++k) {
                EXPECT_EQ(calls[k].points, m.device);
                EXPECT_EQ(calls[k].rings, (std::vector<unsigned int>{4, 3}));
                EXPECT_EQ(calls[k].nums, (std::vector<double>{2, 0x123456, 0}));
                if (c.clips.empty())
                    EXPECT_FALSE(calls[k].hasDest);
                else
                    EXPECT_EQ(Str(calls[k].dest), Str(c.clips[k]));
            }
        }
    CZQMapRender3D r3(480, 272, &view);
    r3.Graphics(&surface);
    surface.Clear();
    CZQMapRender& r = r3;
    r.FillPolygon(rings, sizes, 2, 0x123456, true);
    EXPECT_TRUE(surface.Of("Polygon").empty());
    // In perspective too both rings in one call, each point projected as the
    // segment operations project it, on whole pixels.
    const std::vector<Call> projected = surface.Of("FillPolygonFixed");
    ASSERT_EQ(projected.size(), 1u);
    EXPECT_EQ(projected[0].rings, (std::vector<unsigned int>{4, 3}));
    ASSERT_EQ(projected[0].points.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        const tagPOINT p = view.View2DTo3D(view.GpToVp(rings[i]));
        EXPECT_EQ(projected[0].points[i].x, p.x * 64) << i;
        EXPECT_EQ(projected[0].points[i].y, p.y * 64) << i;
    }
    EXPECT_EQ(projected[0].nums, (std::vector<double>{2, 0x123456, 1}));
}

// Drawn pixels: without sub-pixel placement a fill and a line a fraction
// of a pixel off draw exactly what they draw at the whole pixels (and the
// width's fraction is dropped); with it they draw otherwise, their edges
// shaded by what they cover.
TEST_F(Render2D, SubPixelPlacementDecidesWhetherFractionsShow) {
    const auto frame = [&](bool subPixel, double shift, double width) {
        RecordingGraphics pixels(64, 64, true);
        render.Graphics(&pixels);
        render.SetSubPixel(subPixel);
        render.SetCutType(0, 0);
        pixels.ClearColor(0xFFFFFF);
        CZQPointDouble square[] = {G(8 + shift, 8 + shift), G(30 + shift, 8 + shift), G(30 + shift, 30 + shift),
                                   G(8 + shift, 30 + shift)};
        const unsigned int size = 4;
        render.FillPolygon(square, &size, 1, 0x2040A0, true);
        CZQPointDouble line[] = {G(45 + shift, 4), G(45 + shift, 60), G(10, 50 + shift)};
        render.DrawPolyline(line, 3, width, 0xA02040, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_MITER);
        std::vector<unsigned long> out;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) out.push_back(pixels.GetPixel(x, y));
        render.Graphics(&surface);
        render.SetSubPixel(false);
        return out;
    };
    const std::vector<unsigned long> whole = frame(false, 0, 3);
    EXPECT_EQ(frame(false, 0.25, 3.75), whole);
    EXPECT_EQ(frame(false, 0.75, 3), whole);
    // At whole pixels and widths both placements fill the same pixels solid.
    EXPECT_EQ(frame(true, 0, 3)[20 * 64 + 20], whole[20 * 64 + 20]);
    const std::vector<unsigned long> exact = frame(true, 0.5, 3.5);
    EXPECT_NE(exact, whole);
    // The fill's left edge half covers its column: neither ground nor fill.
    const unsigned long edge = exact[20 * 64 + 8];
    EXPECT_NE(edge, 0xFFFFFFul);
    EXPECT_NE(edge, whole[20 * 64 + 20]);
}

// The cut lines are x = 25 and y = 26. The first segment keeps its part above y = 26; the second
// lies below that line, so it keeps just its part left of x = 25.
TEST_F(Render2D, PolylineBoundDrawsEachSegmentThroughTheCutters) {
    CZQPointDouble path[] = {G(100, 10), G(100, 200), G(10, 200)};
    render.SetCutType(5, 6);
    render.PolylineBound(path, 3, 2, 9);
    EXPECT_EQ(Str(Lines()), Str(std::vector<Segment>{{{100, 10}, {100, 26}}, {{10, 200}, {25, 200}}}));
}

TEST_F(Render2D, PolygonIsSplitAlongBothCutLines) {
    const Ring square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const tagPOINT lo{INT_MIN, INT_MAX}, hi{INT_MAX, INT_MIN}, corner{INT_MAX, INT_MAX};
    const struct {
        const char* what;
        int dx, dy, offsetY;
        Ring polygon;
        std::vector<Ring> fills;
    } cases[] = {
        {"no scroll: one fill in input order", 0, 0, 0, {{3, 4}, {50, 9}, {20, 70}}, {{{3, 4}, {50, 9}, {20, 70}}}},
        {"offset", 0, 0, -5, {{3, 4}, {50, 9}, {20, 70}}, {{{3, -1}, {50, 4}, {20, 65}}}},
        // Upper first, then the left part of lower.
        {"top strip whole, then the left part of the rest",
         5,
         6,
         0,
         square,
         {{{0, 0}, {100, 0}, {100, 26}, {0, 26}}, {{25, 100}, {0, 100}, {0, 26}, {25, 26}}}},
        {"wholly in the kept part", -30, -5, 0, square, {}},
        {"vertex on the cut line goes to the upper side only",
         5,
         6,
         0,
         {{0, 0}, {100, 0}, {50, 26}},
         {{{0, 0}, {100, 0}, {50, 26}}}},
        {"pieces apart",
         5,
         6,
         0,
         {{100, 0}, {110, 0}, {110, 100}, {0, 100}, {0, 90}, {100, 90}},
         {{{100, 0}, {110, 0}, {110, 26}, {100, 26}}, {{25, 100}, {0, 100}, {0, 90}, {25, 90}}}},
        {"bottom strip whole, then the right part of the rest",
         -30,
         -5,
         0,
         {{400, 200}, {470, 200}, {470, 260}, {400, 260}},
         {{{470, 247}, {470, 260}, {400, 260}, {400, 247}}, {{430, 200}, {470, 200}, {470, 247}, {430, 247}}}},
        // Degenerate pieces are filled all the same.
        {"one point in the left strip", 5, 6, 0, {{10, 100}}, {{{10, 100}}}},
        {"two points across the cut line",
         5,
         6,
         0,
         {{10, 100}, {10, 0}},
         {{{10, 26}, {10, 0}, {10, 26}}, {{10, 100}, {10, 26}, {10, 26}}}},
        {"products beyond 32 bits",
         5,
         6,
         0,
         {{-200000, 0}, {200000, 30000}, {-200000, 30000}},
         {{{-200000, 0}, {-199653, 26}, {-200000, 26}},
          {{-199653, 26}, {25, 15002}, {25, 30000}, {-200000, 30000}, {-200000, 26}}}},
        // The first crossing's product does not fit a signed 64-bit integer.
        {"saturated ends",
         5,
         6,
         0,
         {lo, hi, corner},
         {{{-27, 26}, hi, {INT_MAX, 26}}, {lo, {-27, 26}, {25, 26}, {25, INT_MAX}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        surface.Clear();
        render.SetOffset(0, c.offsetY);
        render.SetCutType(c.dx, c.dy);
        std::vector<CZQPointDouble> geo;
        for (const tagPOINT& p : c.polygon) geo.push_back(G(p));
        render.Polygon(geo.data(), static_cast<unsigned>(geo.size()), 0xABCDEF);
        EXPECT_EQ(Str(Fills()), Str(c.fills));
        for (const Call& call : surface.Of("Polygon")) EXPECT_EQ(call.nums[1], 0xABCDEF);
    }

    surface.Clear();
    render.Polygon(nullptr, 0, 1);
    EXPECT_TRUE(surface.calls.empty());
}

TEST_F(Render2D, PatternPolygonIsCutAsPolygonIsAndEveryPieceSharesTheOrigin) {
    const CPixelBuffer image(4, 4, 0x336699);
    const Ring square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const struct {
        const char* what;
        int dx, dy, offsetY;
    } cases[] = {{"no scroll", 0, 0, 0}, {"offset", 0, 0, -5}, {"both strips", 5, 6, 0}, {"wholly kept", -30, -5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CZQPointDouble> geo;
        for (const tagPOINT& p : square) geo.push_back(G(p));
        render.SetOffset(0, c.offsetY);
        render.SetCutType(c.dx, c.dy);
        surface.Clear();
        render.Polygon(geo.data(), static_cast<unsigned>(geo.size()), 0xABCDEF);
        const std::vector<Ring> fills = Fills();
        surface.Clear();
        render.PatternPolygon(geo.data(), static_cast<unsigned>(geo.size()), image, 3.5, 7, 0.25, 0.5, 0.75);
        std::vector<Ring> patterned;
        for (const Call& call : surface.Of("PatternPolygon")) {
            patterned.push_back(call.points);
            EXPECT_EQ(call.image, &image);
            EXPECT_EQ(call.nums[1], 3.5);
            EXPECT_EQ(call.nums[2], 7 + c.offsetY) << "the origin moves with the offset";
            EXPECT_EQ(call.nums[3], 0.25);
            EXPECT_EQ(call.nums[4], 0.5);
            EXPECT_EQ(call.nums[5], 0.75);
        }
        EXPECT_EQ(Str(patterned), Str(fills));
    }
}

// With sub-pixel placement a pattern's ring goes over in 1/64 pixel as a
// fill's does, once per exposed strip clipped to it, with its antialiasing.
TEST_F(Render2D, SubPixelPatternPolygonHandsOverExactPointsOncePerExposedStrip) {
    const CPixelBuffer image(4, 4, 0x336699);
    CZQPointDouble ring[] = {G(10, 10), G(100.5, 10), G(100.5, 60.25)};
    const std::vector<tagPOINT> device = {{640, 640}, {6432, 640}, {6432, 3856}};
    const struct {
        int dx, dy;
        std::vector<CZQRect> clips;
    } cases[] = {
        {0, 0, {}},
        {5, 6, {CZQRect(INT32_MIN, INT32_MIN, INT32_MAX, 26), CZQRect(INT32_MIN, 27, 25, INT32_MAX)}},
    };
    render.SetSubPixel(true);
    for (const auto& c : cases)
        for (const bool antialias : {true, false}) {
            SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " " + std::to_string(antialias));
            surface.Clear();
            render.SetCutType(c.dx, c.dy);
            render.PatternPolygon(ring, 3, image, 3.5, 7, 0.25, 0.5, 0.75, antialias);
            EXPECT_TRUE(surface.Of("PatternPolygon").empty());
            const std::vector<Call> calls = surface.Of("PatternPolygonFixed");
            ASSERT_EQ(calls.size(), std::max<size_t>(c.clips.size(), 1));
            for (size_t k = 0; k < calls.size(); ++k) {
                EXPECT_EQ(calls[k].points, device);
                EXPECT_EQ(calls[k].image, &image);
                EXPECT_EQ(calls[k].nums, (std::vector<double>{3, 3.5, 7, 0.25, 0.5, 0.75, antialias ? 1.0 : 0.0}));
                if (c.clips.empty())
                    EXPECT_FALSE(calls[k].hasDest);
                else
                    EXPECT_EQ(Str(calls[k].dest), Str(c.clips[k]));
            }
        }
    render.SetSubPixel(false);
}

TEST(ConcreteRenderersPattern, PerspectiveDrawsAPatternAsItsMeanColour) {
    CZQMapView view(64, 64);
    view.SetScaleXY(1, 1);
    view.Center(CZQPointDouble(32, -32));
    view.SetMode(true);
    view.UpdateMatrix(0, 0);
    zqtest::RecordingGraphics surface(64, 64);
    CZQMapRender3D render(64, 64, &view);
    render.Graphics(&surface);
    // Half the pixels black, half white, the white half transparent: the
    // mean is the opaque pixels' colour at their share of alpha, times the opacity.
    CPixelBuffer image(2, 1, 0x000000);
    image.Data()[1] = 0;
    CZQPointDouble ring[3] = {CZQPointDouble(20, -40), CZQPointDouble(40, -40), CZQPointDouble(30, -50)};
    render.PatternPolygon(ring, 3, image, 0, 0, 0, 1, 0.5);
    ASSERT_FALSE(surface.Of("Polygon").empty());
    EXPECT_TRUE(surface.Of("PatternPolygon").empty());
    EXPECT_EQ(surface.Of("Polygon").front().colour, 0xBF000000ul);  // alpha 0.25 of 255, rounded: 64
}

// Rectangles have inclusive edges, so {0, 0, 19, 9} covers 20 × 10 pixels. Centring on (100, 50)
// subtracts half of that, giving left 90 and top 45, and the far edges are 90 + 19 = 109 and 45 +
// 9 = 54. For 21 pixels the half is rounded down to 10, so left stays 90.
TEST_F(Render2D, ImagesAreAnchoredByTheirSourceSize) {
    CPixelBuffer image(20, 10, 0x00FF00);
    const struct {
        const char* what;
        int op;  // 0 bottom centre, 1 right centre, 2 centre, 3 clipped centre with a null clip
        bool nullSource;
        CZQRect source;
        int offsetX, offsetY;
        CZQRect dest;
    } cases[] = {
        {"bottom centre, odd width", 0, false, {0, 0, 20, 9}, 0, 0, {90, 41, 110, 50}},
        {"centre, even width", 2, false, {0, 0, 19, 9}, 0, 0, {90, 45, 109, 54}},
        {"right centre", 1, false, {0, 0, 19, 9}, 0, 0, {81, 45, 100, 54}},
        {"source away from the corner", 2, false, {5, 3, 25, 13}, 0, 0, {90, 45, 110, 55}},
        {"null source: whole image", 0, true, {0, 0, 19, 9}, 0, 0, {90, 41, 109, 50}},
        {"null source, right centre", 1, true, {0, 0, 19, 9}, 0, 0, {81, 45, 100, 54}},
        {"null source, centre", 2, true, {0, 0, 19, 9}, 0, 0, {90, 45, 109, 54}},
        {"offset", 2, false, {0, 0, 19, 9}, 10, -5, {100, 40, 119, 49}},
        {"null clip is the plain centre", 3, false, {0, 0, 19, 9}, 0, 0, {90, 45, 109, 54}},
    };
    render.SetCutType(-30, 12);  // the anchor lies in the kept part: drawn all the same
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        surface.Clear();
        render.SetOffset(c.offsetX, c.offsetY);
        CZQPointDouble at = G(100, 50);
        CZQRect source = c.source;
        CZQRect* s = c.nullSource ? nullptr : &source;
        switch (c.op) {
            case 0: render.DrawImageBottomCenter(at, &image, s); break;
            case 1: render.DrawImageRightCenter(at, &image, s); break;
            case 2: render.DrawImageCenter(at, &image, s); break;
            default: render.DrawImageCenter(at, &image, s, nullptr); break;
        }
        // Fatal on purpose: the next line takes the first recorded call, which must exist.
        ASSERT_EQ(surface.calls.size(), 1u);
        const Call& call = surface.calls[0];
        EXPECT_EQ(call.op, "DrawImage");
        EXPECT_EQ(Str(call.rects[0]), Str(c.dest));
        EXPECT_EQ(Str(call.rects[1]), Str(c.source));
        EXPECT_TRUE(call.points.empty());  // no origin
        EXPECT_EQ(call.image, &image);
        // The caller's source rectangle must come back unaltered.
        EXPECT_EQ(Str(source), Str(c.source));
    }
}

// Clipping shrinks the destination but not the source. The extra point gives the unclipped
// top-left corner, (100 − 10, 50 − 5) = (90, 45), so that the visible part still shows the right
// pixels: with the clip starting at x = 95, the first five image columns are hidden rather than
// the picture being squeezed.
TEST_F(Render2D, ClippedImagePinsTheSourceToTheUnclippedPlace) {
    CPixelBuffer image(20, 10, 0x00FF00);
    const struct {
        const char* what;
        bool nullSource;
        CZQRect clip;
        bool drawn;
        CZQRect dest;
    } cases[] = {
        {"left part cut off", false, {95, 0, 479, 271}, true, {95, 45, 109, 54}},
        {"top and right cut off", false, {0, 50, 100, 271}, true, {90, 50, 100, 54}},
        {"null source", true, {95, 0, 479, 271}, true, {95, 45, 109, 54}},
        {"clip misses", false, {200, 0, 479, 271}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        surface.Clear();
        CZQPointDouble at = G(100, 50);
        CZQRect source(0, 0, 19, 9);
        CZQRect clip = c.clip;
        // The same source and clip objects are reused for three draws, so a change made to either
        // by one draw would show up in the later ones.
        for (int frame = 0; frame < 3; ++frame)
            render.DrawImageCenter(at, &image, c.nullSource ? nullptr : &source, &clip);
        EXPECT_EQ(Str(source), Str(CZQRect(0, 0, 19, 9)));
        if (!c.drawn) {
            EXPECT_TRUE(surface.calls.empty());
            continue;
        }
        ASSERT_EQ(surface.calls.size(), 3u);
        for (const Call& call : surface.calls) {
            EXPECT_EQ(Str(call.rects[0]), Str(c.dest));
            EXPECT_EQ(Str(call.rects[1]), Str(CZQRect(0, 0, 19, 9)));
            ASSERT_EQ(call.points.size(), 1u);
            EXPECT_EQ(call.points[0], (tagPOINT{90, 45}));
        }
    }
}

TEST_F(Render2D, DashedLinesPassTheWholePathAndTheirParameters) {
    int dashes[] = {6, 3};
    int gaps[] = {0xFFFFFF};
    render.SetOffset(10, -5);
    render.SetCutType(-30, 12);  // dashes ignore the cut lines
    CZQPointDouble path[] = {G(0, 100), G(40, 100), G(40, 200)};
    render.DrawDashedline(path, 3, 4, dashes, 2, gaps, 1, 0x334455, 2.5);
    ASSERT_EQ(surface.calls.size(), 1u);
    // The offset (10, −5) is added to the points, so (0,100) becomes (10,95).
    EXPECT_EQ(Str(surface.calls[0].points), "(10,95)(50,95)(50,195)");
    // In order: point count, width, dash count, gap colour count, colour and phase.
    EXPECT_EQ(surface.calls[0].nums, (std::vector<double>{3, 4, 2, 1, 0x334455, 2.5}));
    EXPECT_EQ(surface.dashes, dashes);
    EXPECT_EQ(surface.gapColours, gaps);

    // The segment form: clipped by the rectangle, nothing when it misses.
    CZQRect clip(0, 0, 100, 271);
    surface.Clear();
    // The offset comes before the clip. The start x = −50 moves to −40 and is clipped to 0, and
    // the end moves from 40 to 50. Clipping first would have left the start at 10. The second
    // segment begins at x = 210, beyond the clip's right edge, and makes no call.
    render.DrawDashedline(G(-50, 100), G(40, 100), 4, dashes, 2, gaps, 1, 0x334455, 1.0, &clip);
    render.DrawDashedline(G(200, 10), G(300, 10), 4, dashes, 2, gaps, 1, 0x334455, 1.0, &clip);
    ASSERT_EQ(surface.calls.size(), 1u);
    EXPECT_EQ(Str(surface.calls[0].points), "(0,95)(50,95)");
    EXPECT_EQ(surface.calls[0].nums, (std::vector<double>{2, 4, 2, 1, 0x334455, 1.0}));

    // No points still makes the one call; a negative count is taken as none.
    surface.Clear();
    render.DrawDashedline(path, 0, 4, dashes, 2, gaps, 1, 0x334455, 0.0);
    render.DrawDashedline(path, -3, 4, dashes, 2, gaps, 1, 0x334455, 0.0);
    ASSERT_EQ(surface.calls.size(), 2u);
    for (const Call& call : surface.calls) {
        EXPECT_TRUE(call.points.empty());
        EXPECT_EQ(call.nums[0], 0);
    }
}

// The path goes to the surface as a whole: the offset (3, 4) is added, but neither the cut lines
// nor the screen edge shortens it, so x = 503 is passed on although the screen is 480 wide.
TEST_F(Render2D, AlongLineDrawingPassesTheWholeConvertedPath) {
    CZQFont font;
    CPixelBuffer image(5, 5, 0xFF0000);
    CZQPointDouble path[] = {G(0, 100), G(500, 100), G(500, 300)};
    render.SetOffset(3, 4);
    render.SetCutType(5, 6);
    render.DrawTextAlongLine(&font, L"Main St", path, 3, 40, 7);
    render.DrawImageAlongLine(path, 3, &image, 30, 1, 2, 3, 0, 11);
    // A count of zero still makes the call, with an empty path, although the array itself holds
    // points.
    render.DrawTextAlongLine(&font, L"x", path, 0, 1, 2);
    ASSERT_EQ(surface.calls.size(), 3u);
    const Call& text = surface.calls[0];
    EXPECT_EQ(text.op, "DrawTextAlongLine");
    EXPECT_EQ(Str(text.points), "(3,104)(503,104)(503,304)");
    EXPECT_EQ(text.nums, (std::vector<double>{3, 40, 7}));
    EXPECT_EQ(text.text, "Main St");
    EXPECT_EQ(text.font, &font);
    const Call& img = surface.calls[1];
    EXPECT_EQ(img.op, "DrawImageAlongLine");
    EXPECT_EQ(Str(img.points), "(3,104)(503,104)(503,304)");
    EXPECT_EQ(img.nums, (std::vector<double>{3, 30, 1, 2, 3, 0, 11}));
    EXPECT_EQ(img.image, &image);
    EXPECT_TRUE(surface.calls[2].points.empty());
}

}  // namespace
