// The map object: frames, the scroll copy, full redraws, surfaces, the
// renderer switch and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ZQMap.h"

using namespace ZQ_Common;

namespace {

constexpr int W = 64;
constexpr int H = 40;

// A colour unique to each pixel of each generation, so that every pixel of
// a frame tells which frame and which column and row it was drawn for.
unsigned long Traced(int gen, int x, int y) {
    return (static_cast<unsigned long>(gen) << 16) | (static_cast<unsigned long>(x) << 8) |
           static_cast<unsigned long>(y);
}

// Covers the whole surface with the traced image of its current
// generation, through the renderer's DrawImage, and records what the
// renderer told it in each frame.
class TracedElement : public CZQDisplayElementBase {
public:
    int gen = 0;
    std::vector<CZQMapRender*> renders;
    std::vector<tagPOINT> moves;

    void Render(CZQMapRender* render, CZQRect*) override {
        renders.push_back(render);
        moves.push_back(render->MoveDirection());
        CPixelBuffer& image = Image();
        CZQRect dest(0, 0, W - 1, H - 1);
        render->DrawImage(&dest, &image, nullptr);
    }

private:
    CPixelBuffer& Image() {
        std::unique_ptr<CPixelBuffer>& image = m_images[gen];
        if (!image) {
            image.reset(new CPixelBuffer(W, H, 0));
            uint32_t* row = image->Data();
            for (int y = 0; y < H; ++y, row += image->Stride() / 4)
                for (int x = 0; x < W; ++x) row[x] = 0xFF000000u | static_cast<uint32_t>(Traced(gen, x, y));
        }
        return *image;
    }
    std::unique_ptr<CPixelBuffer> m_images[4];
};

// True when every pixel of g is what `expected` says; reports the first
// mismatch.
template <typename F>
::testing::AssertionResult FrameIs(const CGraphics* g, F expected) {
    if (g == nullptr) return ::testing::AssertionFailure() << "no frame";
    if (g->Width() != W || g->Height() != H)
        return ::testing::AssertionFailure() << "size " << g->Width() << "x" << g->Height();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (g->GetPixel(x, y) != expected(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << std::hex
                                                     << g->GetPixel(x, y) << ", expected " << expected(x, y);
    return ::testing::AssertionSuccess();
}

// Whether the new frame's column x (row y) is taken from the previous frame
// after a scroll of d on an axis of n pixels.
bool Copied(int d, int n, int x) {
    if (d > 0) return static_cast<long long>(x) >= static_cast<long long>(d) + 10;
    if (d < 0) return static_cast<long long>(x) <= static_cast<long long>(n) - 11 + d;
    return true;
}

struct MapObject : ::testing::Test {
    CZQMapObject map{W, H};
    TracedElement element;

    void SetUp() override { map.AddMapDisplayElement(&element); }

    // A clean first frame of generation 0, then a frame of generation 1.
    void TwoFrames(int dx, int dy) {
        element.gen = 0;
        map.Draw(0, 0, 0xFFFFFF);
        element.gen = 1;
        map.Draw(dx, dy, 0xFFFFFF);
    }
    static bool Fresh(const CGraphics* g) {
        return FrameIs(g, [](int x, int y) { return Traced(1, x, y); });
    }
};

TEST_F(MapObject, NewMapHasWhiteSurfacesAndDrawsTopDown) {
    EXPECT_TRUE(FrameIs(map.GetGraphics(), [](int, int) { return 0xFFFFFFul; }));
    EXPECT_NE(dynamic_cast<CZQMapRender2D*>(map.MapRender()), nullptr);
    EXPECT_FALSE(map.Render3D());
    ASSERT_NE(map.MapView(), nullptr);
    EXPECT_EQ(map.MapView(), map.MapRender()->MapView());
    EXPECT_EQ(map.MapView()->Width(), static_cast<unsigned int>(W));
    EXPECT_EQ(map.MapView()->Height(), static_cast<unsigned int>(H));
    EXPECT_TRUE(map.MapView()->IsDiffrentMode());
}

TEST_F(MapObject, FrameClearsRendersAndExchangesTheSurfaces) {
    map.RemoveMapDisplayElement(&element);
    CGraphics* first = map.GetGraphics();
    map.Draw(0, 0, 0x123456);
    CGraphics* second = map.GetGraphics();
    EXPECT_NE(second, first);
    EXPECT_TRUE(FrameIs(second, [](int, int) { return 0x123456ul; }));
    // The next frame paints into the surface shown before, and leaves the
    // one just shown alone until the frame after.
    map.Draw(0, 0, 0x654321);
    EXPECT_EQ(map.GetGraphics(), first);
    EXPECT_TRUE(FrameIs(first, [](int, int) { return 0x654321ul; }));
    EXPECT_TRUE(FrameIs(second, [](int, int) { return 0x123456ul; }));
    map.Draw(0, 0, 0);
    EXPECT_EQ(map.GetGraphics(), second);
}

TEST_F(MapObject, ScrollReusesThePreviousFrameOutsideTheWidenedStrips) {
    const struct {
        int dx, dy;
    } scrolls[] = {
        {5, 0},
        {-5, 0},
        {0, 5},
        {0, -5},
        {1, 0},
        {-1, 0},
        {0, 1},
        {0, -1},
        {7, 3},
        {-8, 6},
        {9, -4},
        {-3, -2},
        {W - 11, 0},
        {-(W - 11), 0},
        {0, H - 11},
        {0, -(H - 11)},
        {W - 11, -(H - 11)},
        // Nothing is left to reuse: the whole frame is fresh.
        {W - 10, 0},
        {-(W - 10), 0},
        {0, H - 10},
        {0, -(H - 10)},
        {W, 3},
        {2, -H},
        {INT_MAX, 0},
        {INT_MIN, 0},
        {0, INT_MIN},
        {INT_MIN, INT_MAX},
    };
    for (const auto& s : scrolls) {
        map = CZQMapObject(W, H);
        map.AddMapDisplayElement(&element);
        element.moves.clear();
        TwoFrames(s.dx, s.dy);
        const int dx = s.dx, dy = s.dy;
        EXPECT_TRUE(FrameIs(map.GetGraphics(),
                            [dx, dy](int x, int y) {
                                if (Copied(dx, W, x) && Copied(dy, H, y))
                                    return Traced(0, static_cast<int>(x - static_cast<long long>(dx)),
                                                  static_cast<int>(y - static_cast<long long>(dy)));
                                return Traced(1, x, y);
                            }))
            << "scroll " << dx << "," << dy;
        // The top-down renderer was told the scroll, then the frame was drawn.
        ASSERT_EQ(element.moves.size(), 2u);
        EXPECT_EQ(element.moves[1], (tagPOINT{dx, dy})) << "scroll " << dx << "," << dy;
    }
}

TEST_F(MapObject, ScrolledColumnsComeFromTheColumnsTheScrollNames) {
    // Draw(5, 0): columns 15..W−1 are the previous 10..W−6, 0..14 fresh.
    // Draw(−5, 0): columns 0..W−16 are the previous 5..W−11, the last 15 fresh.
    const struct { int dx, firstCopied, lastCopied, firstSource; } cases[] = {{5, 15, W - 1, 10}, {-5, 0, W - 16, 5}};
    for (const auto& c : cases) {
        map = CZQMapObject(W, H);
        map.AddMapDisplayElement(&element);
        element.gen = 0;
        map.Draw(0, 0, 0xFFFFFF);
        CGraphics previous(*map.GetGraphics());
        element.gen = 1;
        map.Draw(c.dx, 0, 0xFFFFFF);
        const CGraphics* g = map.GetGraphics();
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const bool copied = x >= c.firstCopied && x <= c.lastCopied;
                const unsigned long want =
                    copied ? previous.GetPixel(c.firstSource + x - c.firstCopied, y) : Traced(1, x, y);
                ASSERT_EQ(g->GetPixel(x, y), want) << "dx " << c.dx << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(MapObject, FramesThatMustBeDrawnInFull) {
    const struct {
        const char* name;
        void (*prepare)(CZQMapObject&);
    } cases[] = {
        {"first frame", nullptr},
        {"new scale", [](CZQMapObject& m) { m.MapView()->ScaleX(2.0); }},
        {"north up", [](CZQMapObject& m) { m.MapView()->AlwaysNorth(true); }},
        {"anchor moved",
         [](CZQMapObject& m) {
             m.MapView()->CenterOnScreen(tagPOINT{3, 4});
         }},
        {"perspective", [](CZQMapObject& m) { m.Render3D(true); }},
        {"view mode set directly", [](CZQMapObject& m) { m.MapView()->SetMode(true); }},
        // The previous frame is a perspective picture: reusing it after the
        // switch back would paste it into the top-down frame.
        {"back from perspective",
         [](CZQMapObject& m) {
             m.Render3D(true);
             m.Draw(0, 0, 0xFFFFFF);
             m.Render3D(false);
         }},
        // New surfaces are blank: there is no previous frame to reuse.
        {"buffers created again",
         [](CZQMapObject& m) {
             m.ReleaseBuffer();
             m.CreateBuffer();
         }},
    };
    for (const auto& c : cases) {
        map = CZQMapObject(W, H);
        map.AddMapDisplayElement(&element);
        element.moves.clear();
        element.gen = 0;
        if (c.prepare) {
            map.Draw(0, 0, 0xFFFFFF);
            c.prepare(map);
        }
        element.gen = 1;
        map.Draw(7, -6, 0xFFFFFF);
        EXPECT_TRUE(Fresh(map.GetGraphics())) << c.name;
        EXPECT_EQ(element.moves.back(), (tagPOINT{0, 0})) << c.name;
        // The transform was rebuilt in full: the recorded change is gone.
        EXPECT_EQ(map.MapView()->IsDiffrentMode(), map.MapView()->GetMode()) << c.name;
    }
}

TEST_F(MapObject, RenderSwitchPicksTheRendererAndTheViewMode) {
    CZQMapRender* topDown = map.MapRender();
    CZQMapView* view = map.MapView();
    map.Render3D(true);
    CZQMapRender* tilted = map.MapRender();
    EXPECT_NE(dynamic_cast<CZQMapRender3D*>(tilted), nullptr);
    EXPECT_TRUE(map.Render3D());
    EXPECT_TRUE(view->GetMode());
    EXPECT_EQ(map.MapView(), view);
    map.Draw(0, 0, 0);
    EXPECT_EQ(element.renders.back(), tilted);
    EXPECT_TRUE(FrameIs(map.GetGraphics(), [](int x, int y) { return Traced(0, x, y); }));

    map.Render3D(false);
    EXPECT_EQ(map.MapRender(), topDown);
    EXPECT_FALSE(map.Render3D());
    EXPECT_FALSE(view->GetMode());
    map.Draw(0, 0, 0);
    EXPECT_EQ(element.renders.back(), topDown);
}

TEST_F(MapObject, ReleasedBuffersStopDrawingUntilCreatedAgain) {
    map.Draw(0, 0, 0);
    map.ReleaseBuffer();
    EXPECT_EQ(map.GetGraphics(), nullptr);
    map.ReleaseBuffer();
    element.renders.clear();
    map.Draw(0, 0, 0x112233);
    map.Draw(4, 4, 0x112233);
    EXPECT_TRUE(element.renders.empty());
    EXPECT_EQ(map.GetGraphics(), nullptr);

    map.CreateBuffer();
    CGraphics* created = map.GetGraphics();
    EXPECT_TRUE(FrameIs(created, [](int, int) { return 0xFFFFFFul; }));
    map.CreateBuffer();  // surfaces present: nothing happens
    EXPECT_EQ(map.GetGraphics(), created);
    // Both renderers are bound to the new back surface before any frame.
    map.MapRender()->ClearColor(0x00FF00);
    map.Render3D(true);
    map.MapRender()->ClearColor(0x00FF00);
    map.Render3D(false);
    element.gen = 2;
    map.Draw(0, 0, 0);
    EXPECT_TRUE(FrameIs(map.GetGraphics(), [](int x, int y) { return Traced(2, x, y); }));
}

TEST(MapObjectSize, SurfacesThatCannotBeMadeAreAnErrorAndAnEmptyMapIsNot) {
    const struct {
        unsigned int width, height;
    } tooLarge[] = {{40000, 100}, {100, 40000}, {65536, 65536}, {UINT_MAX, UINT_MAX}, {32768, 1}};
    for (const auto& s : tooLarge) EXPECT_THROW(CZQMapObject(s.width, s.height), std::length_error) << s.width;
    // The largest side the drawing library makes, and a side of 0: maps that draw.
    CZQMapObject tall(1, 32767);
    ASSERT_NE(tall.GetGraphics(), nullptr);
    EXPECT_EQ(tall.GetGraphics()->Height(), 32767);
    CZQMapObject empty(0, 0);
    empty.Draw(0, 0, 0);
    empty.ReleaseBuffer();
    empty.CreateBuffer();
    ASSERT_NE(empty.GetGraphics(), nullptr);
    EXPECT_EQ(empty.GetGraphics()->Width(), 0);
}

TEST_F(MapObject, UpdateRebuildsTheViewWithoutDrawing) {
    CZQMapView* view = map.MapView();
    map.Draw(0, 0, 0);
    CGraphics* shown = map.GetGraphics();
    element.renders.clear();
    const CZQPointDouble centre = view->Center();
    const tagPOINT before = view->GpToVp(centre);
    map.Update(3, -2);
    const tagPOINT scrolled = view->GpToVp(centre);
    EXPECT_EQ(scrolled.x, before.x + 3);
    EXPECT_EQ(scrolled.y, before.y - 2);
    // After a recorded change a scroll is taken as a full rebuild.
    view->ScaleX(view->ScaleX());
    map.Update(3, -2);
    EXPECT_FALSE(view->IsDiffrentMode());
    EXPECT_EQ(view->GpToVp(centre), before);
    EXPECT_TRUE(element.renders.empty());
    EXPECT_EQ(map.GetGraphics(), shown);
    EXPECT_TRUE(FrameIs(shown, [](int x, int y) { return Traced(0, x, y); }));
}

TEST_F(MapObject, CopyHasItsOwnPartsAndTheSameElementsViewAndFrame) {
    TracedElement other;
    map.AddMapDisplayElement(&other);
    map.MapView()->ScaleX(3.5);
    map.MapView()->AngleOf3D(31.0);
    map.Draw(0, 0, 0);

    CZQMapObject copy(map);
    EXPECT_NE(copy.MapView(), map.MapView());
    EXPECT_NE(copy.MapRender(), map.MapRender());
    EXPECT_NE(copy.GetGraphics(), map.GetGraphics());
    EXPECT_EQ(copy.MapView()->ScaleX(), 3.5);
    EXPECT_EQ(copy.MapView()->AngleOf3D(), 31.0);
    EXPECT_EQ(copy.MapRender()->MapView(), copy.MapView());
    EXPECT_TRUE(FrameIs(copy.GetGraphics(), [](int x, int y) { return Traced(0, x, y); }));

    // A scroll on the copy reuses the copied frame, exactly as on the source.
    element.gen = other.gen = 1;
    element.renders.clear();
    other.renders.clear();
    copy.Draw(6, 5, 0);
    map.Draw(6, 5, 0);
    for (const CGraphics* g : {copy.GetGraphics(), map.GetGraphics()})
        EXPECT_TRUE(FrameIs(g, [](int x, int y) {
            return Copied(6, W, x) && Copied(5, H, y) ? Traced(0, x - 6, y - 5) : Traced(1, x, y);
        }));
    ASSERT_EQ(element.renders.size(), 2u);
    EXPECT_EQ(element.renders[0], copy.MapRender());
    EXPECT_EQ(element.renders[1], map.MapRender());
    EXPECT_EQ(other.renders.size(), 2u);

    // Changing the copy leaves the source alone.
    copy.MapView()->ScaleX(9.0);
    copy.RemoveMapDisplayElement(&other);
    copy.Render3D(true);
    EXPECT_EQ(map.MapView()->ScaleX(), 3.5);
    EXPECT_FALSE(map.Render3D());
    other.renders.clear();
    map.Draw(0, 0, 0);
    EXPECT_EQ(other.renders.size(), 1u);
}

TEST_F(MapObject, AssignmentTakesTheSourceAndSelfAssignmentChangesNothing) {
    map.Render3D(true);
    map.Draw(0, 0, 0);
    CZQMapObject target(10, 7);
    TracedElement stale;
    target.AddMapDisplayElement(&stale);
    target = map;
    EXPECT_TRUE(target.Render3D());
    EXPECT_NE(dynamic_cast<CZQMapRender3D*>(target.MapRender()), nullptr);
    EXPECT_NE(target.MapRender(), map.MapRender());
    ASSERT_NE(target.GetGraphics(), nullptr);
    EXPECT_EQ(target.GetGraphics()->Width(), W);
    EXPECT_EQ(target.MapView()->Width(), static_cast<unsigned int>(W));
    element.renders.clear();
    target.Draw(0, 0, 0);
    EXPECT_TRUE(stale.renders.empty());
    ASSERT_EQ(element.renders.size(), 1u);
    EXPECT_EQ(element.renders[0], target.MapRender());

    CZQMapObject& same = target;
    CGraphics* shown = target.GetGraphics();
    CZQMapRender* render = target.MapRender();
    target = same;
    EXPECT_EQ(target.GetGraphics(), shown);
    EXPECT_EQ(target.MapRender(), render);
    element.renders.clear();
    target.Draw(0, 0, 0);
    EXPECT_EQ(element.renders.size(), 1u);

    // A source without surfaces still gives a copy that can draw.
    map.ReleaseBuffer();
    CZQMapObject fromReleased(map);
    element.gen = 3;
    fromReleased.Draw(0, 0, 0);
    EXPECT_TRUE(FrameIs(fromReleased.GetGraphics(), [](int x, int y) { return Traced(3, x, y); }));
}

// A frame drawn in full because there is no top-down frame to reuse (the
// first after CreateBuffer, the first top-down one after a perspective
// frame) still moves the view by its scroll.
class Streets : public CZQDisplayElementBase {
public:
    static constexpr unsigned long kMarker = 0xE01010;

    void Render(CZQMapRender* r, CZQRect*) override {
        CZQPointDouble park[4] = {G(40, 30), G(200, 50), G(170, 220), G(60, 180)};
        r->Polygon(park, 4, 0x80C080);
        CZQPointDouble road[4] = {G(-200, 100), G(300, 90), G(420, 260), G(700, 250)};
        r->Polyline(road, 4, 7, 0x3060C0);
        CZQPointDouble lane[2] = {G(100, -50), G(350, 330)};
        r->Polyline(lane, 2, 3, 0x404040);
        // A marker on the geographic point the first frame centres.
        CZQPointDouble marker[4] = {G(237, 133), G(243, 133), G(243, 139), G(237, 139)};
        r->Polygon(marker, 4, kMarker);
    }

private:
    // Geographic (x, −y) is screen (x, y) while the view is centred at (240, −136).
    static CZQPointDouble G(double x, double y) { return CZQPointDouble(x, -y); }
};

struct FullFrameScroll : ::testing::Test {
    static constexpr int kW = 480;
    static constexpr int kH = 272;
    Streets streets;

    // A map of the streets centred kW / 2 − shiftX pixels from the left.
    std::unique_ptr<CZQMapObject> Map(double shiftX) {
        std::unique_ptr<CZQMapObject> map(new CZQMapObject(kW, kH));
        map->MapView()->SetScaleXY(1, 1);
        map->MapView()->SetCenter(CZQPointDouble(240 - shiftX, -136));
        map->AddMapDisplayElement(&streets);
        return map;
    }
    // The columns the marker covers in a frame, as (first, last).
    static std::pair<int, int> MarkerColumns(const CGraphics* g) {
        int first = INT_MAX, last = INT_MIN;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (g->GetPixel(x, y) == Streets::kMarker) first = std::min(first, x), last = std::max(last, x);
        return {first, last};
    }
    // True when both frames have every pixel alike.
    static ::testing::AssertionResult SameFrame(const CGraphics* a, const CGraphics* b) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (a->GetPixel(x, y) != b->GetPixel(x, y))
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << "," << y << ") is " << std::hex << a->GetPixel(x, y)
                           << ", a full redraw has " << b->GetPixel(x, y);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(FullFrameScroll, FollowsTheScrollAndMatchesAFullRedrawOfTheViewReached) {
    const struct {
        const char* name;
        void (*between)(CZQMapObject&);  // after five scrolls of 10 pixels
        int moved;                       // where the picture should stand
    } cases[] = {
        {"buffers created again",
         [](CZQMapObject& m) {
             m.ReleaseBuffer();
             m.CreateBuffer();
         },
         60},
        // A perspective frame rebuilds the view from its centre: the scrolls
        // before it are gone, the one after it is not.
        {"back from perspective",
         [](CZQMapObject& m) {
             m.Render3D(true);
             m.Draw(0, 0, 0xFFFFFF);
             m.Render3D(false);
         },
         10},
    };
    const std::unique_ptr<CZQMapObject> still = Map(0);
    still->Draw(0, 0, 0xFFFFFF);
    const std::pair<int, int> start = MarkerColumns(still->GetGraphics());
    ASSERT_LE(start.first, 240);
    ASSERT_GE(start.second, 240);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CZQMapObject> map = Map(0);
        map->Draw(0, 0, 0xFFFFFF);
        for (int i = 0; i < 5; ++i) map->Draw(10, 0, 0xFFFFFF);
        EXPECT_EQ(MarkerColumns(map->GetGraphics()), std::make_pair(start.first + 50, start.second + 50));
        c.between(*map);
        map->Draw(10, 0, 0xFFFFFF);
        EXPECT_EQ(MarkerColumns(map->GetGraphics()), std::make_pair(start.first + c.moved, start.second + c.moved));
        const std::unique_ptr<CZQMapObject> full = Map(c.moved);
        full->Draw(0, 0, 0xFFFFFF);
        EXPECT_TRUE(SameFrame(map->GetGraphics(), full->GetGraphics()));
    }
}

}  // namespace
