// The label placer: overlap, world pixels, repeated names; placing only
// near the view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LabelPlacer.h"
#include "SampleTiles.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "cli/ViewSettings.h"

using zqmap::LabelPlacer;

// Exercises a label placer that holds state between calls: Reset sets the scale and rotation, and
// what is placed or noted afterwards decides later answers. Here one placer runs through the whole
// table, so the order of the rows matters: each box is judged against those accepted before it.
// Boxes that share only an edge do not overlap.
TEST(ZqmapLabelPlacer, AcceptsOnlyBoxesThatOverlapNothingPlaced) {
    struct Case {
        const char* what;
        LabelPlacer::Box box;
        bool placed;
    } cases[] = {
        {"first", {-1000, -1000, -900, -980}, true},
        {"same spot", {-950, -990, -940, -985}, false},
        {"touching the right edge", {-900, -1000, -850, -980}, true},
        {"overlapping by a hair", {-850.5, -999, -800, -990}, false},
        {"another cell row, negative", {-1000, -60000, -990, -59990}, true},
        {"far positive", {3.0e9, 1.0e9, 3.0e9 + 50, 1.0e9 + 10}, true},
        {"inverted", {10, 10, 0, 0}, false},
        {"not a number", {NAN, 0, 5, 5}, false},
        {"wider than any label", {0, 0, 1.0e6, 10}, false},
    };
    LabelPlacer placer;
    placer.Reset(1e-5, 1e-5, 0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placer.TryPlace({c.box}), c.placed);
    }
    // Only the four accepted boxes count; refused ones leave nothing behind.
    EXPECT_EQ(placer.Count(), 4u);
    // A label of several boxes is placed whole or not at all.
    EXPECT_FALSE(placer.TryPlace({{5000, 5000, 5010, 5010}, {-949, -989, -941, -986}}));
    // The first box of the refused pair was free by itself, so this shows that the refusal did not
    // reserve it.
    EXPECT_TRUE(placer.Free({{5000, 5000, 5010, 5010}}));
}

TEST(ZqmapLabelPlacer, WorldPixelsFollowTheViewsFlatTransform) {
    LabelPlacer placer;
    const double pi = 3.14159265358979323846;
    placer.Reset(0.5, 0.25, pi / 2);
    double x, y;
    // Scale (1/0.5, −1/0.25) then a quarter turn clockwise, as the view does:
    // east goes down the screen, north goes right.
    placer.ToWorld(ZQ_Common::CZQPointDouble(1, 0), x, y);
    // One degree east is 1/0.5 = 2 pixels right, which the turn makes 2 down.
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    placer.ToWorld(ZQ_Common::CZQPointDouble(0, 1), x, y);
    EXPECT_NEAR(x, 4, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    EXPECT_TRUE(placer.Matches(0.5, 0.25, pi / 2));
    EXPECT_FALSE(placer.Matches(0.5, 0.25, 0));
}

TEST(ZqmapLabelPlacer, RemembersWhereANameWasPlaced) {
    LabelPlacer placer;
    placer.Reset(1, 1, 0);
    placer.NoteText(L"Rama IV Rd", -100, -100);
    // The offset is 200 on both axes, about 283 in a straight line and within 320; the next point
    // is 400 away in x alone.
    EXPECT_TRUE(placer.NearSameText(L"Rama IV Rd", 100, 100, 320));
    EXPECT_FALSE(placer.NearSameText(L"Rama IV Rd", 300, 100, 320));
    EXPECT_FALSE(placer.NearSameText(L"Rama I Rd", -100, -100, 320));
    placer.Reset(1, 1, 0);
    // Reset also forgets the noted names, so even the exact spot no longer matches.
    EXPECT_FALSE(placer.NearSameText(L"Rama IV Rd", -100, -100, 320));
}

// Placing only the labels near the view draws the pictures of placing every
// label of the sample: full frames at several zooms, turned, small and in
// perspective, each followed by a pan of scrolled frames and a full frame
// several screens away, where the labels near the view are placed again.
TEST(ZqmapLabelPlacer, NearTheViewPlacesWhatPlacingEverythingShows) {
    using ZQ_Common::CZQMapObject;
    std::string dir;
    if (!zqmaptest::SampleTiles::Require(dir)) return;
    zqmap::TileSet tiles;
    tiles.Load(*zqmap::TileSource::Open(dir));
    struct Case {
        double zoom;
        double rotation;
        int width, height;
        bool perspective;
    };
    const Case cases[] = {{14, 0, 800, 480, false}, {15, 0, 800, 480, false},  {16, 0, 800, 480, false},
                          {17, 0, 480, 272, false}, {15, 30, 800, 480, false}, {15, 0, 480, 272, false},
                          {16, 0, 800, 480, true},  {16, 0, 480, 272, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + " rotation " + std::to_string(c.rotation) + " " +
                     std::to_string(c.width) + (c.perspective ? " perspective" : " top-down"));
        zqmap::MapScene nearScene(tiles, zqmaptest::SampleTiles::DayStyle()),
            allScene(tiles, zqmaptest::SampleTiles::DayStyle());
        allScene.PlaceLabelsEverywhere(true);
        CZQMapObject nearMap(c.width, c.height), allMap(c.width, c.height);
        nearScene.Install(nearMap);
        allScene.Install(allMap);
        zqmap::ViewSettings v;
        v.center = ZQ_Common::CZQPointDouble(100.4935, 13.749);
        v.scale = zqmap::WebMercator::ScaleForZoom(c.zoom);
        v.rotation = c.rotation;
        v.perspective = c.perspective;
        auto same = [&](const char* what) {
            ZQ_Common::CGraphics* a = nearMap.GetGraphics();
            ZQ_Common::CGraphics* b = allMap.GetGraphics();
            int differing = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) differing += a->GetPixel(x, y) != b->GetPixel(x, y);
            EXPECT_EQ(differing, 0) << what;
        };
        auto draw = [&](int dx, int dy) {
            nearMap.Draw(dx, dy, nearScene.Background(nearMap));
            allMap.Draw(dx, dy, allScene.Background(allMap));
        };
        v.Apply(nearMap);
        v.Apply(allMap);
        draw(0, 0);
        same("first frame");
        const size_t placed = nearScene.Placements();
        // Three screens west and one north, in steps of a fifth of a screen.
        const int steps = 15, dx = c.width / 5, dy = -c.height / 15;
        for (int k = 0; k < steps; ++k) {
            if (c.perspective) {
                // Perspective frames are drawn in full: move the centre.
                v.center.x -= dx * v.scale;
                v.center.y += -dy * v.scale;
                v.Apply(nearMap);
                v.Apply(allMap);
                draw(0, 0);
            } else {
                draw(dx, dy);
            }
            same(("step " + std::to_string(k)).c_str());
        }
        if (!c.perspective) {
            // A full frame where the pan ended: centred on what the screen's
            // centre shows now.
            v.center = nearMap.MapView()->VpToGp(ZQ_Common::CZQPointDouble(c.width / 2.0, c.height / 2.0));
            v.Apply(nearMap);
            v.Apply(allMap);
            draw(0, 0);
        }
        same("full frame at the end");
        EXPECT_GT(nearScene.Placements(), placed) << "far from the first view, the labels are placed again";
        nearScene.Remove(nearMap);
        allScene.Remove(allMap);
    }
}
