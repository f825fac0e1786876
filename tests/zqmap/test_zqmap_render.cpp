// Rendering with zqmap's elements: the sample drawn top-down, a road in
// perspective, labels that do not overlap, what a scrolled frame skips, and
// the committed fixture tiles in their styles' colours.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "FixtureTiles.h"
#include "MapLayerElement.h"
#include "MvtTestTile.h"
#include "RecordingGraphics.h"
#include "SampleTiles.h"
#include "ViewWindow.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/MvtDecoder.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/WorldBox.h"
#include "cli/ViewSettings.h"
#include "output/FrameWriter.h"

using namespace ZQ_Common;
using zqmap::MapScene;
using zqmap::TileSet;
using zqmap::ViewSettings;
using zqmap::WebMercator;

namespace {

const unsigned long kWater = 0x9FC9E2;

bool Near(unsigned long a, unsigned long b, int tolerance) {
    for (int c = 0; c < 3; ++c) {
        const int d = static_cast<int>((a >> (8 * c)) & 0xFF) - static_cast<int>((b >> (8 * c)) & 0xFF);
        if (d > tolerance || -d > tolerance) return false;
    }
    return true;
}

/// The sample, loaded once for the whole file.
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

/// The view of the README's top-down frame: the Chao Phraya at the Grand Palace.
ViewSettings RiverView(double zoom = 15) {
    ViewSettings v;
    v.center = CZQPointDouble(100.4935, 13.749);
    v.scale = WebMercator::ScaleForZoom(zoom);
    return v;
}

/// The boxes a recorded label, symbol or dash call covers, in surface
/// pixels: its rectangle, or one box per segment grown by how far the
/// drawing reaches from the path (half a label's height; the arrow's half
/// diagonal; half a dash's width).
std::vector<CZQRect> Extents(const zqtest::Call& c) {
    if (c.op == "TextOut" || c.op == "DrawImage") return {c.rects[0]};
    const int reach = c.op == "DrawTextAlongLine" ? 12 : c.op == "DrawImageAlongLine" ? 7 : 4;
    std::vector<CZQRect> boxes;
    for (size_t i = 1; i < c.points.size(); ++i) {
        const tagPOINT a = c.points[i - 1], b = c.points[i];
        boxes.emplace_back(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach,
                           std::max(a.y, b.y) + reach);
    }
    return boxes;
}

}  // namespace

TEST(ZqmapRender, SampleFrameShowsTheRiverInWaterColourAndRoadsAlongTheirLines) {
    const TileSet* tiles = Sample();
    if (!tiles) return;
    MapScene scene(*tiles, zqmaptest::SampleTiles::DayStyle(), "en");
    CZQMapObject map(800, 480);
    scene.Install(map);
    RiverView().Apply(map);
    map.Draw(0, 0, scene.Background(map));
    CGraphics* frame = map.GetGraphics();
    CZQMapView* view = map.MapView();

    // Points in the Chao Phraya, west of the Grand Palace.
    for (const CZQPointDouble& river : {CZQPointDouble(100.4870, 13.7490), CZQPointDouble(100.4885, 13.7490),
                                        CZQPointDouble(100.4890, 13.7490), CZQPointDouble(100.4870, 13.7520)}) {
        const tagPOINT p = view->GpToVp(river);
        EXPECT_EQ(frame->GetPixel(p.x, p.y) & 0xFFFFFF, kWater) << river.x << "," << river.y;
    }
    // And land east of it is not water.
    const tagPOINT land = view->GpToVp(CZQPointDouble(100.4913, 13.7500));
    EXPECT_FALSE(Near(frame->GetPixel(land.x, land.y), kWater, 20));

    // A known secondary road: its centre line is drawn in the road's fill colour.
    const zqmap::DecodedTile* tile = nullptr;
    for (const auto& t : tiles->Tiles())
        if (t.id.x == 3191 && t.id.y == 1890) tile = &t;
    ASSERT_NE(tile, nullptr);
    const zqmap::TileFeature& road = tile->Layer("road")->features.at(596);
    ASSERT_EQ(road.PropertyOr("class", ""), "secondary");
    const unsigned long fill = 0xFFF3B4;  // secondary roads in the day style
    int samples = 0, onRoad = 0;
    const auto& line = road.parts[0];
    for (size_t i = 1; i < line.size(); ++i) {
        for (int k = 1; k < 10; ++k) {
            const double t = k / 10.0;
            const tagPOINT p = view->GpToVp(CZQPointDouble(line[i - 1].x + t * (line[i].x - line[i - 1].x),
                                                           line[i - 1].y + t * (line[i].y - line[i - 1].y)));
            ++samples;
            if (Near(frame->GetPixel(p.x, p.y), fill, 10)) ++onRoad;
        }
    }
    // Crossing roads and a label may cover a few samples, not most.
    EXPECT_GE(onRoad * 10, samples * 7) << onRoad << " of " << samples;

    // The composed picture carries the attribution in the bottom-right
    // corner, and the map's own frame stays untouched for the next scroll.
    const CGraphics picture = zqmap::FrameWriter::Compose(map, "\u00A9 OpenStreetMap contributors");
    int dark = 0;
    for (int y = 460; y < 480; ++y)
        for (int x = 620; x < 800; ++x)
            if (Near(picture.GetPixel(x, y), 0x333333, 40)) ++dark;
    EXPECT_GT(dark, 50);
    EXPECT_EQ(frame->GetPixel(790, 470), map.GetGraphics()->GetPixel(790, 470));
    picture.SavePng(std::string(ZQ_TEST_OUTPUT_DIR) + "/zqmap-river.png");
    scene.Remove(map);
}

// A straight north–south primary road through a tile made in the test,
// seen in perspective looking north: near the viewer (bottom rows) it is
// much wider than far away.
TEST(ZqmapRender, PerspectiveFrameNarrowsRoadsWithDepth) {
    using zqmaptest::MvtTestTile;
    MvtTestTile::Layer l;
    l.name = "road";
    l.keys = {"class"};
    l.values = {"primary"};
    MvtTestTile::Feature f;
    f.tags = {0, 0};
    f.geometry = MvtTestTile::LineGeometry({2048, -256, 2048, 4352});
    l.features.push_back(f);
    const zqmap::TileId id{14, 13080, 7700};
    zqmap::DecodedTile tile;
    std::string error;
    ASSERT_TRUE(zqmap::MvtDecoder::Decode(MvtTestTile::Encode({l}), id, tile, error)) << error;
    TileSet tiles;
    tiles.Add(tile);
    MapScene scene(tiles, zqmaptest::SampleTiles::DayStyle());
    CZQMapObject map(800, 480);
    scene.Install(map);
    ViewSettings v;
    v.center = CZQPointDouble(WebMercator::TileXToLon(id.x + 0.5, id.z), WebMercator::TileYToLat(id.y + 0.75, id.z));
    v.scale = WebMercator::ScaleForZoom(16);
    v.perspective = true;
    map.Render3D(true);
    v.Apply(map);
    map.Draw(0, 0, scene.Background(map));
    CGraphics* frame = map.GetGraphics();
    const unsigned long fill = 0xFCDD88;  // primary roads in the day style
    auto width = [&](int y) {
        int n = 0;
        for (int x = 0; x < 800; ++x)
            if (Near(frame->GetPixel(x, y), fill, 12)) ++n;
        return n;
    };
    const int near = width(470), middle = width(300), far = width(120);
    EXPECT_GT(far, 0);
    EXPECT_GT(middle, far);
    EXPECT_GT(near, middle);
    EXPECT_GE(near, 2 * far) << near << " " << middle << " " << far;
    frame->SavePng(std::string(ZQ_TEST_OUTPUT_DIR) + "/zqmap-perspective-road.png");
    scene.Remove(map);
}

// The labels of a frame do not overlap, and a scrolled frame draws every
// label, symbol and dashed line that reaches into the overlap band, while
// skipping those the scroll copy will cover.
TEST(ZqmapRender, LabelsDoNotOverlapAndAScrollSkipsOnlyWhatTheCopyCovers) {
    const TileSet* tiles = Sample();
    if (!tiles) return;
    MapScene scene(*tiles, zqmaptest::SampleTiles::DayStyle(), "en");
    CZQMapObject map(800, 480);  // only to build the elements in order
    scene.Install(map);
    CZQMapView view(800, 480);
    const ViewSettings v = RiverView(15.5);
    view.SetCenter(v.center);
    view.ScaleX(v.scale);
    view.ScaleY(WebMercator::LatitudeScale(v.scale, v.center.y));
    view.UpdateMatrix(0, 0);
    zqtest::RecordingGraphics surface(800, 480, true);
    CZQMapRender2D renderer(800, 480, &view);
    CZQMapRender* render = &renderer;
    render->Graphics(&surface);

    auto frame = [&](int dx, int dy) {
        surface.Clear();
        render->SetCutType(dx, dy);
        for (zqmap::MapLayerElement* e : scene.Elements()) e->Render(render, nullptr);
        std::vector<zqtest::Call> kept;
        for (const zqtest::Call& c : surface.calls)
            if (c.op == "TextOut" || c.op == "DrawTextAlongLine" || (c.op == "DrawImage" && c.image) ||
                c.op == "DrawDashedline" || c.op == "DrawDashedPolyline" || c.op == "DrawImageAlongLine")
                kept.push_back(c);
        return kept;
    };

    // Full frame: text boxes pairwise disjoint.
    const std::vector<zqtest::Call> before = frame(0, 0);
    std::vector<CZQRect> texts;
    for (const auto& c : before)
        if (c.op == "TextOut") texts.push_back(c.rects[0]);
    ASSERT_GE(texts.size(), 5u);
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            CZQRect both;
            EXPECT_FALSE(CZQRect::Intersect(&both, &texts[i], &texts[j]))
                << zqtest::Utf8(L"") << "labels " << i << " and " << j << " overlap";
        }

    // Scroll by (−6, 2): the copy covers x 0…783, y 12…479.
    const int dx = -6, dy = 2;
    view.UpdateMatrix(dx, dy);
    const std::vector<zqtest::Call> scrolled = frame(dx, dy);
    const size_t placements = scene.Placements();
    // The same view drawn in full.
    const std::vector<zqtest::Call> full = frame(0, 0);
    EXPECT_EQ(scene.Placements(), placements) << "a scroll must not re-place the labels";
    const CZQRect copy(0, 12, 783, 479), screen(0, 0, 799, 479);
    // Covered: every box's part on the surface lies inside the copy.
    auto covered = [&](const zqtest::Call& c) {
        for (CZQRect r : Extents(c)) {
            if (!CZQRect::Intersect(&r, &r, const_cast<CZQRect*>(&screen))) continue;
            if (r.left < copy.left || r.right > copy.right || r.top < copy.top || r.bottom > copy.bottom) return false;
        }
        return true;
    };
    // A dashed polyline is drawn after a scroll once per strip, clipped to
    // it: the same line is the same points and pattern.
    auto key = [](zqtest::Call c) {
        if (c.op == "DrawDashedPolyline") {
            c.rects.clear();
            c.nullRect.clear();
        }
        return c.ToString();
    };
    std::vector<std::string> scrolledText;
    for (const auto& c : scrolled) scrolledText.push_back(key(c));
    size_t needed = 0;
    size_t missing = 0;
    for (const auto& c : full) {
        if (covered(c)) continue;
        ++needed;
        if (std::find(scrolledText.begin(), scrolledText.end(), key(c)) == scrolledText.end() && ++missing < 5)
            ADD_FAILURE() << "missing after the scroll: " << c.ToString();
    }
    EXPECT_EQ(missing, 0u);
    EXPECT_GT(needed, 0u);
    const size_t drawn = std::set<std::string>(scrolledText.begin(), scrolledText.end()).size();
    EXPECT_LT(drawn * 3, full.size()) << drawn << " of " << full.size();
    scene.Remove(map);
}

// The pictures zqmap writes carry the attribution in the bottom-right
// corner: no label or symbol of a full frame may lie under it, at any of a
// few views of the sample, while without KeepClear some do (a river name
// and a temple name at the README's views).
TEST(ZqmapRender, LabelsKeepClearOfTheAttributionBox) {
    const TileSet* tiles = Sample();
    if (!tiles) return;
    MapScene scene(*tiles, zqmaptest::SampleTiles::DayStyle(), "en");
    CZQMapObject map(800, 480);  // only to build the elements in order
    scene.Install(map);
    const CZQRect box = zqmap::FrameWriter::AttributionBox(800, 480, "\u00A9 OpenStreetMap contributors");
    ASSERT_FALSE(box.IsEmpty());
    ASSERT_EQ(box.right, 799);
    ASSERT_EQ(box.bottom, 479);

    // The labels' calls of one frame that reach into the box.
    auto under = [&](const ViewSettings& v, int dx, int dy) {
        CZQMapView view(800, 480);
        view.SetCenter(v.center);
        view.ScaleX(v.scale);
        view.ScaleY(WebMercator::LatitudeScale(v.scale, v.center.y));
        if (v.rotation != 0) {
            view.AlwaysNorth(false);
            view.Rotate(v.rotation * 3.14159265358979323846 / 180);
        }
        view.UpdateMatrix(0, 0);
        if (dx || dy) view.UpdateMatrix(dx, dy);
        zqtest::RecordingGraphics surface(800, 480, false);
        CZQMapRender2D renderer(800, 480, &view);
        CZQMapRender* render = &renderer;
        render->Graphics(&surface);
        render->SetCutType(dx, dy);
        for (zqmap::MapLayerElement* e : scene.Elements()) e->Render(render, nullptr);
        std::vector<std::string> found;
        for (const zqtest::Call& c : surface.calls) {
            if (!(c.op == "TextOut" || c.op == "DrawTextAlongLine" || (c.op == "DrawImage" && c.image))) continue;
            for (CZQRect r : Extents(c))
                if (CZQRect::Intersect(&r, &r, const_cast<CZQRect*>(&box))) {
                    found.push_back(c.op + " " + c.text);
                    break;
                }
        }
        return found;
    };
    std::vector<ViewSettings> views;
    for (double zoom : {15.0, 15.5, 16.0})
        for (double rotation : {0.0, 30.0}) {
            ViewSettings v = RiverView(zoom);
            v.rotation = rotation;
            views.push_back(v);
        }
    size_t withoutKeepClear = 0;
    for (const ViewSettings& v : views) {
        SCOPED_TRACE("zoom " + std::to_string(v.Zoom()) + ", rotated " + std::to_string(v.rotation));
        scene.KeepClear(CZQRect(0, 0, -1, -1));
        withoutKeepClear += under(v, 0, 0).size();
        scene.KeepClear(box);
        for (const std::string& c : under(v, 0, 0)) ADD_FAILURE() << "under the attribution: " << c;
    }
    EXPECT_GT(withoutKeepClear, 0u) << "no view puts a label there: the test shows nothing";
    scene.Remove(map);
}

// Culling: a frame at street level issues drawing calls only for the
// little of the data it shows.
TEST(ZqmapRender, FrameCostFollowsWhatIsVisible) {
    const TileSet* tiles = Sample();
    if (!tiles) return;
    size_t segments = 0;
    for (const auto& t : tiles->Tiles())
        for (const auto& f : t.Layer("road")->features)
            for (const auto& p : f.parts) segments += p.size() - 1;
    MapScene scene(*tiles, zqmaptest::SampleTiles::DayStyle(), "en");
    CZQMapObject map(800, 480);
    scene.Install(map);
    CZQMapView view(800, 480);
    const ViewSettings v = RiverView(16);
    view.SetCenter(v.center);
    view.ScaleX(v.scale);
    view.ScaleY(WebMercator::LatitudeScale(v.scale, v.center.y));
    view.UpdateMatrix(0, 0);
    zqtest::RecordingGraphics surface(800, 480, false);
    CZQMapRender2D renderer(800, 480, &view);
    CZQMapRender* render = &renderer;
    render->Graphics(&surface);
    render->SetCutType(0, 0);
    for (zqmap::MapLayerElement* e : scene.Elements()) e->Render(render, nullptr);
    size_t lines = surface.Of("DrawLine").size();
    for (const zqtest::Call& c : surface.Of("DrawPolyline")) lines += c.points.size() - 1;
    EXPECT_GT(lines, 100u);
    // Casing and fill: two segments drawn per visible segment.
    EXPECT_LT(lines, segments / 10) << lines << " calls for " << segments << " road segments in the data";
    scene.Remove(map);
}

// The integer box holds the geographic box it was made from, however the
// degrees fall on the units; NaN and out-of-range coordinates open or
// saturate a side rather than wrapping.
TEST(ZqmapRender, WorldBoxHoldsItsBoxAndNeverWraps) {
    const double nan = std::nan("");
    const struct {
        CZQRectDouble box;
    } cases[] = {{CZQRectDouble(100.4935, 13.749, 100.4935, 13.749)},
                 {CZQRectDouble(-56.1645, -34.9011, -56.1645 + 1e-9, -34.9011 + 1e-9)},
                 {CZQRectDouble(-180, -85.0511287798066, 180, 85.0511287798066)},
                 {CZQRectDouble(179.9999999, -0.0000001, 180.0000001, 0.0000001)},
                 {CZQRectDouble(-1e300, -1e300, 1e300, 1e300)},
                 {CZQRectDouble(nan, 10, 20, nan)}};
    const double k = zqmap::WorldBox::kUnitsPerDegree;
    for (const auto& c : cases) {
        const zqmap::WorldBox b = zqmap::WorldBox::Of(c.box);
        SCOPED_TRACE(std::to_string(c.box.minX) + ", " + std::to_string(c.box.minY));
        // Each side at or beyond the exact value (NaN compares false: skipped).
        const auto below = [k](int32_t units, double degrees) {
            return !(units > std::max(degrees * k, -2147483648.0));
        };
        const auto above = [k](int32_t units, double degrees) {
            return !(units < std::min(degrees * k, 2147483647.0));
        };
        EXPECT_TRUE(below(b.minX, c.box.minX) && below(b.minY, c.box.minY));
        EXPECT_TRUE(above(b.maxX, c.box.maxX) && above(b.maxY, c.box.maxY));
        EXPECT_LE(b.minX, b.maxX);
        EXPECT_LE(b.minY, b.maxY);
    }
    const zqmap::WorldBox opened = zqmap::WorldBox::Of(CZQRectDouble(nan, 10, 20, nan));
    EXPECT_EQ(opened.minX, INT32_MIN);
    EXPECT_EQ(opened.maxY, INT32_MAX);
    // Boxes a unit apart do not meet; touching ones do.
    const zqmap::WorldBox a(0, 0, 10, 10);
    EXPECT_TRUE(a.Meets(zqmap::WorldBox(10, 10, 20, 20)));
    EXPECT_FALSE(a.Meets(zqmap::WorldBox(11, 0, 20, 10)));
    EXPECT_FALSE(a.Meets(zqmap::WorldBox::Empty()));
    EXPECT_TRUE(a.Meets(zqmap::WorldBox()));
}

// The integer keys the strip runs compare never order two doubles the wrong
// way round, across signs, zeros of both signs, tiny and huge magnitudes,
// and tell apart values a millionth apart.
TEST(ZqmapRender, OrderKeysNeverReverseTheirDoubles) {
    struct Keys : zqmap::MapLayerElement {
        static int32_t Of(double v) { return OrderKey(v); }
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {-inf,  -1e300,   -180.0, -13.749, -1.0,   -1e-300,  -4.9e-324,          -0.0,
                             0.0,   4.9e-324, 1e-300, 1.0,     13.749, 100.4935, 100.49350000000001, 180.0,
                             1e300, inf};
    for (double a : values)
        for (double b : values) {
            if (a < b) {
                EXPECT_LE(Keys::Of(a), Keys::Of(b)) << a << " " << b;
            }
            if (a == b) {
                EXPECT_EQ(Keys::Of(a), Keys::Of(b)) << a << " " << b;
            }
        }
    for (double v : {-180.0, -56.1645, -34.9011, 13.749, 100.4935})
        EXPECT_LT(Keys::Of(v), Keys::Of(v + std::fabs(v) * 4e-6)) << v;
}

// A scrolled frame's integer test skips a feature only when nothing it can
// draw (its segments and rings grown by the margin) reaches into the strips
// the scroll uncovers, for scrolls along each side, diagonal, fast and on a
// turned map; north up it skips most of the features in view, which is
// what it is for (turned, the strips' boxes in degrees are larger).
TEST(ZqmapRender, ScrollCullSkipsOnlyWhatTheCopyCovers) {
    const TileSet* tiles = Sample();
    if (!tiles) return;
    const struct {
        int dx, dy;
        double rotation;
    } scrolls[] = {{-6, 2, 0}, {5, 3, 0}, {0, -7, 0}, {9, 0, 0}, {40, -30, 0}, {-4, -7, 30}, {6, 5, 200}};
    for (const auto& s : scrolls) {
        SCOPED_TRACE("scroll " + std::to_string(s.dx) + ", " + std::to_string(s.dy) + " turned " +
                     std::to_string(s.rotation));
        CZQMapView view(480, 272);
        const ViewSettings v = RiverView(15);
        view.SetCenter(v.center);
        view.ScaleX(v.scale);
        view.ScaleY(WebMercator::LatitudeScale(v.scale, v.center.y));
        if (s.rotation != 0) {
            view.AlwaysNorth(false);
            view.Rotate(s.rotation * 3.14159265358979323846 / 180);
        }
        view.UpdateMatrix(0, 0);
        view.UpdateMatrix(s.dx, s.dy);
        CZQMapRender2D renderer(480, 272, &view);
        CZQMapRender* render = &renderer;
        render->SetCutType(s.dx, s.dy);
        zqmap::ViewWindow w;
        w.Update(render);
        ASSERT_TRUE(w.Scrolled());
        for (int margin : {1, 6, 40}) {
            const zqmap::FrameCull cull = w.Cull(margin);
            size_t inView = 0, culled = 0, wrong = 0;
            for (const auto& t : tiles->Tiles())
                for (const auto& l : t.layers)
                    for (const auto& f : l.features) {
                        if (!w.Intersects(f.bounds)) continue;
                        ++inView;
                        if (cull.Meets(f.box)) continue;
                        ++culled;
                        bool covered = true;
                        for (const auto& part : f.parts) {
                            std::vector<CZQPointDouble> closed(part);
                            if (f.type == zqmap::TileFeature::Polygon && !part.empty()) closed.push_back(part.front());
                            covered = covered && w.PathCovered(closed, margin);
                        }
                        if (!covered && ++wrong < 4)
                            ADD_FAILURE() << "culled but not covered: " << f.bounds.minX << ", " << f.bounds.minY
                                          << " (margin " << margin << ")";
                    }
            EXPECT_EQ(wrong, 0u);
            if (margin < 40 && s.rotation == 0) {
                EXPECT_GT(culled * 2, inView) << culled << " of " << inView << " culled";
            }
        }
    }
}

// The sample packed into an MBTiles file (gzip blobs, rows counted from the
// south) draws the same frame as the folder it came from: a wrong row flip
// or a lost tile would move or drop whole tiles.
TEST(ZqmapRender, MBTilesOfTheSampleDrawsLikeTheFolder) {
    const TileSet* folder = Sample();
    if (!folder) return;
    std::string dir;
    ASSERT_TRUE(zqmaptest::SampleTiles::Require(dir));
    const std::string path = std::string(ZQ_TEST_OUTPUT_DIR) + "/zqmap-sample.mbtiles";
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& t : folder->Tiles()) {
        std::ifstream in(dir + "/" + t.id.ToString() + ".mvt", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string blob = zqmaptest::MvtTestTile::Gzip(bytes.str());
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, t.id.z);
        sqlite3_bind_int(st, 2, t.id.x);
        sqlite3_bind_int(st, 3, (1 << t.id.z) - 1 - t.id.y);
        sqlite3_bind_blob(st, 4, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    TileSet packed;
    packed.Load(*zqmap::TileSource::Open(path));
    ASSERT_EQ(packed.Tiles().size(), folder->Tiles().size());
    auto draw = [](const TileSet& tiles) {
        MapScene scene(tiles, zqmaptest::SampleTiles::DayStyle(), "en");
        CZQMapObject map(400, 300);
        scene.Install(map);
        ViewSettings v = RiverView(13);
        v.rotation = 20;
        v.Apply(map);
        map.Draw(0, 0, scene.Background(map));
        CGraphics frame = *map.GetGraphics();
        scene.Remove(map);
        return frame;
    };
    const CGraphics a = draw(*folder), b = draw(packed);
    int differing = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

// The committed fixture tiles are what FixtureTiles builds (a change to one
// without the other is caught), and they draw without any fetched data.
TEST(ZqmapRender, FixtureTilesAreTheCommittedFiles) {
    const std::map<std::string, std::string> files = zqmaptest::FixtureTiles::Files();
    size_t committed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(zqmaptest::FixtureTiles::Folder())) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++committed;
        auto made = files.find(name);
        ASSERT_NE(made, files.end()) << "a committed tile FixtureTiles does not make";
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, made->second) << "run zqmap_fixture_tiles tests/zqmap/data/fixture";
    }
    EXPECT_EQ(committed, files.size());
}

// Each shape of the fixture in its style's colour, with the fixture's own
// style (one plain colour a layer) and the day style of styles/.
TEST(ZqmapRender, FixtureTilesDrawInTheStylesColours) {
    TileSet tiles;
    tiles.Load(*zqmap::TileSource::Open(zqmaptest::FixtureTiles::Folder()));
    ASSERT_EQ(tiles.Warnings().size(), 0u);
    // Points of the zoom-14 block (8192 units across two tiles) and what covers them.
    struct Spot {
        const char* what;
        int x, y;
    } const spots[] = {{"background", 4000, 4000}, {"water", 2000, 2000},   {"park", 7000, 2000},
                       {"building", 1100, 5200},   {"primary", 3000, 6500}, {"secondary", 6000, 1000}};
    struct Case {
        std::string style;
        unsigned long colours[6];  // in the order of the spots
    } const cases[] = {
        {zqmaptest::FixtureTiles::Style(), {0xF0F0F0, 0x2060C0, 0x30A040, 0xA05020, 0xE01010, 0xE0C000}},
        {zqmaptest::SampleTiles::StylePath("day"), {0xF2EFE9, 0x9FC9E2, 0xC4E3A4, 0xDED5CA, 0xFCDD88, 0xFFF3B4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(c.style, MapScene::StyleOptions());
        MapScene scene(tiles, style, "en");
        CZQMapObject map(640, 640);
        scene.Install(map);
        ViewSettings v;
        v.center = CZQPointDouble(WebMercator::TileXToLon(zqmaptest::FixtureTiles::kX + 1, 14),
                                  WebMercator::TileYToLat(zqmaptest::FixtureTiles::kY + 1, 14));
        v.scale = WebMercator::ScaleForZoom(14.3);
        v.Apply(map);
        map.Draw(0, 0, scene.Background(map));
        for (size_t k = 0; k < 6; ++k) {
            const Spot& s = spots[k];
            const CZQPointDouble at(WebMercator::TileXToLon(zqmaptest::FixtureTiles::kX + s.x / 4096.0, 14),
                                    WebMercator::TileYToLat(zqmaptest::FixtureTiles::kY + s.y / 4096.0, 14));
            const tagPOINT p = map.MapView()->GpToVp(at);
            EXPECT_EQ(map.GetGraphics()->GetPixel(p.x, p.y) & 0xFFFFFF, c.colours[k]) << s.what;
        }
        scene.Remove(map);
    }
}
