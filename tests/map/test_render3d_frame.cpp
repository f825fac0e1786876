// A whole perspective frame drawn by a map object on a real surface: a road
// grid over a park, looked at as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZQMap.h"

using namespace ZQ_Common;

namespace {

const unsigned long kPark = 0x3C9A3C;
const unsigned long kRoad = 0xF5C842;
const unsigned long kCasing = 0x505050;
const unsigned long kWhite = 0xFFFFFF;

// Geographic (x, -y) shows at top-down pixel (x, y) in the view below.
CZQPointDouble Gp(int x, int y) { return CZQPointDouble(x, -y); }

// A park that runs off the bottom of the screen.
class Park : public CZQDisplayElementBase {
public:
    void Render(CZQMapRender* render, CZQRect*) override {
        CZQPointDouble ring[] = {Gp(300, 150), Gp(460, 150), Gp(460, 350), Gp(300, 350)};
        render->Polygon(ring, 4, kPark);
    }
};

// Three north-south and three east-west roads, each a casing under the road,
// reaching past every edge of the screen.
class Roads : public CZQDisplayElementBase {
public:
    Roads() {
        for (int x : {60, 160, 240}) {
            std::vector<CZQPointDouble> road;
            for (int y = -300; y <= 400; y += 50) road.push_back(Gp(x, y));
            m_roads.push_back(road);
        }
        for (int y : {20, 110, 230}) {
            std::vector<CZQPointDouble> road;
            for (int x = -200; x <= 680; x += 80) road.push_back(Gp(x, y));
            m_roads.push_back(road);
        }
    }
    void Render(CZQMapRender* render, CZQRect*) override {
        for (auto& road : m_roads) render->PolylineBound(road.data(), unsigned(road.size()), 6, kCasing);
        for (auto& road : m_roads) render->Polyline(road.data(), unsigned(road.size()), 6, kRoad);
    }

private:
    std::vector<std::vector<CZQPointDouble>> m_roads;
};

bool Greenish(unsigned long c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return g > r + 40 && g > b + 40;
}

// The number of painted (not white) pixels in row y between x0 and x1.
int PaintedRun(CGraphics* g, int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += (g->GetPixel(x, y) & 0xFFFFFF) != kWhite;
    return n;
}

}  // namespace

TEST(Render3DFrame, RoadGridAndParkInPerspective) {
    CZQMapObject map(480, 272);
    CZQMapView* view = map.MapView();
    view->SetScaleXY(1.0, 1.0);
    view->Center(CZQPointDouble(240, -136));
    Park park;
    Roads roads;
    map.AddMapDisplayElement(&park);
    map.AddMapDisplayElement(&roads);
    map.Render3D(true);
    map.Draw(0, 0, kWhite);
    CGraphics* g = map.GetGraphics();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->SavePng(std::string(ZQ_TEST_OUTPUT_DIR) + "/render3d_frame.png"));

    auto P = [&](int x, int y) { return view->View2DTo3D(tagPOINT{x, y}); };

    // The middle road stays on column 240 and narrows toward the horizon.
    // Rows are chosen well away from the east-west roads.
    const int nearRow = P(240, 262).y, farRow = P(240, -150).y;
    const int nearWidth = PaintedRun(g, nearRow, 200, 280);
    const int farWidth = PaintedRun(g, farRow, 200, 280);
    EXPECT_GT(farWidth, 2);
    EXPECT_GT(nearWidth, 2 * farWidth) << "near " << nearWidth << ", far " << farWidth;
    EXPECT_EQ(g->GetPixel(240, P(240, 180).y) & 0xFFFFFF, kRoad);

    // The park is filled, and no park colour lies outside its cut, projected
    // outline: not beside it, not above it, and not below the projected
    // bottom row of the screen (its lower part lies below the screen).
    // The park's left edge runs from topLeft down to bottomLeft; its right
    // edge leaves the surface.
    const tagPOINT topLeft = P(300, 150), bottomLeft = P(300, 271);
    const tagPOINT inside = P(330, 170);
    EXPECT_EQ(g->GetPixel(inside.x, inside.y) & 0xFFFFFF, kPark);
    int outside = 0;
    for (int y = 0; y < 272; ++y) {
        for (int x = 0; x < 480; ++x) {
            if (!Greenish(g->GetPixel(x, y))) continue;
            const bool inRows = y >= topLeft.y - 1 && y <= bottomLeft.y;
            // Left of the edge from topLeft to bottomLeft, with a pixel for smoothing.
            const double edgeX =
                topLeft.x + double(bottomLeft.x - topLeft.x) * (y - topLeft.y) / (bottomLeft.y - topLeft.y);
            outside += !(inRows && x >= edgeX - 1.5);
        }
    }
    EXPECT_EQ(outside, 0);
}
