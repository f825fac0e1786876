// zqmap's styles: the day style against the former built-in look, the night
// and OSM QA styles, the two third-party reference styles, and switching
// styles between frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MapLayerElement.h"
#include "RecordingGraphics.h"
#include "SampleTiles.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "cli/Commands.h"
#include "cli/ViewSettings.h"

using namespace ZQ_Common;
using zqmap::MapScene;
using zqmap::TileSet;
using zqstyle::StyleDocument;

namespace {

const TileSet* Load(const std::string& name) {
    // Each set is decoded once for the whole file and freed at exit.
    static std::map<std::string, std::unique_ptr<TileSet>> sets;
    std::unique_ptr<TileSet>& t = sets[name];
    if (!t) {
        std::string bangkok;
        if (!zqmaptest::SampleTiles::Require(bangkok)) return nullptr;
        auto loaded = std::make_unique<TileSet>();
        loaded->Load(*zqmap::TileSource::Open(bangkok + "/../" + name));
        t = std::move(loaded);
    }
    return t.get();
}

std::string ThirdParty(const std::string& name) {
    return std::string(ZQ_SOURCE_DIR) + "/.cache/styles/" + name + "/style.json";
}

/// The drawing calls of one full top-down frame of `style` at a view, and
/// under "segments" the line segments they draw (DrawLine calls and the
/// segments of DrawPolyline calls), under "cap C join J" the polylines
/// stroked with those ends and corners.
std::map<std::string, size_t> CallsOf(const TileSet& tiles, const StyleDocument& style, CZQPointDouble center,
                                      double zoom, std::vector<std::string>* warnings = nullptr) {
    MapScene scene(tiles, style, "en");
    CZQMapObject map(800, 480);
    scene.Install(map);
    CZQMapView view(800, 480);
    view.SetCenter(center);
    view.ScaleX(zqmap::WebMercator::ScaleForZoom(zoom));
    view.ScaleY(zqmap::WebMercator::LatitudeScale(view.ScaleX(), center.y));
    view.UpdateMatrix(0, 0);
    zqtest::RecordingGraphics surface(800, 480, true);
    CZQMapRender2D renderer(800, 480, &view);
    CZQMapRender* render = &renderer;
    render->Graphics(&surface);
    render->SetCutType(0, 0);
    for (zqmap::MapLayerElement* e : scene.Elements()) e->Render(render, nullptr);
    std::map<std::string, size_t> calls;
    for (const zqtest::Call& c : surface.calls) {
        ++calls[c.op == "DrawImage" && !c.image ? "DrawImage(plain)" : c.op];
        if (c.op == "DrawLine") ++calls["segments"];
        if (c.op == "DrawPolyline" || c.op == "DrawHollowPolyline") {
            calls["segments"] += c.points.size() - 1;
            ++calls["cap " + std::to_string(c.cap) + " join " + std::to_string(c.join)];
            if (c.op == "DrawHollowPolyline") ++calls["gap " + std::to_string(c.gap)];
            ++calls["width " + std::to_string(c.width)];
        }
        // Letter-spaced text, counted apart with its spacing in tenths of an em.
        if (c.font && c.fontAtCall.LetterSpacing() != 0)
            ++calls[c.op + " spaced " +
                    std::to_string(std::lround(10 * c.fontAtCall.LetterSpacing() / c.fontAtCall.PixelSize()))];
    }
    if (warnings) *warnings = scene.Warnings();
    scene.Remove(map);
    return calls;
}

int RunZqmap(const std::vector<std::string>& args, std::string& err) {
    std::ostringstream out, e;
    const int status = zqmap::Commands::Run(args, out, e);
    err = e.str();
    return status;
}

int Largest(unsigned long a, unsigned long b) {
    int d = 0;
    for (int c = 0; c < 3; ++c)
        d = std::max(d, std::abs(static_cast<int>((a >> (8 * c)) & 0xFF) - static_cast<int>((b >> (8 * c)) & 0xFF)));
    return d;
}

}  // namespace

// styles/day.json replaced the look that was compiled into zqmap. The
// picture of the former built-in style (zqmap render of the default view
// at commit 4528202, kept in data/) and today's default picture may differ
// by no more than pan --check allows (16 of 255 per channel) except at a few
// pixels: roads of one drawing rank that the former style drew in tile
// order are now one style layer per class (street then street_limited,
// service then driveway then pedestrian), so where two such roads cross the
// other one lies on top; the rail gaps are a white line under the dashes
// rather than DrawDashedline's gap colour; and labels along paths are now
// drawn only where they fit whole, and since they stand at the anchors
// symbol-spacing lays from the start of each street (its ways joined), not
// at the middle of each way, a few more names moved (changes of the label
// code, not of the style): up to 2 % of the pixels differ.
TEST(ZqmapStyles, DayStyleMatchesTheFormerBuiltInPicture) {
    std::string dir;
    if (!zqmaptest::SampleTiles::Require(dir)) return;
    const std::string png = std::string(ZQ_TEST_OUTPUT_DIR) + "/zqmap-day-style.png";
    std::string err;
    ASSERT_EQ(RunZqmap({"render", "--tiles", dir, "--out", png}, err), 0) << err;
    EXPECT_EQ(err, "");
    CPixelBuffer now, before;
    ASSERT_TRUE(now.LoadPng(png));
    ASSERT_TRUE(before.LoadPng(std::string(ZQMAP_TEST_SOURCE_DIR) + "/data/builtin-style-bangkok.png"));
    ASSERT_EQ(now.Width(), before.Width());
    ASSERT_EQ(now.Height(), before.Height());
    size_t differing = 0;
    // For a person to look at: the differing pixels in red over the picture.
    CGraphics marked;
    marked.Initialize(now.Width(), now.Height(), 0xFFFFFF);
    for (int y = 0; y < now.Height(); ++y)
        for (int x = 0; x < now.Width(); ++x) {
            const bool differs = Largest(now.GetPixel(x, y), before.GetPixel(x, y)) > 16;
            if (differs) ++differing;
            reinterpret_cast<uint32_t*>(marked.Data() + y * marked.Stride())[x] =
                0xFF000000u | (differs ? 0xFF0000u : static_cast<uint32_t>(now.GetPixel(x, y) & 0xFFFFFF));
        }
    marked.MarkDirty();
    marked.SavePng(std::string(ZQ_TEST_OUTPUT_DIR) + "/zqmap-day-style-differences.png");
    const size_t pixels = static_cast<size_t>(now.Width()) * now.Height();
    EXPECT_LE(differing * 50, pixels) << differing << " of " << pixels << " pixels differ by more than 16";
}

TEST(ZqmapStyles, ReferenceStylesLoadWithTheirKnownWarningsAndDrawIconsAndLabels) {
    const TileSet* tiles = Load("bangkok");
    if (!tiles) return;
    struct Case {
        const char* name;
        std::vector<std::string> warnings;
        // Calls whose font has the style's letter spacing (0.1 em).
        std::string spaced;
    } cases[] = {
        // Every property these styles use is read, text-letter-spacing too.
        {"bright-v9", {}, "TextOut spaced 1"},
        {"basic-v9", {}, "DrawTextAlongLine spaced 1"},
    };
    for (const Case& c : cases) {
        StyleDocument style;
        try {
            style = StyleDocument::Load(ThirdParty(c.name));
        } catch (const zqstyle::StyleError& e) {
            FAIL() << e.what() << " (scripts/fetch-styles.sh fetches it)";
        }
        EXPECT_EQ(style.Warnings(), c.warnings) << c.name;
        std::vector<std::string> sceneWarnings;
        const std::map<std::string, size_t> calls =
            CallsOf(*tiles, style, CZQPointDouble(100.4935, 13.749), 15, &sceneWarnings);
        // Every icon the style names is in its sprite.
        EXPECT_TRUE(sceneWarnings.empty()) << c.name << ": " << sceneWarnings.front();
        // Areas in view (those outside it are passed over before the renderer).
        EXPECT_GT(calls.count("Polygon") ? calls.at("Polygon") : 0, 15u) << c.name;
        EXPECT_GT(calls.count("segments") ? calls.at("segments") : 0, 500u) << c.name;
        EXPECT_GE(calls.count("TextOut") ? calls.at("TextOut") : 0, 5u) << c.name;
        EXPECT_GE(calls.count("DrawTextAlongLine") ? calls.at("DrawTextAlongLine") : 0, 2u) << c.name;
        EXPECT_GE(calls.count("DrawImage") ? calls.at("DrawImage") : 0, 1u) << c.name << ": icons from the sprite";
        EXPECT_GE(calls.count(c.spaced) ? calls.at(c.spaced) : 0, 1u) << c.name << ": " << c.spaced;
    }
}

TEST(ZqmapStyles, NightIsDarkWithLightLabelsAndAHostSwitchesBetweenFrames) {
    const TileSet* tiles = Load("bangkok");
    if (!tiles) return;
    const StyleDocument night = StyleDocument::Load(zqmaptest::SampleTiles::StylePath("night"));
    EXPECT_TRUE(night.Warnings().empty());
    CZQMapObject map(480, 272);
    zqmap::ViewSettings v;
    v.center = CZQPointDouble(100.4935, 13.749);
    v.scale = zqmap::WebMercator::ScaleForZoom(15);
    auto meanLight = [&](const CGraphics& g) {
        double sum = 0;
        for (int y = 0; y < 272; y += 4)
            for (int x = 0; x < 480; x += 4) {
                const unsigned long p = g.GetPixel(x, y);
                sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            }
        return sum / (3.0 * 120 * 68);
    };
    MapScene day(*tiles, zqmaptest::SampleTiles::DayStyle());
    day.Install(map);
    v.Apply(map);
    map.Draw(0, 0, day.Background(map));
    EXPECT_GT(meanLight(*map.GetGraphics()), 200);
    day.Remove(map);
    // The next frame after the switch is a full redraw in the night look.
    MapScene dark(*tiles, night);
    dark.Install(map);
    map.Draw(0, 0, dark.Background(map));
    EXPECT_LT(meanLight(*map.GetGraphics()), 70);
    const std::map<std::string, size_t> calls = CallsOf(*tiles, night, v.center, 15);
    EXPECT_GE(calls.at("TextOut"), 5u);
    dark.Remove(map);
}

TEST(ZqmapStyles, OsmQaStyleDrawsTheRawTagSchemaOfMontevideoAndAstana) {
    const StyleDocument osm = StyleDocument::Load(zqmaptest::SampleTiles::StylePath("osm-qa"));
    EXPECT_TRUE(osm.Warnings().empty());
    struct Case {
        const char* set;
        CZQPointDouble center;
    } cases[] = {{"osm-qa-montevideo", CZQPointDouble(-56.1645, -34.9011)},
                 {"osm-qa-astana", CZQPointDouble(71.4306, 51.1283)}};
    for (const Case& c : cases) {
        const TileSet* tiles = Load(c.set);
        if (!tiles) return;
        const std::map<std::string, size_t> calls = CallsOf(*tiles, osm, c.center, 15);
        EXPECT_GT(calls.count("segments") ? calls.at("segments") : 0, 300u) << c.set << ": roads from highway";
        EXPECT_GT(calls.count("Polygon") ? calls.at("Polygon") : 0, 10u) << c.set;
        EXPECT_GE(calls.count("DrawTextAlongLine") ? calls.at("DrawTextAlongLine") : 0, 5u)
            << c.set << ": street names";
    }
}

// Montevideo's QA tiles decode to tens of MiB each, together more than the
// default cache: the frame's own tiles are drawn anyway, and one warning
// names them and the budget.
TEST(ZqmapStyles, MontevideoDrawsWithTheDefaultCacheAndOneWarningAboutTheBudget) {
    std::string bangkok;
    if (!zqmaptest::SampleTiles::Require(bangkok)) return;
    const std::string tiles = bangkok + "/../osm-qa-montevideo";
    const std::string png = std::string(ZQ_TEST_OUTPUT_DIR) + "/zqmap-montevideo-default-cache.png";
    std::string err;
    ASSERT_EQ(RunZqmap({"render", "--style", "osm-qa", "--tiles", tiles, "--center", "-56.1645,-34.9011", "--size",
                        "320x200", "--out", png},
                       err),
              0)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.find("zqmap: warning: " + tiles + "/12-"), 0u) << err;
    EXPECT_NE(err.find("more than the tile cache's budget of 64.0 MiB"), std::string::npos) << err;
    EXPECT_NE(err.find("--cache-mb"), std::string::npos) << err;
    CPixelBuffer picture;
    ASSERT_TRUE(picture.LoadPng(png));
    // An empty map is one colour above the attribution line.
    std::set<uint32_t> colours;
    for (int y = 0; y < picture.Height() - 20; ++y)
        for (int x = 0; x < picture.Width(); ++x) colours.insert(picture.Data()[y * picture.Width() + x]);
    EXPECT_GT(colours.size(), 50u) << "streets, blocks and names are drawn";
}

// The terrain set (hillshade polygons, contour rings) in the day style: the
// shading and the contours draw.
// A line layer's line-cap and line-join reach the stroke, the format's butt
// and miter when the layer sets none, and a casing strokes like its line
// (as one hollow stroke).
// line-blur reaches the strokes: each line is drawn as strokes 2 pixels
// narrower each, as many as the blur's pixels and the line's width allow.
TEST(ZqmapStyles, LineBlurDrawsEachLineAsNarrowingStrokes) {
    const TileSet* tiles = Load("bangkok");
    if (!tiles) return;
    const StyleDocument style = StyleDocument::Parse(R"({"version": 8, "layers": [{"id": "roads", "type": "line",
        "source-layer": "road", "paint": {"line-width": 6, "line-blur": 2}}]})",
                                                     "blur.json", ".", MapScene::StyleOptions());
    const std::map<std::string, size_t> calls = CallsOf(*tiles, style, CZQPointDouble(100.4935, 13.749), 15);
    const size_t lines = calls.count("width 6") ? calls.at("width 6") : 0;
    EXPECT_GT(lines, 50u);
    EXPECT_EQ(calls.count("width 4") ? calls.at("width 4") : 0, lines);
    EXPECT_EQ(calls.count("width 2") ? calls.at("width 2") : 0, lines);
    EXPECT_EQ(calls.at("DrawPolyline"), 3 * lines);
}

TEST(ZqmapStyles, LineCapAndJoinReachTheStroke) {
    const TileSet* tiles = Load("bangkok");
    if (!tiles) return;
    const struct {
        const char* layout;
        CGraphics::LineCap cap;
        CGraphics::LineJoin join;
    } cases[] = {
        {"{}", CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_MITER},
        {R"({"line-cap": "round", "line-join": "round"})", CGraphics::LINE_CAP_ROUND, CGraphics::LINE_JOIN_ROUND},
        {R"({"line-cap": "square", "line-join": "bevel"})", CGraphics::LINE_CAP_SQUARE, CGraphics::LINE_JOIN_BEVEL},
    };
    for (const auto& c : cases) {
        for (const char* gap : {"", R"(, "line-gap-width": 4)"}) {
            const std::string text = std::string(R"({"version": 8, "layers": [{"id": "roads", "type": "line",
                "source-layer": "road", "layout": )") +
                                     c.layout + R"(, "paint": {"line-width": 3)" + gap + "}}]}";
            const StyleDocument style = StyleDocument::Parse(text, "caps.json", ".", MapScene::StyleOptions());
            const std::map<std::string, size_t> calls = CallsOf(*tiles, style, CZQPointDouble(100.4935, 13.749), 15);
            const std::string key = "cap " + std::to_string(c.cap) + " join " + std::to_string(c.join);
            EXPECT_GT(calls.count(key) ? calls.at(key) : 0, 50u) << c.layout << gap;
            // A casing is two lines either side of its gap: one hollow stroke.
            const char* op = *gap ? "DrawHollowPolyline" : "DrawPolyline";
            EXPECT_EQ(calls.count(key) ? calls.at(key) : 0, calls.count(op) ? calls.at(op) : 0)
                << c.layout << gap << ": every stroke has the layer's ends and corners";
            // 3 + 4 + 3 pixels across, the gap 4 of them.
            if (*gap) {
                EXPECT_EQ(calls.count("gap 4") ? calls.at("gap 4") : 0, calls.at(op)) << c.layout;
            }
            EXPECT_EQ(calls.count("DrawLine"), 0u) << c.layout << gap;
        }
    }
}

TEST(ZqmapStyles, DayStyleDrawsTheTerrainOfNepal) {
    const TileSet* tiles = Load("nepal");
    if (!tiles) return;
    const std::map<std::string, size_t> calls =
        CallsOf(*tiles, zqmaptest::SampleTiles::DayStyle(), CZQPointDouble(85.52, 28.2), 13);
    EXPECT_GT(calls.count("Polygon") ? calls.at("Polygon") : 0, 500u) << "hillshade";
    EXPECT_GT(calls.count("segments") ? calls.at("segments") : 0, 5000u) << "contours";
}

TEST(ZqmapStyles, StyleCommandCountsFeaturesAndNamesWhatTheTilesLack) {
    std::string dir;
    if (!zqmaptest::SampleTiles::Require(dir)) return;
    std::ostringstream out, err;
    ASSERT_EQ(zqmap::Commands::Run({"style", "--style", ThirdParty("bright-v9"), "--tiles", dir + "/../osm-qa-astana"},
                                   out, err),
              0)
        << err.str();
    const std::string text = out.str();
    // The raw-tag tiles hold none of the streets layers the style reads.
    EXPECT_NE(text.find("source layers the tiles lack: landuse_overlay landuse waterway water aeroway building road"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("warnings: 0"), std::string::npos) << text;
    std::ostringstream out2, err2;
    ASSERT_EQ(zqmap::Commands::Run({"style", "--tiles", dir, "--zoom", "15"}, out2, err2), 0) << err2.str();
    EXPECT_NE(out2.str().find("  road-street "), std::string::npos) << out2.str();
    EXPECT_NE(out2.str().find("source layers the tiles lack: building\n"), std::string::npos) << out2.str();
    EXPECT_NE(out2.str().find("warnings: 0"), std::string::npos) << out2.str();
}
