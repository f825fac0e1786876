// What a symbol layer makes of its text and icon properties: point labels
// broken into balanced lines, and icons as drawn (signed-distance colour and
// halo, opacity, stretch, offset and rotation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FixtureTiles.h"
#include "IconLook.h"
#include "MapLayerElement.h"
#include "RecordingGraphics.h"
#include "TextLines.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "cli/ViewSettings.h"

using namespace ZQ_Common;
using zqmap::IconLook;
using zqmap::MapScene;
using zqmap::TextLines;
using zqmap::WebMercator;

namespace {

/// Ten pixels a character, blanks included.
double Advance(const std::wstring& s) { return 10.0 * s.size(); }

CPixelBuffer Row(std::initializer_list<uint32_t> pixels) {
    CPixelBuffer b(static_cast<int>(pixels.size()), 1, 0xFF000000);
    int x = 0;
    for (uint32_t p : pixels) b.Data()[x++] = p;
    return b;
}

/// The first points of the names DrawTextAlongLine wrote in one full frame
/// of the fixture's west-to-east road (800 × 400 at `zoom`), named "Main"
/// every `spacing` pixels of its tiles.
std::vector<tagPOINT> NamesAlongTheRoad(double zoom, int spacing) {
    zqmap::TileSet tiles;
    tiles.Load(*zqmap::TileSource::Open(zqmaptest::FixtureTiles::Folder()));
    const std::string styleText = R"({"version": 8, "sources": {"fixture": {"type": "vector"}}, "layers": [
      {"id": "names", "type": "symbol", "source": "fixture", "source-layer": "road",
       "filter": ["==", "class", "primary"],
       "layout": {"symbol-placement": "line", "text-field": "Main", "text-size": 12,
                  "text-allow-overlap": true, "symbol-spacing": )" +
                                  std::to_string(spacing) + "}}]}";
    const zqstyle::StyleDocument style =
        zqstyle::StyleDocument::Parse(styleText, "names", "", MapScene::StyleOptions());
    MapScene scene(tiles, style, "en");
    CZQMapObject map(800, 400);
    scene.Install(map);
    zqmap::ViewSettings v;
    v.center = CZQPointDouble(WebMercator::TileXToLon(zqmaptest::FixtureTiles::kX + 1, 14),
                              WebMercator::TileYToLat(zqmaptest::FixtureTiles::kY + 1.5, 14));
    v.scale = WebMercator::ScaleForZoom(zoom);
    v.Apply(map);
    map.Draw(0, 0, scene.Background(map));  // places the labels
    zqtest::RecordingGraphics surface(800, 400, false);
    CZQMapRender* render = map.MapRender();
    render->Graphics(&surface);
    map.MapView()->UpdateMatrix(0, 0);
    render->SetCutType(0, 0);
    for (zqmap::MapLayerElement* e : scene.Elements()) e->Render(render, nullptr);
    scene.Remove(map);
    std::vector<tagPOINT> starts;
    for (const zqtest::Call& c : surface.calls)
        if (c.kind == zqtest::Call::TextAlongLine && !c.points.empty()) starts.push_back(c.points.front());
    std::sort(starts.begin(), starts.end(), [](const tagPOINT& a, const tagPOINT& b) { return a.x < b.x; });
    return starts;
}

}  // namespace

TEST(ZqmapTextLines, BreaksIntoTheFewestLinesOfSimilarLength) {
    struct Case {
        const char* what;
        std::wstring text;
        double maxWidth;
        std::vector<std::wstring> lines;
    } const cases[] = {
        {"fits", L"Main Street", 200, {L"Main Street"}},
        {"no limit", L"Main Street North", 0, {L"Main Street North"}},
        // Greedy filling would leave "ccc" alone on a second line.
        {"balanced, not greedy", L"aaaaaaa bbbbbbb ccc", 160, {L"aaaaaaa", L"bbbbbbb ccc"}},
        {"three lines", L"aa bb cc dd ee ff", 60, {L"aa bb", L"cc dd", L"ee ff"}},
        {"a word longer than the limit stays whole", L"Ratchawaramahawihan", 50, {L"Ratchawaramahawihan"}},
        {"newlines always break, an empty line stays", L"one\n\ntwo", 500, {L"one", L"", L"two"}},
        {"each paragraph on its own", L"aa bb cc\nd", 50, {L"aa bb", L"cc", L"d"}},
        {"between ideographs",
         L"\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D",
         35,
         {L"\u4E00\u4E8C\u4E09", L"\u56DB\u4E94\u516D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextLines::Break(c.text, c.maxWidth, Advance), c.lines);
    }
}

TEST(ZqmapIconLook, SignedDistanceIconsAreFilledAndHaloedByTheirDistance) {
    // Alpha is the distance: inside the outline, in the halo's band, beyond it.
    const CPixelBuffer icon = Row({0xFF000000u, 0x99000000u, 0x32000000u});
    IconLook::Style s;
    s.sdf = true;
    s.colour = zqstyle::StyleColour(255, 0, 0, 1);
    const CPixelBuffer plain = IconLook::Sdf(icon, s);
    EXPECT_EQ(plain.GetPixel(0, 0), 0x00FF0000ul) << "inside: the icon colour, opaque";
    EXPECT_EQ(plain.GetPixel(1, 0) >> 24, 0xFFul) << "without a halo the band stays clear";
    s.halo = zqstyle::StyleColour(0, 0, 255, 1);
    s.haloWidth = 2;
    const CPixelBuffer haloed = IconLook::Sdf(icon, s);
    EXPECT_EQ(haloed.GetPixel(0, 0), 0x00FF0000ul) << "the fill over the halo";
    EXPECT_EQ(haloed.GetPixel(1, 0) & 0xFFFFFF, 0x0000FFul);
    EXPECT_LT(haloed.GetPixel(1, 0) >> 24, 8ul);
    EXPECT_EQ(haloed.GetPixel(2, 0) >> 24, 0xFFul) << "beyond the halo: transparent";
    // Both faded: the half-opaque fill over the half-opaque halo.
    s.opacity = 0.5;
    EXPECT_NEAR(static_cast<double>(255 - (IconLook::Sdf(icon, s).GetPixel(0, 0) >> 24)), 191, 1);
}

TEST(ZqmapIconLook, StretchOffsetAndTurnMoveTheIconsPixelsAndTheirBox) {
    CPixelBuffer icon(4, 2, 0x00336699);
    IconLook looks;
    IconLook::Style s;
    const IconLook::Result plain = looks.Get("i", &icon, s);
    EXPECT_EQ(plain.image, &icon) << "nothing to change: the sprite's own image";
    EXPECT_EQ(looks.Bytes(), 0u);
    EXPECT_EQ(std::vector<int>({plain.x0, plain.y0, plain.x1, plain.y1}), std::vector<int>({-2, -1, 1, 0}));

    s.offsetX = 3;
    const IconLook::Result moved = looks.Get("i", &icon, s);
    EXPECT_EQ(std::vector<int>({moved.x0, moved.y0, moved.x1, moved.y1}), std::vector<int>({1, -1, 4, 0}));
    // Grown so that its middle stays on the anchor, the icon at its right.
    ASSERT_EQ(moved.image->Width(), 10);
    EXPECT_EQ(moved.image->GetPixel(5, 0) >> 24, 0xFFul);
    EXPECT_EQ(moved.image->GetPixel(6, 0), 0x00336699ul);
    EXPECT_EQ(looks.Get("i", &icon, s).image, moved.image) << "made once";

    s.offsetX = 0;
    s.rotate = 90;
    const IconLook::Result turned = looks.Get("i", &icon, s);
    EXPECT_EQ(turned.x1 - turned.x0, 2);
    EXPECT_EQ(turned.y1 - turned.y0, 4);
    EXPECT_EQ(turned.image->GetPixel(turned.image->Width() / 2, turned.image->Height() / 2), 0x00336699ul);
    EXPECT_EQ(turned.image->GetPixel(turned.image->Width() / 2 + 2, turned.image->Height() / 2) >> 24, 0xFFul)
        << "turned upright: nothing two pixels beside the anchor";

    s.rotate = 0;
    s.width = 10;
    s.height = 6;
    s.opacity = 0.5;
    const IconLook::Result fitted = looks.Get("i", &icon, s);
    EXPECT_EQ(fitted.image->Width(), 10);
    EXPECT_EQ(fitted.image->Height(), 6);
    EXPECT_NEAR(static_cast<double>(255 - (fitted.image->GetPixel(5, 3) >> 24)), 128, 1);
    looks.Clear();
    EXPECT_EQ(looks.Bytes(), 0u);
}

TEST(ZqmapSymbolPlacement, NamesAlongALineStandEverySpacingOfTheirTile) {
    // The spacing is in pixels of the tile (512 across at zoom 15): the names
    // stand 200 · 2^(zoom − 15) screen pixels apart, twice as far a zoom on.
    struct Case {
        double zoom;
        double apart;
    } const cases[] = {{14.5, 200 * std::pow(2.0, -0.5)}, {15.5, 200 * std::pow(2.0, 0.5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom));
        const std::vector<tagPOINT> names = NamesAlongTheRoad(c.zoom, 200);
        ASSERT_GE(names.size(), 2u);
        size_t gaps = 0;
        for (size_t k = 1; k < names.size(); ++k) {
            EXPECT_EQ(names[k].y, names[0].y) << "along the straight road";
            // Within one tile the anchors follow one another; a name near
            // the tiles' seam starts its tile's own sequence.
            const double gap = names[k].x - names[k - 1].x;
            if (std::fabs(gap - c.apart) <= 2) ++gaps;
        }
        EXPECT_GE(gaps, names.size() / 2) << names.size() << " names";
    }
    // A spacing longer than the road's piece in each tile: one name a tile.
    EXPECT_EQ(NamesAlongTheRoad(14.5, 5000).size(), 2u);
}
