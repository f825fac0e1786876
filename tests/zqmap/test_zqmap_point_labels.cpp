// Point labels (places, POIs, stations) are drawn whole or not at all: never
// cut by the screen's edge, top-down or in perspective, nor by the sky
// above the perspective renderer's top cut row; in perspective they shrink
// with distance as names along roads do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapLayerElement.h"
#include "RecordingGraphics.h"
#include "SampleTiles.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "cli/ViewSettings.h"

using namespace ZQ_Common;
using zqmap::MapScene;
using zqmap::TileSet;
using zqmap::ViewSettings;
using zqmap::WebMercator;

namespace {

const TileSet* Sample() {
    static TileSet* tiles = nullptr;
    if (!tiles) {
        std::string dir;
        if (!zqmaptest::SampleTiles::Require(dir)) return nullptr;
        tiles = new TileSet;
        tiles->Load(*zqmap::TileSource::Open(dir));
    }
    return tiles;
}

/// The point labels of one full frame of `v` as the surface received them
/// (TextOut calls: the rectangle, the font), and the rows the camera lifted
/// the picture by.
std::vector<zqtest::Call> TextsOf(MapScene& scene, const ViewSettings& v, int w, int h, int& lift) {
    CZQMapObject map(static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.Install(map);
    v.Apply(map);
    map.Draw(0, 0, scene.Background(map));  // places the labels
    zqtest::RecordingGraphics surface(w, h, true);
    CZQMapRender* render = map.MapRender();
    lift = render->Offset().y;
    render->Graphics(&surface);
    map.MapView()->UpdateMatrix(0, 0);
    render->SetCutType(0, 0);
    for (zqmap::MapLayerElement* e : scene.Elements()) e->Render(render, nullptr);
    scene.Remove(map);
    std::vector<zqtest::Call> texts;
    for (const zqtest::Call& c : surface.calls)
        if (c.kind == zqtest::Call::Text) texts.push_back(c);
    return texts;
}

ViewSettings View(double lon, double lat, double zoom, bool perspective, double rotation = 0) {
    ViewSettings v;
    v.center = CZQPointDouble(lon, lat);
    v.scale = WebMercator::ScaleForZoom(zoom);
    v.perspective = perspective;
    v.rotation = rotation;
    return v;
}

/// Every point label of the frame, with its halo, lies inside the columns
/// 0…w−1 and the rows top…h−1 (top counted from the lifted picture's top).
/// Returns how many it saw.
size_t ExpectWhole(MapScene& scene, const ViewSettings& v, int w, int h, int top, const std::string& what) {
    int lift = 0;
    const std::vector<zqtest::Call> texts = TextsOf(scene, v, w, h, lift);
    for (const zqtest::Call& c : texts) {
        SCOPED_TRACE(what + ": " + zqtest::Utf8(c.wideText));
        const int halo = c.fontAtCall.HaloWidth();
        EXPECT_GE(c.dest.left - halo, 0);
        EXPECT_LE(c.dest.right + halo, w - 1);
        EXPECT_GE(c.dest.top - halo, top + lift);
        EXPECT_LE(c.dest.bottom + halo, h - 1);
    }
    return texts.size();
}

}  // namespace

// The README's view at both sizes ("Bangkok" was cut by the top edge at
// 480 x 272, a lone "W" stood at the right edge), and the view moved in
// steps so that names cross every edge, north-up and rotated.
TEST(ZqmapPointLabels, TopDownLabelsAreNeverCutByTheScreenEdge) {
    const TileSet* tiles = Sample();
    if (!tiles) return;
    MapScene scene(*tiles, zqmaptest::SampleTiles::DayStyle(), "en");
    size_t seen = ExpectWhole(scene, View(100.4935, 13.749, 15, false), 480, 272, 0, "README view, small");
    seen += ExpectWhole(scene, View(100.4935, 13.749, 15, false), 800, 480, 0, "README view");
    for (int k = 0; k < 8; ++k)
        seen += ExpectWhole(scene, View(100.4900 + 0.0011 * k, 13.7440 + 0.0009 * k, 15.5, false, 25.0 * (k % 3)), 480,
                            272, 0, "step " + std::to_string(k));
    EXPECT_GE(seen, 10u) << "too few labels to show anything";
}

// A drive's worth of perspective frames: every point label lies below the
// top cut row (where the sky begins) and inside the screen.
TEST(ZqmapPointLabels, PerspectiveLabelsAreWholeBelowTheTopCutRow) {
    const TileSet* tiles = Sample();
    if (!tiles) return;
    MapScene scene(*tiles, zqmaptest::SampleTiles::DayStyle(), "en");
    size_t seen = ExpectWhole(scene, View(100.4935, 13.749, 15, true), 480, 272, 80, "small perspective");
    for (int k = 0; k < 8; ++k)
        seen += ExpectWhole(scene, View(100.4935, 13.7440 + 0.0009 * k, 15.5, true, 20.0 * k), 800, 480, 80,
                            "step " + std::to_string(k));
    EXPECT_GE(seen, 5u) << "too few labels to show anything";
}

// With a text size that is a zoom function, far point labels are drawn
// smaller than near ones, each no larger than the frame's own size.
TEST(ZqmapPointLabels, FarPointLabelsAreDrawnSmallerInPerspective) {
    const TileSet* tiles = Sample();
    if (!tiles) return;
    const std::string text = R"({"version": 8, "layers": [
        {"id": "bg", "type": "background", "paint": {"background-color": "#F2EFE9"}},
        {"id": "pois", "type": "symbol", "source-layer": "poi_label",
         "layout": {"text-field": "{name_en}", "text-allow-overlap": true,
                    "text-size": ["interpolate", ["linear"], ["zoom"], 13, 6, 16, 15]}}]})";
    const zqstyle::StyleDocument style =
        zqstyle::StyleDocument::Parse(text, "pois.json", ".", MapScene::StyleOptions());
    MapScene scene(*tiles, style, "en");
    ViewSettings v = View(100.4935, 13.749, 16, true);
    v.tilt = 20;
    int lift = 0;
    const std::vector<zqtest::Call> texts = TextsOf(scene, v, 800, 480, lift);
    int nearSize = 0, farSize = 1000, nearY = -1, farY = 100000;
    for (const zqtest::Call& c : texts) {
        const int y = c.dest.bottom, size = c.fontAtCall.PixelSize();
        EXPECT_GE(size, 6);
        EXPECT_LE(size, 15);
        if (y > nearY) nearY = y, nearSize = size;
        if (y < farY) farY = y, farSize = size;
    }
    ASSERT_GE(nearY, 0) << "no point labels drawn";
    EXPECT_LT(farY, nearY - 50);
    EXPECT_LT(farSize, nearSize) << "far labels at row " << farY << ", near ones at row " << nearY;
}
