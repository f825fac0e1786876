// Every allocation of zqmap's tile decoding, and of a frame of zqmap's
// scene, failing in turn: the failure reaches the caller as std::bad_alloc,
// nothing leaks, the tile is left empty (the frame shown is the last one),
// and the next call gives what a call that never failed gives.
#include <gtest/gtest.h>

#include "AllocationFaults.h"
#include "MvtTestTile.h"
#include "SampleTiles.h"
#include "TestSurface.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/MvtDecoder.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "cli/ViewSettings.h"

using zqfaults::AllocationFaults;
using zqmap::DecodedTile;
using zqmap::MvtDecoder;
using zqmap::TileId;
using zqmaptest::MvtTestTile;

namespace {

/// Three layers of a few features: tagged lines, a polygon with a hole,
/// points, and one feature the decoder leaves out with a warning.
std::string SmallTile() {
    using T = MvtTestTile;
    T::Layer road;
    road.name = "road";
    road.keys = {"class", "name"};
    road.values = {"primary", "Rama IV"};
    T::Feature line;
    line.tags = {0, 0, 1, 1};
    line.geometry = T::LineGeometry({0, 0, 100, 50, 300, 20});
    T::Feature odd = line;
    odd.tags = {0};
    road.features = {line, odd, line};
    T::Layer water;
    water.name = "water";
    T::Feature lake;
    lake.type = 3;
    lake.geometry = T::RingGeometry({0, 0, 400, 0, 400, 400, 0, 400});
    std::vector<uint32_t> hole = T::RingGeometry({100, 100, 100, 300, 300, 300, 300, 100});
    hole[1] = T::ZigZag(100);
    hole[2] = T::ZigZag(100 - 400);
    lake.geometry.insert(lake.geometry.end(), hole.begin(), hole.end());
    water.features = {lake};
    T::Layer places;
    places.name = "place_label";
    places.keys = {"name"};
    places.values = {"Bang Rak"};
    T::Feature place;
    place.type = 1;
    place.tags = {0, 0};
    place.geometry = {T::Command(1, 1), T::ZigZag(2000), T::ZigZag(1800)};
    places.features = {place};
    return T::Encode({road, water, places});
}

std::string Describe(const DecodedTile& t) {
    std::string s;
    for (const auto& l : t.layers) {
        s += l.name + ":";
        for (const auto& f : l.features) {
            s += " " + std::to_string(f.type) + "/" + std::to_string(f.parts.size()) + "/" +
                 std::to_string(f.fills.size()) + "/" + std::to_string(f.properties.size());
            for (const auto& part : f.parts)
                for (const auto& p : part) s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
        }
        s += "\n";
    }
    return s;
}

}  // namespace

TEST(AllocationFaultsZqmap, TileDecode) {
    const std::string bytes = SmallTile();
    const TileId id{14, 12765, 7548};
    DecodedTile reference;
    std::string error;
    std::vector<std::string> referenceWarnings;
    ASSERT_TRUE(MvtDecoder::Decode(bytes, id, reference, error, &referenceWarnings)) << error;
    ASSERT_EQ(referenceWarnings.size(), 1u);
    const std::string expected = Describe(reference);

    const AllocationFaults::Walk w = AllocationFaults::WalkAll([&](unsigned long n) {
        const long live = AllocationFaults::Live();
        {
            DecodedTile tile;
            std::vector<std::string> warnings;
            std::string err;
            bool swallowed = false;
            bool decoded = false;
            const bool threw = AllocationFaults::Arm(
                n, [&] { decoded = MvtDecoder::Decode(bytes, id, tile, err, &warnings); }, false, &swallowed);
            EXPECT_FALSE(swallowed) << "allocation " << n;
            if (threw) {
                EXPECT_TRUE(tile.layers.empty()) << "allocation " << n << ": a half-decoded tile";
                EXPECT_TRUE(warnings.empty()) << "allocation " << n;
                EXPECT_TRUE(MvtDecoder::Decode(bytes, id, tile, err, &warnings)) << err;
                EXPECT_EQ(Describe(tile), expected) << "allocation " << n;
                EXPECT_EQ(warnings, referenceWarnings) << "allocation " << n;
            } else {
                EXPECT_TRUE(decoded) << err;
            }
        }
        EXPECT_EQ(AllocationFaults::Live(), live) << "allocation " << n << ": blocks leaked";
        return !::testing::Test::HasFailure();
    });
    EXPECT_TRUE(w.completed);
    EXPECT_GT(w.failures, 10u);
}

// The first frame of zqmap's own scene (the day style's elements binding to
// the tiles, the labels placed) over the small tile, on a 160 x 120 map:
// the walk covers the host's side of a frame, the style's evaluation
// included. A failed first frame must leave no half-made placement behind.
TEST(AllocationFaultsZqmap, SceneFrame) {
    using ZQ_Common::CGraphics;
    using ZQ_Common::CZQMapObject;
    std::string error;
    const TileId id{14, 12765, 7548};
    zqmap::DecodedTile tile;
    ASSERT_TRUE(MvtDecoder::Decode(SmallTile(), id, tile, error)) << error;
    zqmap::TileSet tiles;
    tiles.Add(tile);
    const zqstyle::StyleDocument& style = zqmaptest::SampleTiles::DayStyle();
    zqmap::ViewSettings v;
    v.center = ZQ_Common::CZQPointDouble(zqmap::WebMercator::TileXToLon(id.x + 0.1, id.z),
                                         zqmap::WebMercator::TileYToLat(id.y + 0.1, id.z));
    v.scale = zqmap::WebMercator::ScaleForZoom(16);
    auto draw = [&](zqmap::MapScene& scene, CZQMapObject& map) { map.Draw(0, 0, scene.Background(map)); };
    CGraphics expected;
    {
        zqmap::MapScene scene(tiles, style, "en");
        CZQMapObject map(160, 120);
        scene.Install(map);
        v.Apply(map);
        draw(scene, map);
        expected = *map.GetGraphics();
        scene.Remove(map);
    }
    ASSERT_FALSE(zqtest::Ink(expected, expected.GetPixel(0, 0)).IsEmpty());
    const AllocationFaults::Walk w = AllocationFaults::WalkAll([&](unsigned long n) {
        const long live = AllocationFaults::Live();
        {
            zqmap::MapScene scene(tiles, style, "en");
            CZQMapObject map(160, 120);
            scene.Install(map);
            v.Apply(map);
            const CGraphics before = *map.GetGraphics();
            bool swallowed = false;
            const bool threw = AllocationFaults::Arm(
                n, [&] { draw(scene, map); }, false, &swallowed);
            EXPECT_FALSE(swallowed) << "allocation " << n;
            if (threw) {
                EXPECT_EQ(zqtest::MaxDifference(*map.GetGraphics(), before), 0) << "allocation " << n;
                draw(scene, map);
            }
            EXPECT_EQ(zqtest::MaxDifference(*map.GetGraphics(), expected), 0)
                << "allocation " << n << ": the next frame differs";
            scene.Remove(map);
        }
        EXPECT_EQ(AllocationFaults::Live(), live) << "allocation " << n << ": blocks leaked";
        return !::testing::Test::HasFailure();
    });
    EXPECT_TRUE(w.completed);
    EXPECT_GT(w.failures, 10u);
}
