// What a symbol layer makes of its text and icon properties: point labels
// broken into balanced lines, and icons as drawn (signed-distance colour and
// halo, opacity, stretch, offset and rotation).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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

/// The calls of full frames (800 × 400, one at each of `zooms`, one after
/// the other in one scene) of the fixture drawn by one symbol layer, `layer`
/// its JSON less the braces; the sprite holds "box", a 4 × 4 grey square.
/// An image's dest is the part of it that shows.
std::vector<std::vector<zqtest::Call>> Frames(const std::string& layer, const std::vector<double>& zooms) {
    zqmap::TileSet tiles;
    tiles.Load(*zqmap::TileSource::Open(zqmaptest::FixtureTiles::Folder()));
    const std::string styleText =
        R"({"version": 8, "sources": {"fixture": {"type": "vector"}}, "layers": [{"id": "symbols", "type": "symbol",
        "source": "fixture", )" +
        layer + "}]}";
    const zqstyle::StyleDocument style =
        zqstyle::StyleDocument::Parse(styleText, "symbols", "", MapScene::StyleOptions());
    EXPECT_TRUE(style.Warnings().empty()) << style.Warnings().front();
    MapScene scene(tiles, style, "en");
    scene.Sprites().AddIcon("box", CPixelBuffer(4, 4, 0x808080));
    CZQMapObject map(800, 400);
    scene.Install(map);
    std::vector<std::vector<zqtest::Call>> frames;
    for (double zoom : zooms) {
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
        // An image's dest narrowed to its pixels that show, while the scene
        // still holds the image.
        for (zqtest::Call& c : surface.calls) {
            if (c.kind != zqtest::Call::Image || !c.buffer || !c.hasDest) continue;
            int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
            for (int y = 0; y < c.buffer->Height(); ++y)
                for (int x = 0; x < c.buffer->Width(); ++x)
                    if ((c.buffer->GetPixel(x, y) >> 24) < 0xFF) {
                        x0 = std::min(x0, x);
                        y0 = std::min(y0, y);
                        x1 = std::max(x1, x);
                        y1 = std::max(y1, y);
                    }
            if (x1 >= 0) c.dest = CZQRect(c.dest.left + x0, c.dest.top + y0, c.dest.left + x1, c.dest.top + y1);
            c.buffer = nullptr;
        }
        frames.push_back(std::move(surface.calls));
    }
    scene.Remove(map);
    return frames;
}

/// Frames() of one frame at `zoom`.
std::vector<zqtest::Call> Frame(const std::string& layer, double zoom) { return Frames(layer, {zoom}).front(); }

/// The first points of the names DrawTextAlongLine wrote along the
/// fixture's west-to-east road, named "Main" every `spacing` pixels of its
/// tiles, west to east.
std::vector<tagPOINT> NamesAlongTheRoad(double zoom, int spacing) {
    const std::string layer = R"("source-layer": "road", "filter": ["==", "class", "primary"],
       "layout": {"symbol-placement": "line", "text-field": "Main", "text-size": 12,
                  "text-allow-overlap": true, "symbol-spacing": )" +
                              std::to_string(spacing) + "}";
    std::vector<tagPOINT> starts;
    for (const zqtest::Call& c : Frame(layer, zoom))
        if (c.kind == zqtest::Call::TextAlongLine && !c.points.empty()) starts.push_back(c.points.front());
    std::sort(starts.begin(), starts.end(), [](const tagPOINT& a, const tagPOINT& b) { return a.x < b.x; });
    return starts;
}

/// The town's label, "Fixton" in `layout` (JSON members), as TextOut calls.
std::vector<zqtest::Call> TownLabel(const std::string& layout, const char* icon = "") {
    std::vector<zqtest::Call> texts;
    for (const zqtest::Call& c :
         Frame(R"("source-layer": "place_label", "layout": {"text-size": 20, )" + layout + "}", 14.5)) {
        if (c.kind == zqtest::Call::Text) texts.push_back(c);
        if (c.kind == zqtest::Call::Image && *icon) texts.push_back(c);
    }
    return texts;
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

TEST(ZqmapIconLook, AShiftedSignedDistanceIconReadsItsFieldBetweenItsPixels) {
    // A field rising and falling across four pixels, its outline's value
    // (0.75, alpha 191) reached only between pixels 1 and 2.
    const CPixelBuffer icon = Row({0x00000000u, 0x9F000000u, 0xDF000000u, 0x00000000u});
    IconLook::Style s;
    s.sdf = true;
    s.colour = zqstyle::StyleColour(255, 0, 0, 1);
    const CPixelBuffer whole = IconLook::Sdf(icon, s);
    s.shiftX = 0.5;
    const CPixelBuffer half = IconLook::Sdf(icon, s);
    // A column and a row more, the field moved by half a pixel: pixel 2 of
    // the moved image reads the field between pixels 1 and 2, 0.75 there,
    // so half the fill; on whole pixels the image is never half covered.
    ASSERT_EQ(half.Width(), 5);
    ASSERT_EQ(half.Height(), 2);
    EXPECT_NEAR(static_cast<double>(255 - (half.GetPixel(2, 0) >> 24)), 128, 6);
    for (int x = 0; x < 4; ++x) {
        const unsigned long a = 255 - (whole.GetPixel(x, 0) >> 24);
        EXPECT_TRUE(a < 40 || a > 215) << x << ": " << a;
    }
    EXPECT_EQ(half.GetPixel(4, 0) >> 24, 0xFFul) << "beyond the field: transparent";
    EXPECT_EQ(half.GetPixel(2, 1) >> 24, 0xFFul) << "the row below the field: transparent";
    // The looks made are kept apart by their shift.
    IconLook looks;
    CPixelBuffer sheet = icon;
    s.shiftX = 0;
    const IconLook::Result a = looks.Get("dot", &sheet, s);
    s.shiftX = 0.5;
    const IconLook::Result b = looks.Get("dot", &sheet, s);
    ASSERT_TRUE(a.image && b.image);
    EXPECT_EQ(a.image->Width(), 4);
    EXPECT_EQ(b.image->Width(), 5);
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

    // A look past the budget is not made: the sprite's own image instead.
    s.width = s.height = 4096;
    EXPECT_EQ(looks.Get("i", &icon, s).image, &icon);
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

TEST(ZqmapSymbolPlacement, IconsAlongALineFollowAFilterOnTheZoomFromFrameToFrame) {
    // One scene zoomed in and out again: the filter is tested anew whenever
    // the zoom changes, not taken from the frame before (map zoom 14.5 is
    // the style's 13.5).
    const std::string layer = R"("source-layer": "road",
        "filter": ["all", ["==", "class", "primary"], ["<", ["zoom"], 14]],
        "layout": {"symbol-placement": "line", "icon-image": "box", "symbol-spacing": 100})";
    const std::vector<std::vector<zqtest::Call>> frames = Frames(layer, {14.5, 14.5, 15.5, 15.5, 14.5});
    std::vector<size_t> icons;
    for (const std::vector<zqtest::Call>& f : frames)
        icons.push_back(static_cast<size_t>(std::count_if(
            f.begin(), f.end(), [](const zqtest::Call& c) { return c.kind == zqtest::Call::ImageAlongLine; })));
    ASSERT_GT(icons[0], 0u);
    EXPECT_EQ(icons, (std::vector<size_t>{icons[0], icons[0], 0, 0, icons[0]}));
}

TEST(ZqmapSymbolPlacement, LinesOfAPointLabelFollowJustifyAndLineHeight) {
    // Three lines of one word each: "Fix", "tonnnnnnnn", "ab".
    const std::string text = R"("text-field": "Fix tonnnnnnnn ab", "text-max-width": 1, )";
    struct Case {
        const char* justify;
        const char* lineHeight;
    } const cases[] = {{"left", "1.2"}, {"center", "1.2"}, {"right", "2"}, {"auto", "1.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.justify) + " " + c.lineHeight);
        const std::vector<zqtest::Call> lines = TownLabel(text + R"("text-anchor": "left", "text-justify": ")" +
                                                          c.justify + R"(", "text-line-height": )" + c.lineHeight);
        ASSERT_EQ(lines.size(), 3u);
        const int pitch = ZQ_Common::ZQTrunc(std::floor(std::stod(c.lineHeight) * 20 + 0.5));
        for (size_t k = 0; k < 3; ++k) {
            const CZQRect& a = lines[0].dest;
            const CZQRect& b = lines[k].dest;
            EXPECT_EQ(b.top - a.top, static_cast<int>(k) * pitch) << k;
            const std::string j = c.justify;
            // auto follows the anchor: left.
            if (j == "left" || j == "auto") {
                EXPECT_EQ(b.left, a.left) << k;
            } else if (j == "right") {
                EXPECT_EQ(b.right, a.right) << k;
            } else {
                EXPECT_LE(std::abs((b.left + b.right) - (a.left + a.right)), 2) << k;
            }
        }
        EXPECT_EQ(lines[1].wideText, L"tonnnnnnnn");
        EXPECT_GT(lines[1].dest.Width(), lines[0].dest.Width());
    }
}

TEST(ZqmapSymbolPlacement, IconTextFitStretchesTheIconOverTheTextAndItsPadding) {
    const std::string layout = R"("text-field": "Fixton", "icon-image": "box", "icon-text-fit": "both",
        "icon-text-fit-padding": [3, 5, 7, 9])";
    const std::vector<zqtest::Call> calls = TownLabel(layout, "icon");
    ASSERT_EQ(calls.size(), 2u);
    const zqtest::Call& icon = calls[0].kind == zqtest::Call::Image ? calls[0] : calls[1];
    const zqtest::Call& text = calls[0].kind == zqtest::Call::Text ? calls[0] : calls[1];
    ASSERT_TRUE(icon.hasDest);
    // The text's rectangle grown by top 3, right 5, bottom 7 and left 9.
    EXPECT_NEAR(icon.dest.left, text.dest.left - 9, 1);
    EXPECT_NEAR(icon.dest.right, text.dest.right + 5, 1);
    EXPECT_NEAR(icon.dest.top, text.dest.top - 3, 1);
    EXPECT_NEAR(icon.dest.bottom, text.dest.bottom + 7, 1);
}

TEST(ZqmapSymbolPlacement, ShieldsAndViewportTextStandUprightAlongTheLine) {
    struct Case {
        const char* what;
        const char* layout;
        bool icon;
    } const cases[] = {
        {"a shield: icon and text", R"("icon-image": "box", "icon-text-fit": "both")", true},
        {"text-rotation-alignment viewport", R"("text-rotation-alignment": "viewport")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<zqtest::Call> calls =
            Frame(std::string(R"("source-layer": "road", "filter": ["==", "class", "primary"],
                "layout": {"symbol-placement": "line", "text-field": "7", "symbol-spacing": 150, )") +
                      c.layout + "}",
                  14.5);
        std::vector<CZQRect> texts, icons;
        for (const zqtest::Call& k : calls) {
            EXPECT_NE(k.kind, zqtest::Call::TextAlongLine);
            if (k.kind == zqtest::Call::Text) texts.push_back(k.dest);
            if (k.kind == zqtest::Call::Image) icons.push_back(k.dest);
        }
        // Several anchors along the road, each drawn level, its icon round it.
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(icons.size(), c.icon ? texts.size() : 0u);
        for (size_t k = 0; k < icons.size(); ++k) {
            EXPECT_NEAR(icons[k].left, texts[k].left, 1);
            EXPECT_NEAR(icons[k].right, texts[k].right, 1);
            EXPECT_NEAR(icons[k].top, texts[k].top, 1);
        }
    }
}

TEST(ZqmapSymbolPlacement, TranslationsMoveTheDrawnIconAndTextByTheirPixels) {
    const std::string layout = R"("text-field": "Fixton", "icon-image": "box", "text-offset": [0, 1.5])";
    const std::vector<zqtest::Call> still = TownLabel(layout, "icon");
    ASSERT_EQ(still.size(), 2u);
    struct Case {
        const char* paint;
        int iconX, iconY, textX, textY;
    } const cases[] = {
        {R"("icon-translate": [10, -6])", 10, -6, 0, 0},
        {R"("text-translate": [-8, 4], "text-translate-anchor": "viewport")", 0, 0, -8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paint);
        const std::vector<zqtest::Call> moved = TownLabel(layout + R"(}, "paint": {)" + c.paint, "icon");
        ASSERT_EQ(moved.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            const bool icon = still[k].kind == zqtest::Call::Image;
            ASSERT_EQ(moved[k].kind, still[k].kind);
            EXPECT_NEAR(moved[k].dest.left - still[k].dest.left, icon ? c.iconX : c.textX, 1) << icon;
            EXPECT_NEAR(moved[k].dest.top - still[k].dest.top, icon ? c.iconY : c.textY, 1) << icon;
        }
    }
}
