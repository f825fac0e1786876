// Perspective frames: detail that falls off with distance (local zoom,
// footprint) and the sky with its haze over the far ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DistanceDetail.h"
#include "MapLayerElement.h"
#include "MvtTestTile.h"
#include "RecordingGraphics.h"
#include "SampleTiles.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/FrameZoom.h"
#include "ZQ_Common/Tiles/MvtDecoder.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "cli/ViewSettings.h"

using namespace ZQ_Common;
using zqmap::DistanceDetail;
using zqmap::MapScene;
using zqmap::TileSet;
using zqmap::ViewSettings;
using zqmap::WebMercator;

namespace {

/// A perspective view of the given size and tilt, its matrices built.
CZQMapView PerspectiveView(unsigned w, unsigned h, double tilt, double rotation = 0) {
    CZQMapObject map(w, h);
    ViewSettings v;
    v.center = CZQPointDouble(100.5, 13.75);
    v.scale = WebMercator::ScaleForZoom(15);
    v.perspective = true;
    v.tilt = tilt;
    v.rotation = rotation;
    v.Apply(map);
    map.Draw(0, 0, 0xFFFFFF);
    return *map.MapView();
}

bool Near(unsigned long a, unsigned long b, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        const int d = static_cast<int>((a >> (8 * c)) & 0xFF) - static_cast<int>((b >> (8 * c)) & 0xFF);
        if (d > tolerance || -d > tolerance) return false;
    }
    return true;
}

}  // namespace

// The frame's zoom (the style's, the labels', the tiles') is that of the
// ground at the focus, which the camera keeps at the top-down scale: the
// same at every tilt and size as top-down, whatever the flat picture's own
// scale; and local zooms fall only beyond the focus.
TEST(ZqmapDistance, TheFrameZoomIsThatOfTheGroundAtTheFocus) {
    const unsigned sizes[][2] = {{800, 480}, {480, 272}};
    for (const auto& size : sizes)
        for (double tilt : {CZQMapCamera::kMinTilt, 30.0, 60.0, 89.0}) {
            SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " tilt " + std::to_string(tilt));
            CZQMapView view = PerspectiveView(size[0], size[1], tilt);
            // (Within the anchor's rounding to a whole flat pixel.)
            EXPECT_NEAR(zqmap::FrameZoom::Of(&view, true), 15.0, 0.005);
            DistanceDetail d;
            d.Update(&view, true, 15);
            EXPECT_EQ(d.ZoomAtFlatRow(view.CenterOnScreen().y), 15);
            EXPECT_LT(d.ZoomAtFlatRow(view.CenterOnScreen().y - 200), 15);
        }
    CZQMapView flat = PerspectiveView(800, 480, 90);
    EXPECT_FALSE(flat.GetMode());
    EXPECT_NEAR(zqmap::FrameZoom::Of(&flat, false), 15.0, 1e-9);
}

// Over the smallest tilt the camera allows, the default, steep ones and a
// flat view, at both screen sizes: the local zoom never rises with
// distance, is the frame's own where the picture magnifies (the bottom
// rows), reaches FarthestZoom at the top cut row, and a box gets the zoom
// of its nearest corner.
TEST(ZqmapDistance, LocalZoomFallsSteadilyWithDistance) {
    const double tilts[] = {CZQMapCamera::kMinTilt, 30, 45, 70, 90};
    const unsigned sizes[][2] = {{800, 480}, {480, 272}};
    for (const auto& size : sizes)
        for (double tilt : tilts) {
            SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " tilt " + std::to_string(tilt));
            CZQMapView view = PerspectiveView(size[0], size[1], tilt, 25);
            DistanceDetail d;
            d.Update(&view, true, 15);
            ASSERT_TRUE(d.Active());
            const double h = size[1];
            EXPECT_EQ(d.ZoomAtFlatRow(h - 1), 15);
            double last = 15;
            for (double y = h - 1; y > -60000; y -= 37) {
                const double z = d.ZoomAtFlatRow(y);
                EXPECT_LE(z, last) << "rises at flat row " << y;
                EXPECT_LE(z, 15);
                last = z;
            }
            if (tilt == 90) {
                EXPECT_EQ(last, 15) << "a flat view has one scale everywhere";
            }
            if (tilt < 40 && size[1] == 480) {
                // (A 480 x 272 picture at these tilts magnifies all its
                // ground below the cut row: the frame's zoom throughout.)
                EXPECT_LT(d.FarthestZoom(), 15);
            }
            // The farthest ground drawn (the top cut row, or just below the
            // horizon when that is lower) has the farthest zoom.
            const double row = std::max<double>(DistanceDetail::kTopCutRow, std::floor(view.Horizon3D()) + 2);
            CZQPointDouble flat;
            ASSERT_TRUE(view.View3DTo2D(CZQPointDouble(size[0] / 2, row), flat));
            EXPECT_NEAR(d.ZoomAtFlatRow(flat.y), d.FarthestZoom(), 1.0 / 16 + 1e-9);
            // A box: its nearest corner decides.
            const CZQPointDouble a = view.VpToGp(CZQPointDouble(100, -300)), b = view.VpToGp(CZQPointDouble(300, -900));
            const CZQRectDouble box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
            double nearest = -1e300;
            for (const CZQPointDouble& c : {CZQPointDouble(box.minX, box.minY), CZQPointDouble(box.maxX, box.minY),
                                            CZQPointDouble(box.minX, box.maxY), CZQPointDouble(box.maxX, box.maxY)})
                nearest = std::max(nearest, static_cast<double>(view.GpToVp(c).y));
            EXPECT_NEAR(d.ZoomOf(box), d.ZoomAtFlatRow(nearest), 1.0 / 16 + 1e-9);
        }
    // Top-down frames: the frame's zoom everywhere.
    CZQMapView flatView(800, 480);
    DistanceDetail off;
    off.Update(&flatView, false, 15);
    EXPECT_FALSE(off.Active());
    EXPECT_EQ(off.ZoomAtFlatRow(-1e6), 15);
    EXPECT_EQ(off.ZoomAtFlatRow(NAN), 15);
}

// The per-feature tests run in integers: a box's local zoom is the one
// ZoomAtFlatRow gives its nearest point's row, step for step, at every tilt
// and rotation (but within the row's own rounding of a step's edge).
TEST(ZqmapDistance, IntegerZoomOfAFeatureIsThatOfItsNearestRow) {
    for (double tilt : {CZQMapCamera::kMinTilt, 30.0, 60.0})
        for (double rotation : {0.0, 25.0, 200.0}) {
            SCOPED_TRACE("tilt " + std::to_string(tilt) + " rotation " + std::to_string(rotation));
            CZQMapView view = PerspectiveView(800, 480, tilt, rotation);
            DistanceDetail d;
            d.Update(&view, true, 15);
            ASSERT_TRUE(d.Active());
            int stepsSeen = 0;
            double last = 16;
            for (double y = 479.37; y > -20000; y -= 7.3) {
                const CZQPointDouble g = view.VpToGp(CZQPointDouble(400.21, y));
                const double expected = d.ZoomAtFlatRow(y);
                // (The frame's linear form of the flat row, which a feature's
                // row comes from, is good to about a pixel near the screen
                // and a few more thousands of pixels away: a row that near
                // a step may fall either side of it.)
                const double z = d.ZoomOf(CZQRectDouble(g.x, g.y, g.x, g.y));
                const double slack = 1 + (480 - y) / 2000;
                EXPECT_GE(z, d.ZoomAtFlatRow(y - slack)) << "flat row " << y;
                EXPECT_LE(z, d.ZoomAtFlatRow(y + slack)) << "flat row " << y;
                if (expected != last) ++stepsSeen;
                last = expected;
            }
            if (tilt < 40) {
                EXPECT_GT(stepsSeen, 8) << "the grid crosses many steps";
            }
        }
}

// The simplification keeps what the picture can show: of a wavy line far
// away only vertices about a picture pixel apart, the first and last always;
// of a line beyond the cut row only its ends; of the same line near the
// viewer, where the picture magnifies, every vertex.
TEST(ZqmapDistance, FarVerticesWithinAPicturePixelAreLeftOut) {
    CZQMapView view = PerspectiveView(800, 480, 30, 25);
    DistanceDetail d;
    d.Update(&view, true, 15);
    ASSERT_TRUE(d.Active());
    const auto line = [&](double y0, double step, int n) {
        std::vector<CZQPointDouble> path;
        for (int i = 0; i < n; ++i) path.push_back(view.VpToGp(CZQPointDouble(100 + i * step, y0 + (i % 2) * step)));
        return path;
    };
    const auto boxOf = [](const std::vector<CZQPointDouble>& path) {
        CZQRectDouble b(path[0].x, path[0].y, path[0].x, path[0].y);
        for (const CZQPointDouble& p : path)
            b = CZQRectDouble(std::min(b.minX, p.x), std::min(b.minY, p.y), std::max(b.maxX, p.x),
                              std::max(b.maxY, p.y));
        return b;
    };
    // The flat row just below the cut row, where a flat pixel is a fraction
    // of a picture pixel.
    CZQPointDouble flat;
    ASSERT_TRUE(view.View3DTo2D(CZQPointDouble(400, DistanceDetail::kTopCutRow + 12), flat));
    ASSERT_LT(d.Magnification(flat.y), 0.5);
    std::vector<CZQPointDouble> scratch;
    const auto far = line(flat.y, 0.2, 200);
    const auto& thinned = d.Simplify(far, boxOf(far), scratch);
    EXPECT_LT(thinned.size(), far.size() / 2);
    EXPECT_GE(thinned.size(), 3u);
    EXPECT_EQ(thinned.front().x, far.front().x);
    EXPECT_EQ(thinned.back().x, far.back().x);
    // Beyond the cut row (and its margin): the ends only.
    const auto beyond = line(flat.y - 4000, 3, 50);
    const auto& ends = d.Simplify(beyond, boxOf(beyond), scratch);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends.back().y, beyond.back().y);
    // Near the lower edge: kept whole, the very path handed back.
    const auto near = line(470, 0.2, 200);
    EXPECT_EQ(&d.Simplify(near, boxOf(near), scratch), &near);
}

// The footprint keeps what the picture shows below the top cut row and
// drops what lies behind the viewer, beyond the sides, or only between the
// horizon and the cut row.
TEST(ZqmapDistance, FootprintCullsWhatThePictureCannotShow) {
    CZQMapView view = PerspectiveView(800, 480, 30, 40);
    DistanceDetail d;
    d.Update(&view, true, 15);
    auto boxAround = [&](double x, double y) {
        CZQPointDouble flat;
        EXPECT_TRUE(view.View3DTo2D(CZQPointDouble(x, y), flat));
        const CZQPointDouble g = view.VpToGp(flat);
        const double e = 1e-6;
        return CZQRectDouble(g.x - e, g.y - e, g.x + e, g.y + e);
    };
    EXPECT_TRUE(d.InFootprint(boxAround(400, 300)));
    EXPECT_TRUE(d.InFootprint(boxAround(5, 100)));
    EXPECT_FALSE(d.InFootprint(boxAround(400, 30))) << "between the horizon and the cut row";
    EXPECT_FALSE(d.InFootprint(boxAround(-900, 300))) << "far off the left side";
    EXPECT_FALSE(d.InFootprint(boxAround(400, 1400))) << "behind the viewer";
    // A box holding the whole footprint is in.
    EXPECT_TRUE(d.InFootprint(CZQRectDouble(-180, -85, 180, 85)));
}

// Two service roads (style minzoom 13, Web Mercator 14) in one tile, one
// across the bottom of a perspective frame at zoom 14.3 and one across it
// just below the top cut row, where the ground is seen at about zoom 13.4:
// the near one is drawn, the far one is not; with the rules off both are.
TEST(ZqmapDistance, AMinorRoadDropsOutInTheDistance) {
    const zqmap::TileId id{14, 13080, 7700};
    ViewSettings v;
    v.center = CZQPointDouble(WebMercator::TileXToLon(id.x + 0.5, id.z), WebMercator::TileYToLat(id.y + 0.9, id.z));
    v.scale = WebMercator::ScaleForZoom(14.3);
    v.perspective = true;
    CZQMapObject probe(800, 480);
    v.Apply(probe);
    probe.Draw(0, 0, 0xFFFFFF);
    CZQMapView& view = *probe.MapView();
    // Tile coordinates of the picture points (x, y).
    auto tilePoint = [&](double x, double y, std::vector<int32_t>& xy) {
        CZQPointDouble flat;
        ASSERT_TRUE(view.View3DTo2D(CZQPointDouble(x, y), flat));
        const CZQPointDouble g = view.VpToGp(flat);
        xy.push_back(static_cast<int32_t>(std::lround((WebMercator::LonToTileX(g.x, id.z) - id.x) * 4096)));
        xy.push_back(static_cast<int32_t>(std::lround((WebMercator::LatToTileY(g.y, id.z) - id.y) * 4096)));
    };
    const int nearRow = 440, farRow = 100;
    std::vector<int32_t> nearXY, farXY;
    tilePoint(250, nearRow, nearXY);
    tilePoint(550, nearRow, nearXY);
    tilePoint(250, farRow, farXY);
    tilePoint(550, farRow, farXY);
    using zqmaptest::MvtTestTile;
    MvtTestTile::Layer l;
    l.name = "road";
    l.keys = {"class"};
    l.values = {"service"};
    for (const auto* xy : {&nearXY, &farXY}) {
        MvtTestTile::Feature f;
        f.tags = {0, 0};
        f.geometry = MvtTestTile::LineGeometry(*xy);
        l.features.push_back(f);
    }
    zqmap::DecodedTile tile;
    std::string error;
    ASSERT_TRUE(zqmap::MvtDecoder::Decode(MvtTestTile::Encode({l}), id, tile, error)) << error;
    TileSet tiles;
    tiles.Add(tile);
    MapScene scene(tiles, zqmaptest::SampleTiles::DayStyle());

    // Drawing calls of one frame reaching the picture rows around `row`.
    auto callsNear = [&](bool rules, int row) {
        scene.DetailByDistance(rules);
        CZQMapObject map(800, 480);
        scene.Install(map);
        v.Apply(map);
        map.Draw(0, 0, scene.Background(map));
        zqtest::RecordingGraphics surface(800, 480, false);
        CZQMapRender* render = map.MapRender();
        render->Graphics(&surface);
        map.MapView()->UpdateMatrix(0, 0);
        render->SetCutType(0, 0);
        for (zqmap::MapLayerElement* e : scene.Elements()) e->Render(render, nullptr);
        scene.Remove(map);
        size_t n = 0;
        for (const zqtest::Call& c : surface.calls) {
            if (c.kind != zqtest::Call::Line && c.kind != zqtest::Call::Trapezium && c.kind != zqtest::Call::Tapered)
                continue;
            for (const tagPOINT& p : c.points)
                if (std::abs(p.y - row) < 12) {
                    ++n;
                    break;
                }
        }
        return n;
    };
    EXPECT_GT(callsNear(true, nearRow), 0u);
    EXPECT_EQ(callsNear(true, farRow), 0u);
    EXPECT_GT(callsNear(false, farRow), 0u) << "without the rules the far road is drawn";
    EXPECT_GT(callsNear(false, nearRow), 0u);
}

// The sky above the top cut row shades from the style's sky colour to its
// horizon colour, the ground below blends into the haze; top-down frames
// have no sky. A style without "sky" gets the day or night defaults by its
// background.
TEST(ZqmapDistance, SkyAndHazeFollowTheStyle) {
    const TileSet* tiles = nullptr;
    {
        std::string dir;
        if (!zqmaptest::SampleTiles::Require(dir)) return;
        static TileSet* sample = [&] {
            TileSet* t = new TileSet;
            t->Load(*zqmap::TileSource::Open(dir));
            return t;
        }();
        tiles = sample;
    }
    // The rows the camera lifts the perspective picture by: the top cut row
    // comes down with it.
    int lift = 0;
    auto frame = [&](const zqstyle::StyleDocument& style, bool perspective) {
        MapScene scene(*tiles, style);
        CZQMapObject map(800, 480);
        scene.Install(map);
        ViewSettings v;
        v.center = CZQPointDouble(100.4935, 13.749);
        v.scale = WebMercator::ScaleForZoom(16);
        v.perspective = perspective;
        v.Apply(map);
        map.Draw(0, 0, scene.Background(map));
        lift = map.MapRender()->Offset().y;
        CGraphics picture = *map.GetGraphics();
        scene.Remove(map);
        return picture;
    };
    const CGraphics day = frame(zqmaptest::SampleTiles::DayStyle(), true);
    EXPECT_GT(lift, 0);
    EXPECT_TRUE(Near(day.GetPixel(400, 0), 0xA8CDEB, 2));
    EXPECT_TRUE(Near(day.GetPixel(10, 79 + lift), 0xDCE7EF, 2));
    // Just below the cut row the ground is mostly haze, lower not at all.
    const unsigned long haze = day.GetPixel(400, 82 + lift);
    EXPECT_TRUE(Near(haze, 0xDCE7EF, 40)) << std::hex << haze;
    const CGraphics flat = frame(zqmaptest::SampleTiles::DayStyle(), false);
    EXPECT_FALSE(Near(flat.GetPixel(400, 0), 0xA8CDEB, 2));

    const std::string own =
        R"({"version": 8, "sky": {"sky-color": "#FF0000", "horizon-color": "#0000FF", "haze-height": 0},
            "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#F2EFE9"}}]})";
    const zqstyle::StyleDocument red = zqstyle::StyleDocument::Parse(own, "red.json", ".", MapScene::StyleOptions());
    const CGraphics redSky = frame(red, true);
    EXPECT_TRUE(Near(redSky.GetPixel(400, 0), 0xFF0000, 2));
    EXPECT_TRUE(Near(redSky.GetPixel(400, 79 + lift), 0x0000FF, 6));
    EXPECT_TRUE(Near(redSky.GetPixel(400, 82 + lift), 0xF2EFE9, 2)) << "no haze";

    const std::string dark =
        R"({"version": 8, "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#101418"}}]})";
    const zqstyle::StyleDocument night =
        zqstyle::StyleDocument::Parse(dark, "dark.json", ".", MapScene::StyleOptions());
    EXPECT_TRUE(Near(frame(night, true).GetPixel(400, 0), 0x0B1119, 2));
}

// Road names whose size is a zoom function shrink with the ground under
// them: in a low-tilt perspective frame of the sample the farthest names
// are drawn smaller than the nearest, and every one at the size its local
// zoom gives (here 6 px at style zoom 13 up to 14 px at 15, linear).
TEST(ZqmapDistance, FarRoadNamesAreDrawnSmaller) {
    std::string dir;
    if (!zqmaptest::SampleTiles::Require(dir)) return;
    TileSet tiles;
    tiles.Load(*zqmap::TileSource::Open(dir));
    const std::string text = R"({"version": 8, "layers": [
        {"id": "bg", "type": "background", "paint": {"background-color": "#F2EFE9"}},
        {"id": "names", "type": "symbol", "source-layer": "road_label",
         "layout": {"symbol-placement": "line", "text-field": "{name_en}",
                    "text-size": ["interpolate", ["linear"], ["zoom"], 13, 6, 15, 14]}}]})";
    const zqstyle::StyleDocument style =
        zqstyle::StyleDocument::Parse(text, "names.json", ".", MapScene::StyleOptions());
    MapScene scene(tiles, style);
    CZQMapObject map(800, 480);
    scene.Install(map);
    ViewSettings v;
    v.center = CZQPointDouble(100.4935, 13.749);
    v.scale = WebMercator::ScaleForZoom(16);
    v.perspective = true;
    v.tilt = 20;
    v.Apply(map);
    map.Draw(0, 0, scene.Background(map));
    zqtest::RecordingGraphics surface(800, 480, true);
    CZQMapRender* render = map.MapRender();
    render->Graphics(&surface);
    map.MapView()->UpdateMatrix(0, 0);
    render->SetCutType(0, 0);
    for (zqmap::MapLayerElement* e : scene.Elements()) e->Render(render, nullptr);
    int nearSize = 0, farSize = 1000, nearY = -1, farY = 100000;
    for (const zqtest::Call& c : surface.calls) {
        if (c.kind != zqtest::Call::TextAlongLine || c.points.empty()) continue;
        const int y = c.points.front().y, size = c.fontAtCall.PixelSize();
        EXPECT_GE(size, 6);
        EXPECT_LE(size, 14);
        if (y > nearY) nearY = y, nearSize = size;
        if (y < farY) farY = y, farSize = size;
    }
    scene.Remove(map);
    ASSERT_GE(nearY, 0) << "no road names drawn";
    EXPECT_LT(farY, nearY - 50);
    EXPECT_LT(farSize, nearSize) << "far names at row " << farY << ", near ones at row " << nearY;
}
