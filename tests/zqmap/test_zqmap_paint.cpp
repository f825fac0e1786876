// What the paint properties that move and texture a layer draw, on the
// committed fixture tiles: line-offset, the -translate properties and their
// anchors, circle strokes and blur, fill-pattern, background-pattern and line-pattern tiled from the
// sprite.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CasingGap.h"
#include "DashRuns.h"
#include "FixtureTiles.h"
#include "LineBlur.h"
#include "PathClip.h"
#include "PathOffset.h"
#include "SharpCorners.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "cli/ViewSettings.h"

using namespace ZQ_Common;
using zqmap::MapScene;
using zqmap::TileSet;
using zqmap::ViewSettings;
using zqmap::WebMercator;

namespace {

const unsigned long kPrimary = 0xE01010, kSecondary = 0xE0C000;
const unsigned long kDark = 0x102030, kLight = 0xC0C0C0;

/// The fixture's style with `extra` added to the paint of layer `layer` (or,
/// starting with '=', in place of it).
std::string Style(const std::string& layer, const std::string& extra) {
    auto paint = [&](const std::string& id, const std::string& own) {
        // An `extra` starting with '=' replaces the layer's paint.
        if (id == layer && !extra.empty() && extra[0] == '=') return extra.substr(1);
        return id == layer ? own + ", " + extra : own;
    };
    return R"({"version": 8, "sources": {"fixture": {"type": "vector"}}, "layers": [
      {"id": "background", "type": "background", "paint": {)" +
           paint("background", R"("background-color": "#F0F0F0")") + R"(}},
      {"id": "water", "type": "fill", "source": "fixture", "source-layer": "water", "paint": {)" +
           paint("water", R"("fill-color": "#2060C0")") + R"(}},
      {"id": "primary", "type": "line", "source": "fixture", "source-layer": "road",
       "filter": ["==", "class", "primary"], "paint": {)" +
           paint("primary", R"("line-color": "#E01010", "line-width": 8)") + R"(}},
      {"id": "secondary", "type": "line", "source": "fixture", "source-layer": "road",
       "filter": ["==", "class", "secondary"], "paint": {)" +
           paint("secondary", R"("line-color": "#E0C000", "line-width": 6)") + R"(}},
      {"id": "town", "type": "circle", "source": "fixture", "source-layer": "place_label", "paint": {)" +
           paint("town", R"("circle-color": "#2080F0", "circle-radius": 6)") + R"(}}]})";
}

/// A frame of the fixture at zoom 14.3, turned by `rotation` degrees, with a
/// 4 × 4 pattern "check" in the sprite: two dark columns, two light ones.
struct Frame {
    /// At `zoom` of 256-pixel tiles.
    Frame(const std::string& styleText, double rotation, double zoom = 14.3) {
        tiles.Load(*zqmap::TileSource::Open(zqmaptest::FixtureTiles::Folder()));
        style.reset(new zqstyle::StyleDocument(
            zqstyle::StyleDocument::Parse(styleText, "paint", "", MapScene::StyleOptions())));
        scene.reset(new MapScene(tiles, *style, "en"));
        CPixelBuffer check(4, 4, kLight);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x) check.Data()[y * 4 + x] = 0xFF000000u | kDark;
        scene->Sprites().AddIcon("check", check);
        scene->Install(map);
        ViewSettings v;
        v.center = CZQPointDouble(WebMercator::TileXToLon(zqmaptest::FixtureTiles::kX + 1, 14),
                                  WebMercator::TileYToLat(zqmaptest::FixtureTiles::kY + 1, 14));
        v.scale = WebMercator::ScaleForZoom(zoom);
        v.rotation = rotation;
        v.Apply(map);
        map.Draw(0, 0, scene->Background(map));
    }
    ~Frame() { scene->Remove(map); }
    /// The pixel `dx`, `dy` screen pixels from the fixture's point (x, y) (units of the zoom-14 block).
    unsigned long At(int x, int y, int dx = 0, int dy = 0) {
        const CZQPointDouble g(WebMercator::TileXToLon(zqmaptest::FixtureTiles::kX + x / 4096.0, 14),
                               WebMercator::TileYToLat(zqmaptest::FixtureTiles::kY + y / 4096.0, 14));
        const tagPOINT p = map.MapView()->GpToVp(g);
        return map.GetGraphics()->GetPixel(p.x + dx, p.y + dy) & 0xFFFFFF;
    }

    TileSet tiles;
    std::unique_ptr<zqstyle::StyleDocument> style;
    std::unique_ptr<MapScene> scene;
    CZQMapObject map{400, 400};
};

}  // namespace

TEST(ZqmapPaint, OffsetAndTranslateMoveLinesByTheirPixels) {
    // The primary road runs west to east through (3000, 6500), the secondary
    // north to south through (6000, 3000); each case names where the road's
    // colour now lies and where it no longer does (screen pixels from there).
    struct Case {
        const char* what;
        std::string layer, paint;
        double rotation;
        int x, y;
        unsigned long colour;
        int onX, onY, offX, offY;
    } const cases[] = {
        {"no offset", "primary", R"("line-offset": 0)", 0, 3000, 6500, kPrimary, 0, 0, 0, 10},
        {"offset right of travel (east: south)", "primary", R"("line-offset": 10)", 0, 3000, 6500, kPrimary, 0, 10, 0,
         0},
        {"negative offset to the left", "primary", R"("line-offset": -10)", 0, 3000, 6500, kPrimary, 0, -10, 0, 0},
        {"offset by zoom", "primary", R"("line-offset": {"stops": [[13, 0], [14, 40]]})", 0, 3000, 6500, kPrimary, 0,
         12, 0, 0},
        {"translate down", "primary", R"("line-translate": [0, 12])", 0, 3000, 6500, kPrimary, 0, 12, 0, 0},
        {"translate right", "secondary", R"("line-translate": [12, 0])", 0, 6000, 3000, kSecondary, 12, 0, 0, 0},
        // Turned a quarter, the primary road runs down the screen: the map's
        // south is a screen side, the viewport's down is along the road.
        {"map anchor turns with the map", "primary", R"("line-translate": [0, 12])", 90, 3000, 6500, kPrimary, -12, 0,
         0, 0},
        {"viewport anchor keeps the screen's axes", "secondary",
         R"("line-translate": [0, 12], "line-translate-anchor": "viewport")", 90, 6000, 3000, kSecondary, 0, 12, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f(Style(c.layer, c.paint), c.rotation);
        EXPECT_EQ(f.At(c.x, c.y, c.onX, c.onY), c.colour);
        EXPECT_NE(f.At(c.x, c.y, c.offX, c.offY), c.colour);
    }
}

TEST(ZqmapPaint, CirclesDrawTheirStrokeOutsideTheDiscAndMoveByTheirTranslation) {
    // The town's point at (5000, 5000); a disc of 6 pixels. Each case: the
    // colour at pixels right of the point (0 when only the background may be there).
    const unsigned long kDisc = 0x2080F0, kRing = 0x109020, kGround = 0xF0F0F0;
    struct Case {
        const char* what;
        std::string paint;
        std::vector<std::pair<int, unsigned long>> along;  // pixels right of the point, colour there
    } const cases[] = {
        {"disc alone", R"("circle-stroke-width": 0)", {{0, kDisc}, {4, kDisc}, {8, kGround}}},
        {"stroke outside the radius",
         R"("circle-stroke-width": 4, "circle-stroke-color": "#109020")",
         {{0, kDisc}, {4, kDisc}, {8, kRing}, {12, kGround}}},
        {"a stroke of no opacity leaves the disc alone",
         R"("circle-stroke-width": 4, "circle-stroke-color": "#109020", "circle-stroke-opacity": 0)",
         {{4, kDisc}, {8, kGround}}},
        {"translated right", R"("circle-translate": [20, 0])", {{0, kGround}, {16, kDisc}, {20, kDisc}, {24, kDisc}}},
        {"blurred: opaque inside, fading out", R"("circle-blur": 0.5)", {{0, kDisc}, {12, kGround}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f(Style("town", c.paint), 0);
        for (const auto& at : c.along) EXPECT_EQ(f.At(5000, 5000, at.first, 0), at.second) << at.first;
    }
    // A blurred circle's edge is between the disc's colour and the ground.
    Frame blurred(Style("town", R"("circle-blur": 0.5)"), 0);
    const unsigned long edge = blurred.At(5000, 5000, 4, 0);
    EXPECT_NE(edge, kDisc);
    EXPECT_NE(edge, kGround);
    // Blurred with a stroke, the opaque part (out to half the 10 pixels)
    // turns from the disc's colour into the stroke's: every channel between
    // theirs, none lightened by the ground showing through where the rings
    // the blur is drawn in meet.
    Frame stroked(Style("town", R"("circle-blur": 0.5, "circle-stroke-width": 4, "circle-stroke-color": "#109020")"),
                  0);
    for (int dx = -5; dx <= 5; ++dx)
        for (int shift = 0; shift < 24; shift += 8) {
            const int v = static_cast<int>((stroked.At(5000, 5000, dx, 0) >> shift) & 0xFF);
            const int a = static_cast<int>((kDisc >> shift) & 0xFF), b = static_cast<int>((kRing >> shift) & 0xFF);
            EXPECT_GE(v, std::min(a, b) - 2) << dx << " " << shift;
            EXPECT_LE(v, std::max(a, b) + 2) << dx << " " << shift;
        }
}

TEST(ZqmapPaint, FillOutlinesShowRoundAFillOfNoColourUnlessAntialiasingIsOff) {
    // The lake's east edge at (3500, 2000), filled with nothing.
    struct Case {
        const char* what;
        std::string paint;
        unsigned long edge;
    } const cases[] = {
        {"outline", R"("fill-outline-color": "#C01080")", 0xC01080},
        {"no outline colour", R"("fill-antialias": true)", 0xF0F0F0},
        {"antialiasing off", R"("fill-outline-color": "#C01080", "fill-antialias": false)", 0xF0F0F0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame f(Style("water", R"j(="fill-color": "rgba(0, 0, 0, 0)", )j" + c.paint), 0);
        // The outline lies on the edge to the 1/64 pixel, so its ink may be
        // shared by the pixels either side: across the edge it adds up to one
        // pixel of the outline's colour over the ground.
        for (int shift = 0; shift < 24; shift += 8) {
            int ink = 0;
            for (int dx = -1; dx <= 1; ++dx) ink += 0xF0 - static_cast<int>((f.At(3500, 2000, dx, 0) >> shift) & 0xFF);
            EXPECT_NEAR(ink, 0xF0 - static_cast<int>((c.edge >> shift) & 0xFF), 24) << std::hex << f.At(3500, 2000);
        }
        EXPECT_EQ(f.At(3500, 2000, -4, 0), 0xF0F0F0u) << "inside, nothing filled";
    }
}

TEST(ZqmapPaint, PatternsRepeatTheSpritesImageInPlaceOfTheColour) {
    struct Case {
        const char* what;
        std::string layer, paint;
        int x, y;  // inside the painted area
    } const cases[] = {
        {"fill-pattern", "water", R"("fill-pattern": "check")", 2000, 2000},
        {"background-pattern", "background", R"("background-pattern": "check")", 4000, 4000},
        // Along the west-to-east road the image's rows run with the road.
        {"line-pattern", "primary", R"("line-pattern": "check")", 3000, 6500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At a whole zoom a pattern pixel is a frame pixel.
        Frame f(Style(c.layer, c.paint), 0, 14);
        // A row of the area: dark and light in runs of two, every four pixels again.
        std::set<unsigned long> seen;
        for (int dx = 0; dx < 8; ++dx) {
            const unsigned long p = f.At(c.x, c.y, dx, 0);
            seen.insert(p);
            EXPECT_EQ(p, f.At(c.x, c.y, dx + 4, 0)) << dx;
            EXPECT_EQ(p, f.At(c.x, c.y, dx, 3)) << dx;
            EXPECT_NE(p == f.At(c.x, c.y, dx + 1, 0), p == f.At(c.x, c.y, dx + 3, 0)) << dx;
        }
        EXPECT_EQ(seen, (std::set<unsigned long>{kDark, kLight}));
        EXPECT_TRUE(f.scene->Warnings().empty());
    }
    // Between whole zooms an area's pattern grows with its tiles: at 0.3 of
    // the way to the next zoom it repeats every 4 × 2^0.3 pixels.
    for (const Case& c : {cases[0], cases[1]}) {
        SCOPED_TRACE(c.what);
        Frame f(Style(c.layer, c.paint), 0, 14.3);
        // Filtered now: a pixel is dark when nearer the dark colour.
        const auto dark = [&](int dx) {
            return (f.At(c.x, c.y, dx, 0) & 0xFF) < ((kDark & 0xFF) + (kLight & 0xFF)) / 2;
        };
        int first = -1, last = -1, starts = 0;
        for (int dx = 1; dx < 200; ++dx)
            if (dark(dx) && !dark(dx - 1)) {
                if (first < 0) first = dx;
                last = dx;
                ++starts;
            }
        ASSERT_GT(starts, 10);
        // Runs start on whole pixels: the mean spacing is good to a few tenths.
        EXPECT_NEAR(static_cast<double>(last - first) / (starts - 1), 4 * std::pow(2.0, 0.3), 0.2);
    }
    // An image the sprite lacks leaves the background unpainted, named once.
    Frame missing(Style("background", R"("background-pattern": "nowhere")"), 0);
    EXPECT_EQ(missing.At(4000, 4000), 0xFFFFFFu) << "cleared white, nothing painted";
    ASSERT_EQ(missing.scene->Warnings().size(), 1u);
    EXPECT_NE(missing.scene->Warnings()[0].find("'nowhere'"), std::string::npos) << missing.scene->Warnings()[0];
}

TEST(ZqmapPaint, OffsetPathsKeepTheirDistanceAndMitreTheirCorners) {
    using Path = zqmap::TileFeature::Path;
    // Scales of 1: geographic units are pixels, y pointing north.
    struct Case {
        const char* what;
        Path in;
        double pixels;
        Path out;
    } const cases[] = {
        {"eastward, right is south", {{0, 0}, {10, 0}}, 2, {{0, -2}, {10, -2}}},
        {"westward, right is north", {{10, 0}, {0, 0}}, 2, {{10, 2}, {0, 2}}},
        {"left of travel", {{0, 0}, {10, 0}}, -3, {{0, 3}, {10, 3}}},
        {"right-angle corner meets both moved segments", {{0, 0}, {10, 0}, {10, -10}}, 1, {{0, -1}, {9, -1}, {9, -10}}},
        {"repeated points skipped", {{0, 0}, {0, 0}, {10, 0}}, 1, {{0, -1}, {10, -1}}},
        {"one point stays", {{5, 5}}, 4, {{5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Path out;
        zqmap::PathOffset::Apply(c.in, c.pixels, 1, 1, out);
        ASSERT_EQ(out.size(), c.out.size());
        for (size_t k = 0; k < out.size(); ++k) {
            EXPECT_NEAR(out[k].x, c.out[k].x, 1e-9) << k;
            EXPECT_NEAR(out[k].y, c.out[k].y, 1e-9) << k;
        }
    }
    // A hairpin's corner reaches no farther than twice the distance.
    Path out;
    zqmap::PathOffset::Apply({{0, 0}, {10, 0}, {0, 0.01}}, 1, 1, 1, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_LE(std::hypot(out[1].x - 10, out[1].y), 2.0 + 1e-9);
}

// A casing's gap is drawn at its width, and left out (the casing drawn
// whole) only where a later opaque line layer of the same source layer draws
// a road as wide as the gap in it: the two antialiased edges would leave a
// seam. Always a pixel of casing on either side.
TEST(ZqmapPaint, ACasingsGapIsLeftOutOnlyUnderTheRoadThatFillsIt) {
    const std::string gap = R"("line-gap-width": {"stops": [[10, 2], [16, 8]]})";
    const std::string casing = R"({"id": "casing", "type": "line", "source": "s", "source-layer": "road",
                                    "paint": {"line-width": 1, )" +
                               gap + "}}";
    struct Case {
        const char* what;
        std::string before, after;
        bool filled;
    };
    const Case cases[] = {
        {"nothing above", "", "", false},
        {"the road above", "",
         R"(, {"id": "road", "type": "line", "source": "s", "source-layer": "road",
              "paint": {"line-width": {"stops": [[10, 2], [16, 8]]}}})",
         true},
        {"a road of another width", "",
         R"(, {"id": "road", "type": "line", "source": "s", "source-layer": "road", "paint": {"line-width": 3}})",
         false},
        {"a translucent road", "",
         R"(, {"id": "road", "type": "line", "source": "s", "source-layer": "road",
              "paint": {"line-width": {"stops": [[10, 2], [16, 8]]}, "line-opacity": 0.5}})",
         false},
        {"a road of another source layer", "",
         R"(, {"id": "road", "type": "line", "source": "s", "source-layer": "rail",
              "paint": {"line-width": {"stops": [[10, 2], [16, 8]]}}})",
         false},
        {"the road below", R"({"id": "road", "type": "line", "source": "s", "source-layer": "road",
              "paint": {"line-width": {"stops": [[10, 2], [16, 8]]}}}, )",
         "", false},
    };
    for (const Case& c : cases) {
        const std::string text =
            R"({"version": 8, "sources": {"s": {"type": "vector"}}, "layers": [)" + c.before + casing + c.after + "]}";
        const zqstyle::StyleDocument style =
            zqstyle::StyleDocument::Parse(text, "gap.json", ".", MapScene::StyleOptions());
        const zqstyle::StyleLayer* layer = nullptr;
        for (const zqstyle::StyleLayer& l : style.Layers())
            if (l.id == "casing") layer = &l;
        ASSERT_NE(layer, nullptr);
        const zqmap::CasingGap g(style, *layer);
        EXPECT_EQ(g.Filled(), c.filled) << c.what;
        // 5.5 pixels of gap in a casing of 7: 5, or none under the road.
        EXPECT_EQ(g.Pixels(5.5, 7), c.filled ? 0u : 5u) << c.what;
        // Too narrow a casing keeps a pixel either side, or has no gap.
        EXPECT_EQ(g.Pixels(5.5, 6), c.filled ? 0u : 4u) << c.what;
        EXPECT_EQ(g.Pixels(0.5, 2), 0u) << c.what;
        EXPECT_EQ(g.Pixels(0, 9), 0u) << c.what;
    }
}

// A blurred line's strokes, laid over each other widest first, leave at
// each step the alpha of the format's ramp: rising by 1 / (blur + 1) per
// pixel inwards from the edge, up to the colour's own alpha.
TEST(ZqmapPaint, BlurredLinesRampTheirAlphaInwardsFromTheEdge) {
    using zqmap::LineBlur;
    struct Case {
        unsigned width;
        double blur;
        unsigned long colour;
        std::vector<unsigned> widths;
        std::vector<double> alphas;  // composited, after each stroke
    };
    const Case cases[] = {
        {6, 0, 0x00102030, {6}, {1}},
        {6, 1, 0x00102030, {6, 4}, {0.5, 1}},
        {9, 3, 0x00102030, {9, 7, 5, 3}, {0.25, 0.5, 0.75, 1}},
        {2, 5, 0x00102030, {2}, {1.0 / 6}},
        // line-opacity 0.5: the ramp up to half.
        {5, 1, 0x7F102030, {5, 3}, {0.25, 0.5}},
        // Far more blur than strokes: the first 16 steps.
        {60, 99, 0x00102030, {}, {}},
    };
    for (const Case& c : cases) {
        LineBlur::Stroke s[LineBlur::kMaxStrokes];
        const size_t n = LineBlur::Strokes(c.width, c.blur, c.colour, s);
        if (c.widths.empty()) {
            EXPECT_EQ(n, LineBlur::kMaxStrokes);
            EXPECT_EQ(s[n - 1].width, 60u - 2 * (LineBlur::kMaxStrokes - 1));
            continue;
        }
        ASSERT_EQ(n, c.widths.size()) << c.width << " " << c.blur;
        double a = 0;
        for (size_t k = 0; k < n; ++k) {
            EXPECT_EQ(s[k].width, c.widths[k]);
            EXPECT_EQ(s[k].colour & 0xFFFFFF, c.colour & 0xFFFFFF);
            const double own = (255 - (s[k].colour >> 24)) / 255.0;
            a += own * (1 - a);
            EXPECT_NEAR(a, c.alphas[k], 0.006) << c.width << " " << c.blur << " stroke " << k;
        }
    }
}

TEST(ZqmapPaint, DashesFollowThePatternAcrossCornersAndStopAtTheClip) {
    using Path = zqmap::TileFeature::Path;
    auto cut = [](const Path& in, const std::vector<double>& pattern, double scaleX,
                  const ZQ_Common::CZQRectDouble* clip, double step = 0, double start = 0) {
        std::vector<Path> dashes;
        Path scratch;
        zqmap::DashRuns::Cut(
            in, pattern, scaleX, 1, clip, scratch,
            [&](const ZQ_Common::CZQPointDouble* p, size_t n) { dashes.emplace_back(p, p + n); }, step, start);
        return dashes;
    };
    auto expect = [](const std::vector<Path>& got, const std::vector<Path>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t d = 0; d < got.size(); ++d) {
            ASSERT_EQ(got[d].size(), want[d].size()) << "dash " << d;
            for (size_t k = 0; k < got[d].size(); ++k) {
                EXPECT_NEAR(got[d][k].x, want[d][k].x, 1e-9) << "dash " << d << " point " << k;
                EXPECT_NEAR(got[d][k].y, want[d][k].y, 1e-9) << "dash " << d << " point " << k;
            }
        }
    };
    {
        SCOPED_TRACE("exact fractions, the last dash cut short by the end");
        expect(cut({{0, 0}, {10, 0}}, {2.5, 1.5}, 1, nullptr),
               {{{0, 0}, {2.5, 0}}, {{4, 0}, {6.5, 0}}, {{8, 0}, {10, 0}}});
    }
    {
        SCOPED_TRACE("a dash carries on round a corner with the corner's point");
        expect(cut({{0, 0}, {3, 0}, {3, 3}}, {4, 1}, 1, nullptr), {{{0, 0}, {3, 0}, {3, 1}}, {{3, 2}, {3, 3}}});
    }
    {
        SCOPED_TRACE("lengths are pixels: two degrees to the pixel halve the geographic dash");
        expect(cut({{0, 0}, {8, 0}}, {1, 1}, 2, nullptr), {{{0, 0}, {2, 0}}, {{4, 0}, {6, 0}}});
    }
    {
        SCOPED_TRACE("a dash of no length is a dot for round caps");
        expect(cut({{0, 0}, {4, 0}}, {0, 3}, 1, nullptr), {{{0, 0}, {0, 0}}, {{3, 0}, {3, 0}}});
    }
    {
        SCOPED_TRACE("the clip cuts dashes without moving the phase");
        const ZQ_Common::CZQRectDouble tile(3, -1, 9, 1);
        expect(cut({{0, 0}, {10, 0}}, {2, 2}, 1, &tile), {{{4, 0}, {6, 0}}, {{8, 0}, {9, 0}}});
    }
    {
        SCOPED_TRACE("a start distance enters the pattern that far: in a gap, then in a dash");
        expect(cut({{0, 0}, {8, 0}}, {2, 2}, 1, nullptr, 0, 3), {{{1, 0}, {3, 0}}, {{5, 0}, {7, 0}}});
        expect(cut({{0, 0}, {8, 0}}, {2, 2}, 1, nullptr, 0, 5), {{{0, 0}, {1, 0}}, {{3, 0}, {5, 0}}, {{7, 0}, {8, 0}}});
    }
    {
        SCOPED_TRACE("with a step the distances at the points are rounded down and each segment takes its share");
        // In steps of 4: counted 0, 4 (from 5) and 8 (from 10), so each
        // segment holds one period in 5 units.
        expect(cut({{0, 0}, {5, 0}, {10, 0}}, {2, 2}, 1, nullptr, 4), {{{0, 0}, {2.5, 0}}, {{5, 0}, {7.5, 0}}});
    }
    for (const std::vector<double>& bad : std::vector<std::vector<double>>{{}, {1}, {0, 0}, {-1, 2}, {1e-9, 1e-9}}) {
        SCOPED_TRACE(bad.size());
        expect(cut({{0, 0}, {1e4, 0}}, bad, 1, nullptr), {{{0, 0}, {1e4, 0}}});
    }
}

TEST(ZqmapPaint, PathsCutToTheirTileKeepOnlyTheRunsInside) {
    using Path = zqmap::TileFeature::Path;
    const ZQ_Common::CZQRectDouble tile(0, 0, 10, 10);
    struct Case {
        const char* what;
        Path in;
        std::vector<Path> out;
    } const cases[] = {
        {"inside stays whole", {{1, 1}, {5, 1}, {5, 5}}, {{{1, 1}, {5, 1}, {5, 5}}}},
        {"crossing in and out is cut at both edges", {{-5, 5}, {5, 5}, {15, 5}}, {{{0, 5}, {5, 5}, {10, 5}}}},
        {"out and back in gives two runs", {{5, 5}, {15, 5}, {15, 8}, {5, 8}}, {{{5, 5}, {10, 5}}, {{10, 8}, {5, 8}}}},
        {"a diagonal past a corner is dropped", {{-2, 9}, {1, 12}}, {}},
        {"along an edge counts as inside", {{0, 2}, {0, 8}}, {{{0, 2}, {0, 8}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Path> got;
        Path run;
        zqmap::PathClip::Runs(c.in.data(), c.in.size(), tile, run,
                              [&](const ZQ_Common::CZQPointDouble* p, size_t n) { got.emplace_back(p, p + n); });
        ASSERT_EQ(got.size(), c.out.size());
        for (size_t d = 0; d < got.size(); ++d) {
            ASSERT_EQ(got[d].size(), c.out[d].size()) << "run " << d;
            for (size_t k = 0; k < got[d].size(); ++k) {
                EXPECT_NEAR(got[d][k].x, c.out[d][k].x, 1e-9) << "run " << d << " point " << k;
                EXPECT_NEAR(got[d][k].y, c.out[d][k].y, 1e-9) << "run " << d << " point " << k;
            }
        }
    }
}

TEST(ZqmapPaint, SharpCornersOverlapWhereBothSegmentsCover) {
    using Path = zqmap::TileFeature::Path;
    // True when `p` lies inside the convex polygon (either winding).
    const auto inside = [](const Path& area, const CZQPointDouble& p) {
        int sign = 0;
        for (size_t k = 0; k < area.size(); ++k) {
            const CZQPointDouble &a = area[k], &b = area[(k + 1) % area.size()];
            const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
            if (s != 0 && sign != 0 && s != sign) return false;
            if (s != 0) sign = s;
        }
        return true;
    };
    // A line 8 pixels wide; scaleX 2 stretches the geographic x two to a pixel.
    struct Case {
        const char* what;
        Path line;
        double scaleX;
        size_t areas;
        CZQPointDouble in, out;  // inside and outside the first area
    } const cases[] = {
        {"a V: the legs overlap below its tip", {{0, 0}, {10, 100}, {20, 0}}, 1, 1, {10, 80}, {10, 40}},
        {"the same V twice as wide in degrees", {{0, 0}, {20, 100}, {40, 0}}, 2, 1, {20, 80}, {20, 40}},
        {"repeated points change nothing", {{0, 0}, {0, 0}, {10, 100}, {10, 100}, {20, 0}}, 1, 1, {10, 80}, {10, 40}},
        {"a right angle: none", {{0, 0}, {100, 0}, {100, 100}}, 1, 0, {}, {}},
        {"a gentle bend: none", {{0, 0}, {0, 100}, {20, 200}}, 1, 0, {}, {}},
        {"two points: none", {{0, 0}, {0, 100}}, 1, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Path> areas;
        zqmap::SharpCorners::Overlaps(c.line.data(), c.line.size(), 8, false, c.scaleX, 1, areas);
        ASSERT_EQ(areas.size(), c.areas);
        if (c.areas == 0) continue;
        EXPECT_TRUE(inside(areas[0], c.in));
        EXPECT_FALSE(inside(areas[0], c.out));
        // Nothing beyond the tip: the segments end square there.
        for (const CZQPointDouble& q : areas[0]) EXPECT_LE(q.y, 100 + 1e-9);
    }
    // Round corners add the half disc beyond the tip, 4 pixels across it.
    std::vector<Path> areas;
    const Path v = {{0, 0}, {10, 100}, {20, 0}};
    zqmap::SharpCorners::Overlaps(v.data(), v.size(), 8, true, 1, 1, areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_TRUE(inside(areas[1], {10, 103}));
    EXPECT_FALSE(inside(areas[1], {10, 105}));
    EXPECT_FALSE(inside(areas[1], {10, 97}));
}
