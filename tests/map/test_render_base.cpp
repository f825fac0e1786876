// The renderer base: what it hands to the drawing library, the text skip
// test of the partial redraw, Polyline's segments, and copies.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "RecordingGraphics.h"
#include "ZQMap.h"

using namespace ZQ_Common;
using zqtest::RecordingGraphics;

namespace {

// A renderer whose drawing operations only record the plain Line calls, and
// which lets a test set the partial-redraw fields the top-down renderer
// normally computes.
class TestRender : public CZQMapRender {
public:
    struct Segment {
        CZQPointDouble from, to;
        unsigned int width;
        unsigned long colour;
    };

    TestRender(unsigned int w, unsigned int h, CZQMapView* view) : CZQMapRender(w, h, view) {}

    void SetCut(int type, int x, int y) {
        m_cutType = static_cast<int8_t>(type);
        m_cutX = x;
        m_cutY = y;
    }
    void SetMoveDirection(tagPOINT p) { m_moveDirection = p; }
    int CutType() const { return m_cutType; }

    std::vector<Segment> lines;
    int clippedLines = 0;

    void DrawDashedline(CZQPointDouble*, int, int, int*, int, int*, int, unsigned long, double) override {}
    void DrawDashedline(CZQPointDouble, CZQPointDouble, int, int*, int, int*, int, unsigned long, double,
                        CZQRect*) override {}
    void PolylineBound(CZQPointDouble*, unsigned int, unsigned int, unsigned long) override {}
    void Line(const CZQPointDouble&, const CZQPointDouble&, unsigned int, unsigned long, CZQRect*) override {
        ++clippedLines;
    }
    void Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width, unsigned long colour) override {
        lines.push_back(Segment{from, to, width, colour});
    }
    void Polygon(CZQPointDouble*, unsigned int, unsigned long) override {}
    void DrawImageBottomCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) override {}
    void DrawImageRightCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) override {}
    void DrawImageCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*, CZQRect*) override {}
    void DrawImageCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) override {}
    void DrawTextAlongLine(CZQFont*, const std::wstring&, CZQPointDouble*, unsigned int, unsigned int,
                           unsigned int) override {}
    void DrawImageAlongLine(CZQPointDouble*, unsigned int, CPixelBuffer*, unsigned int, unsigned int, unsigned int,
                            unsigned int, unsigned int, unsigned int) override {}
};

struct RenderBase : ::testing::Test {
    CZQMapView view{480, 272};
    RecordingGraphics g{480, 272};
    TestRender render{480, 272, &view};
    CZQFont font;

    void SetUp() override { render.Graphics(&g); }

    // Draws a text into a copy of r; true when it reached TextOut.
    bool Drawn(CZQRect r) {
        g.Clear();
        render.DrawTextW(r, std::wstring(L"label"), &font, ALIGN_LEFT_TOP);
        return g.Of("TextOut").size() == 1;
    }
};

TEST_F(RenderBase, PolylineDrawsOnePlainLinePerConsecutivePair) {
    CZQPointDouble p[3] = {CZQPointDouble(1.5, 2.5), CZQPointDouble(3.0, -4.0), CZQPointDouble(7.25, 8.0)};
    for (unsigned int count : {0u, 1u}) {
        render.Polyline(p, count, 3, 0x123456);
        EXPECT_TRUE(render.lines.empty()) << count;
    }
    render.Polyline(p, 3, 3, 0x123456);
    ASSERT_EQ(render.lines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const TestRender::Segment& s = render.lines[i];
        EXPECT_EQ(s.from.x, p[i].x);
        EXPECT_EQ(s.from.y, p[i].y);
        EXPECT_EQ(s.to.x, p[i + 1].x);
        EXPECT_EQ(s.to.y, p[i + 1].y);
        EXPECT_EQ(s.width, 3u);
        EXPECT_EQ(s.colour, 0x123456ul);
    }
    EXPECT_EQ(render.clippedLines, 0);
    EXPECT_TRUE(g.calls.empty());
}

TEST_F(RenderBase, TextMovesTheCallersRectangleInPlaceAndReachesTextOutUnchanged) {
    render.SetOffset(5, 7);
    CZQRect r(10, 20, 110, 40);
    render.DrawTextW(r, std::wstring(L"Soi 11"), &font, ALIGN_RIGHT_BOTTOM);
    EXPECT_EQ(r, CZQRect(15, 27, 115, 47));
    render.DrawTextW(r, std::wstring(L"Soi 11"), &font, ALIGN_RIGHT_BOTTOM);
    EXPECT_EQ(r, CZQRect(20, 34, 120, 54));

    const std::vector<zqtest::Call> out = g.Of("TextOut");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].rects[0], CZQRect(15, 27, 115, 47));
    EXPECT_EQ(out[1].rects[0], CZQRect(20, 34, 120, 54));
    EXPECT_EQ(out[0].text, "Soi 11");
    EXPECT_EQ(out[0].font, &font);
    EXPECT_EQ(out[0].nums[0], static_cast<double>(ALIGN_RIGHT_BOTTOM));
}

TEST_F(RenderBase, TextSkippedOnlyWhenOutsideTheExposedStripsOnBothAxes) {
    // The cut fields as the top-down renderer sets them: a scroll of
    // (20, 10) exposes the left 40 columns and top 30 rows; on this 480 × 272
    // surface a scroll of (−260, −152) exposes columns from 200 and rows
    // from 100. Touching a cut line from the kept side counts as outside.
    const struct {
        int type, cutX, cutY;
        CZQRect rect;
        bool drawn;
    } cases[] = {
        {2 | 4, 40, 30, CZQRect(50, 35, 90, 50), false},
        {2 | 4, 40, 30, CZQRect(39, 35, 90, 50), true},
        {2 | 4, 40, 30, CZQRect(50, 29, 90, 50), true},
        {2 | 4, 40, 30, CZQRect(40, 30, 90, 50), false},
        {1 | 8, 200, 100, CZQRect(10, 10, 200, 100), false},
        {1 | 8, 200, 100, CZQRect(10, 10, 201, 100), true},
        {1 | 8, 200, 100, CZQRect(10, 10, 200, 101), true},
        // One bit per axis only: the other axis is never outside.
        {2, 40, 0, CZQRect(50, 35, 90, 50), true},
        {4, 0, 30, CZQRect(50, 35, 90, 50), true},
        // Both bits of an axis: bit 1 is tested before bit 2, bit 8 before 4.
        {1 | 2 | 8 | 4, 200, 100, CZQRect(10, 10, 200, 100), false},
        {1 | 2 | 8 | 4, 200, 100, CZQRect(300, 10, 400, 100), true},
        // Nothing is ever skipped without a cut.
        {0, 40, 30, CZQRect(50, 35, 90, 50), true},
        {0, 200, 100, CZQRect(10, 10, 200, 100), true},
    };
    for (const auto& c : cases) {
        render.SetCut(c.type, c.cutX, c.cutY);
        EXPECT_EQ(Drawn(c.rect), c.drawn) << "type " << c.type << " rect " << c.rect.left << "," << c.rect.top << ","
                                          << c.rect.right << "," << c.rect.bottom;
    }
}

TEST_F(RenderBase, SkipTestSeesTheRectangleAfterTheOffset) {
    render.SetCut(2 | 4, 40, 30);
    render.SetOffset(-11, 0);
    EXPECT_TRUE(Drawn(CZQRect(50, 35, 90, 50)));  // left 39 after the move
    render.SetOffset(1, 1);
    EXPECT_FALSE(Drawn(CZQRect(39, 29, 90, 50)));  // (40, 30) after the move
}

TEST_F(RenderBase, EveryTextFormConvertsAndEndsInTheSameTestAndCall) {
    char narrow[] = "\xE0\xB8\x81 Rd";  // Thai letter, UTF-8
    wchar_t wide[] = L"\u0E01 Rd";
    const std::string expected = "\xE0\xB8\x81 Rd";
    render.SetOffset(1, 2);
    for (int form = 0; form < 4; ++form) {
        for (bool skipped : {false, true}) {
            render.SetCut(skipped ? (2 | 4) : 0, 40, 30);
            g.Clear();
            CZQRect r(100, 100, 150, 120);
            switch (form) {
                case 0: render.DrawTextW(r, std::wstring(wide), &font, ALIGN_CENTER_MIDDLE); break;
                case 1: render.DrawTextW(r, std::string(narrow), &font, ALIGN_CENTER_MIDDLE); break;
                case 2: render.DrawTextW(r, narrow, &font, ALIGN_CENTER_MIDDLE); break;
                case 3: render.DrawTextW(r, wide, &font, ALIGN_CENTER_MIDDLE); break;
            }
            EXPECT_EQ(r, CZQRect(101, 102, 151, 122)) << form;
            const std::vector<zqtest::Call> out = g.Of("TextOut");
            ASSERT_EQ(out.size(), skipped ? 0u : 1u) << form;
            if (!skipped) {
                EXPECT_EQ(out[0].text, expected) << form;
            }
        }
    }
}

TEST_F(RenderBase, DrawImageAndClearColorPassThroughWithoutOffsetOrCut) {
    render.SetOffset(9, 9);
    render.SetCut(2 | 4, 40, 30);
    CPixelBuffer image(4, 4, 0x00FF00);
    CZQRect dest(100, 100, 103, 103), source(0, 0, 3, 3);
    render.DrawImage(&dest, &image, &source);
    render.DrawImage(&dest, &image, nullptr);
    render.ClearColor(0x336699);
    ASSERT_EQ(g.calls.size(), 3u);
    EXPECT_EQ(g.calls[0].ToString(), "DrawImage [100,100,103,103] [0,0,3,3] 0");
    EXPECT_EQ(g.calls[0].image, &image);
    EXPECT_EQ(g.calls[1].ToString(), "DrawImage [100,100,103,103] [null] 0");
    EXPECT_EQ(g.calls[2].ToString(), "ClearColor 3368601");
    EXPECT_EQ(dest, CZQRect(100, 100, 103, 103));
}

TEST_F(RenderBase, BaseSetCutTypeClearsTheMoveDirectionOnly) {
    render.SetCut(2 | 4, 40, 30);
    render.SetMoveDirection(tagPOINT{4, 5});
    render.SetCutType(10, -3);
    EXPECT_EQ(render.MoveDirection(), (tagPOINT{0, 0}));
    EXPECT_EQ(render.CutType(), 2 | 4);
    EXPECT_FALSE(Drawn(CZQRect(50, 35, 90, 50)));  // the old cut still applies
}

TEST_F(RenderBase, ModeIsTheViewsPerspectiveFlag) {
    EXPECT_EQ(render.MapView(), &view);
    render.Mode3D(true);
    EXPECT_TRUE(view.GetMode());
    EXPECT_TRUE(render.Mode3D());
    view.SetMode(false);
    EXPECT_FALSE(render.Mode3D());
}

TEST_F(RenderBase, CopySharesSurfaceAndViewAndKeepsEveryField) {
    render.SetOffset(3, 4);
    render.SetCut(2 | 4, 40, 30);
    render.SetMoveDirection(tagPOINT{6, 7});
    TestRender copy(render);
    EXPECT_EQ(copy.MapView(), &view);
    EXPECT_EQ(copy.MoveDirection(), (tagPOINT{6, 7}));
    CZQRect r(50, 35, 90, 50);  // skipped with the copied cut, moved by the copied offset
    copy.DrawTextW(r, std::wstring(L"x"), &font, ALIGN_LEFT_TOP);
    EXPECT_EQ(r, CZQRect(53, 39, 93, 54));
    EXPECT_TRUE(g.Of("TextOut").empty());
    copy.SetCut(0, 0, 0);
    copy.ClearColor(0xABCDEF);
    copy.DrawTextW(r, std::wstring(L"x"), &font, ALIGN_LEFT_TOP);
    EXPECT_EQ(g.Of("ClearColor").size(), 1u);
    EXPECT_EQ(g.Of("TextOut").size(), 1u);

    CZQMapView other(480, 272);
    TestRender assigned(100, 100, &other);
    assigned = render;
    EXPECT_EQ(assigned.MapView(), &view);
    assigned.Mode3D(true);
    EXPECT_TRUE(view.GetMode());
}

// The concrete renderers: built with the base's fields, copies share the
// surface and view, and the perspective renderer never cuts text.
TEST(ConcreteRenderers, CopiesShareSurfaceAndViewThroughTheBase) {
    CZQMapView view(480, 272);
    RecordingGraphics g(480, 272);
    CZQMapRender2D top(480, 272, &view);
    CZQMapRender3D tilted(480, 272, &view);
    top.Graphics(&g);
    tilted.Graphics(&g);
    CZQMapRender2D topCopy(top);
    CZQMapRender3D tiltedCopy(tilted);
    CZQMapRender* copies[] = {&topCopy, &tiltedCopy};
    for (CZQMapRender* r : copies) {
        EXPECT_EQ(r->MapView(), &view);
        EXPECT_EQ(r->MoveDirection(), (tagPOINT{0, 0}));
        g.Clear();
        r->ClearColor(0x010203);
        EXPECT_EQ(g.calls.size(), 1u);
    }
    CZQMapView otherView(10, 10);
    CZQMapRender3D assigned(10, 10, &otherView);
    assigned = tilted;
    EXPECT_EQ(assigned.MapView(), &view);
}

TEST(ConcreteRenderers, PerspectiveRendererKeepsTheBaseCutAndDrawsEveryText) {
    CZQMapView view(480, 272);
    RecordingGraphics g(480, 272);
    CZQMapRender3D tilted(480, 272, &view);
    CZQMapRender& r = tilted;
    r.Graphics(&g);
    CZQFont font;
    r.SetCutType(20, 10);
    EXPECT_EQ(r.MoveDirection(), (tagPOINT{0, 0}));
    CZQRect rect(50, 35, 90, 50);
    r.DrawTextW(rect, std::wstring(L"x"), &font, ALIGN_LEFT_TOP);
    EXPECT_EQ(g.Of("TextOut").size(), 1u);
}

// Both renderers place an image whose rectangle runs past the int32 range
// the same way: each edge is the true edge saturated on its own, so the
// edges that can be represented stay where the image's edges are.
TEST(ConcreteRenderers, ImageRectanglesPastTheIntegerRangeAreCutToItEdgeByEdge) {
    enum Op { Bottom, Right, Center, CenterPinned };
    CPixelBuffer image(8, 8, 0x00FF00);
    for (bool perspective : {false, true}) {
        CZQMapView view(480, 272);
        view.SetScaleXY(1, 1);
        view.Center(CZQPointDouble(240, -136));
        view.UpdateMatrix(0, 0);
        RecordingGraphics g(480, 272);
        CZQMapRender2D top(480, 272, &view);
        CZQMapRender3D tilted(480, 272, &view);
        CZQMapRender& r = perspective ? static_cast<CZQMapRender&>(tilted) : top;
        r.Graphics(&g);
        // The pixel the renderer puts the anchor on before the offset.
        const tagPOINT q = perspective ? view.View2DTo3D(tagPOINT{240, 200}) : tagPOINT{240, 200};
        ASSERT_TRUE(q.x >= 0 && q.x < 480 && q.y >= 0 && q.y < 272);
        const int32_t lo = INT32_MIN, hi = INT32_MAX;
        // A 1000 × 1000 source: the half reaches past the anchor's distance
        // from the range's lower end.
        const struct {
            Op op;
            int32_t offset;
            CZQRect dest;
        } cases[] = {
            {Center, lo, CZQRect(lo, lo, lo + q.x + 499, lo + q.y + 499)},
            {CenterPinned, lo, CZQRect(lo, lo, lo + q.x + 499, lo + q.y + 499)},
            {Bottom, lo, CZQRect(lo, lo, lo + q.x + 499, lo + q.y)},
            {Right, lo, CZQRect(lo, lo, lo + q.x, lo + q.y + 499)},
            // The anchor itself saturates at the upper end.
            {Center, hi, CZQRect(hi - 500, hi - 500, hi, hi)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(perspective ? "perspective " : "top-down ") + std::to_string(int(c.op)));
            g.Clear();
            r.SetOffset(c.offset, c.offset);
            CZQPointDouble at(240, -200);
            CZQRect source(0, 0, 999, 999);
            CZQRect clip(lo, lo, hi, hi);
            switch (c.op) {
                case Bottom: r.DrawImageBottomCenter(at, &image, &source); break;
                case Right: r.DrawImageRightCenter(at, &image, &source); break;
                case Center: r.DrawImageCenter(at, &image, &source); break;
                case CenterPinned: r.DrawImageCenter(at, &image, &source, &clip); break;
            }
            const auto calls = g.Of("DrawImage");
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].rects[0], c.dest);
            if (c.op == CenterPinned) {
                EXPECT_EQ(calls[0].points, (std::vector<tagPOINT>{{lo, lo}}));
            }
        }
    }
}

// After ReleaseBuffer both renderers are unbound: every drawing operation,
// reached as a host would reach it, returns without touching anything.
TEST(ConcreteRenderers, EveryDrawingOperationDoesNothingWithoutASurface) {
    CPixelBuffer image(8, 8, 0x00FF00);
    CZQFont font;
    CZQPointDouble path[3] = {CZQPointDouble(0, 0), CZQPointDouble(0.001, 0.001), CZQPointDouble(0.002, 0)};
    CZQRect clip(0, 0, 479, 271);
    CZQRect source(0, 0, 7, 7);
    int dashes[2] = {4, 2};
    int gaps[1] = {0xFFFFFF};
    char narrow[] = "label";
    wchar_t wide[] = L"label";
    // Calls every operation; returns the text rectangle as the calls left it.
    auto ops = [&](CZQMapRender& r) {
        r.SetCutType(-30, -5);  // reads the surface's size for a negative scroll
        r.ClearColor(0x102030);
        r.DrawImage(&clip, &image, &source);
        r.Polyline(path, 3, 4, 0xFF0000);
        r.PolylineBound(path, 3, 4, 0xFF0000);
        r.Line(path[0], path[1], 4, 0xFF0000);
        r.Line(path[0], path[1], 4, 0xFF0000, &clip);
        r.Polygon(path, 3, 0x00FF00);
        r.DrawDashedline(path, 3, 2, dashes, 2, gaps, 1, 0x0000FF, 0.0);
        r.DrawDashedline(path[0], path[1], 2, dashes, 2, gaps, 1, 0x0000FF, 0.0, &clip);
        r.DrawImageBottomCenter(path[0], &image, nullptr);
        r.DrawImageRightCenter(path[0], &image, nullptr);
        r.DrawImageCenter(path[0], &image, nullptr);
        r.DrawImageCenter(path[0], &image, &source, &clip);
        r.DrawImageCenter(path[0], &image, &source, nullptr);
        r.DrawTextAlongLine(&font, L"road", path, 3, 10, 0);
        r.DrawImageAlongLine(path, 3, &image, 10, 0, 0, 0, 0, 0);
        CZQRect rect(10, 10, 60, 30);
        r.SetOffset(5, 5);
        r.DrawTextW(rect, std::wstring(L"label"), &font, ALIGN_LEFT_TOP);
        r.DrawTextW(rect, std::string("label"), &font, ALIGN_LEFT_TOP);
        r.DrawTextW(rect, narrow, &font, ALIGN_LEFT_TOP);
        r.DrawTextW(rect, wide, &font, ALIGN_LEFT_TOP);
        r.SetOffset(0, 0);
        return rect;
    };
    CZQMapObject map(480, 272);
    map.MapView()->SetCenter(CZQPointDouble(0.001, 0.0005));
    map.MapView()->ScaleX(0.00001);
    map.MapView()->ScaleY(0.00001);
    map.ReleaseBuffer();
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "top-down");
        map.Render3D(perspective);
        EXPECT_EQ(ops(*map.MapRender()), CZQRect(10, 10, 60, 30));  // not even moved by the offset
    }
    // Bound again, the same calls draw.
    map.CreateBuffer();
    map.Render3D(false);
    map.Draw(0, 0, 0xFFFFFF);
    RecordingGraphics g(480, 272);
    map.MapRender()->Graphics(&g);
    EXPECT_EQ(ops(*map.MapRender()), CZQRect(30, 30, 80, 50));
    EXPECT_GT(g.calls.size(), 10u);
}

}  // namespace
