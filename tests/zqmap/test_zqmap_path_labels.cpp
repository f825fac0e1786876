// Road names along their roads are drawn whole or not at all: never cut by
// the screen's edge (top-down and in perspective) nor by the perspective
// renderer's top cut row, and never with glyphs dropped off the end of a
// path too short for them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MapLayerElement.h"
#include "RecordingGraphics.h"
#include "SampleTiles.h"
#include "SymbolLayerElement.h"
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

/// One label as the surface received it: its text and font, and the
/// segments its path was handed over in (one call top-down, one call per
/// segment in perspective).
struct DrawnLabel {
    std::wstring text;
    CZQFont font;
    std::vector<tagPOINT> points;
    double length = 0;
};

/// Draws one full frame of `v` onto a recording surface (which also draws,
/// so along-line continuation values are the real ones) and returns its
/// labels along paths, consecutive calls of one text joined.
std::vector<DrawnLabel> LabelsOf(MapScene& scene, const ViewSettings& v, int w, int h) {
    CZQMapObject map(static_cast<unsigned>(w), static_cast<unsigned>(h));
    scene.Install(map);
    v.Apply(map);
    map.Draw(0, 0, scene.Background(map));  // places the labels
    zqtest::RecordingGraphics surface(w, h, true);
    CZQMapRender* render = map.MapRender();
    render->Graphics(&surface);
    map.MapView()->UpdateMatrix(0, 0);
    render->SetCutType(0, 0);
    for (zqmap::MapLayerElement* e : scene.Elements()) e->Render(render, nullptr);
    scene.Remove(map);
    std::vector<DrawnLabel> labels;
    bool joined = false;
    for (const zqtest::Call& c : surface.calls) {
        if (c.kind != zqtest::Call::TextAlongLine) {
            joined = false;
            continue;
        }
        if (!joined || labels.back().text != c.wideText) labels.push_back({c.wideText, c.fontAtCall, {}, 0});
        joined = true;
        DrawnLabel& l = labels.back();
        for (size_t i = 0; i < c.points.size(); ++i) {
            l.points.push_back(c.points[i]);
            if (i > 0)
                l.length += std::hypot(static_cast<double>(c.points[i].x) - c.points[i - 1].x,
                                       static_cast<double>(c.points[i].y) - c.points[i - 1].y);
        }
    }
    return labels;
}

ViewSettings View(double lon, double lat, double zoom, bool perspective, double rotation = 0) {
    ViewSettings v;
    v.center = CZQPointDouble(lon, lat);
    v.scale = WebMercator::ScaleForZoom(zoom);
    v.perspective = perspective;
    v.rotation = rotation;
    return v;
}

/// Every label of the frame lies with its path `inset` pixels inside the
/// columns 0…w−1 and the rows top…h−1, and its path is long enough for
/// the whole text after the leading pad. Returns how many labels it saw.
size_t ExpectWhole(MapScene& scene, const ViewSettings& v, int w, int h, int top, int inset, const char* what) {
    const std::vector<DrawnLabel> labels = LabelsOf(scene, v, w, h);
    for (const DrawnLabel& l : labels) {
        SCOPED_TRACE(std::string(what) + ": " + zqtest::Utf8(l.text));
        for (const tagPOINT& p : l.points) {
            EXPECT_GE(p.x, inset);
            EXPECT_LE(p.x, w - 1 - inset);
            EXPECT_GE(p.y, top + inset);
            EXPECT_LE(p.y, h - 1 - inset);
        }
        CZQFont font = l.font;
        const int advance = scene.TextAdvance(font, l.text);
        EXPECT_GE(l.length + 1.0, advance + zqmap::SymbolLayerElement::kPad) << "the path is shorter than the text";
    }
    return labels.size();
}

}  // namespace

// The README's views and views that put road names across the screen's
// edges: at zoom 16 around the Grand Palace the ferry's name ran off the
// top-left corner ("ao Phraya Express Boat").
TEST(ZqmapPathLabels, TopDownLabelsAreNeverCutByTheScreenEdge) {
    const TileSet* tiles = Sample();
    if (!tiles) return;
    MapScene scene(*tiles, zqmaptest::SampleTiles::DayStyle(), "en");
    struct Case {
        const char* what;
        ViewSettings view;
        int w, h;
    } cases[] = {
        {"river at zoom 16", View(100.4935, 13.749, 16, false), 800, 480},
        {"river at zoom 15", View(100.4935, 13.749, 15, false), 800, 480},
        {"shifted east, small screen", View(100.4990, 13.7510, 16, false), 480, 272},
        {"rotated 30", View(100.4935, 13.749, 16, false, 30), 800, 480},
        {"rotated 200, small screen", View(100.5010, 13.7460, 15.5, false, 200), 480, 272},
    };
    size_t seen = 0;
    for (const Case& c : cases) seen += ExpectWhole(scene, c.view, c.w, c.h, 0, 2, c.what);
    EXPECT_GE(seen, 4u) << "too few labels to show anything";
}

// A drive's worth of perspective frames moving north, so that names pass
// through the top cut row (row 80) and the screen's sides: every one drawn
// lies below the row, inside the columns, and whole. The default view
// showed "Chao Phraya Express Boa".
TEST(ZqmapPathLabels, PerspectiveLabelsAreWholeBelowTheTopCutRow) {
    const TileSet* tiles = Sample();
    if (!tiles) return;
    MapScene scene(*tiles, zqmaptest::SampleTiles::DayStyle(), "en");
    size_t seen = 0;
    seen += ExpectWhole(scene, View(100.4935, 13.749, 16, true), 800, 480, 80, 0, "default perspective");
    seen += ExpectWhole(scene, View(100.4935, 13.749, 16, true), 480, 272, 80, 0, "small perspective");
    for (int k = 0; k < 8; ++k) {
        const std::string what = "step " + std::to_string(k);
        seen +=
            ExpectWhole(scene, View(100.4950, 13.7440 + 0.0007 * k, 16, true, 15.0 * k), 800, 480, 80, 0, what.c_str());
    }
    EXPECT_GE(seen, 10u) << "too few labels to show anything";
}
