// Decoding vector tiles: a real tile against pinned counts, one known
// feature's geometry, and a table of malformed tiles.
#include <gtest/gtest.h>

#include <protozero/pbf_writer.hpp>

#include <fstream>
#include <map>
#include <sstream>

#include "MvtTestTile.h"
#include "SampleTiles.h"
#include "ZQ_Common/Tiles/MvtDecoder.h"

using zqmap::DecodedTile;
using zqmap::MvtDecoder;
using zqmap::TileFeature;
using zqmap::TileId;
using zqmaptest::MvtTestTile;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// Counts per layer and geometry type of tile 12/3191/1889, taken once from
// an independent decoder (the JavaScript vector-tile reader) and pinned.
TEST(ZqmapDecoder, RealTileHasThePinnedFeaturesPerLayer) {
    std::string dir;
    if (!zqmaptest::SampleTiles::Require(dir)) return;
    DecodedTile tile;
    std::string error;
    ASSERT_TRUE(MvtDecoder::Decode(ReadFile(dir + "/12-3191-1889.mvt"), TileId{12, 3191, 1889}, tile, error)) << error;

    struct Expected {
        size_t points, lines, polygons;
    };
    const std::map<std::string, Expected> expected = {{"landuse", {0, 0, 82}},     {"waterway", {0, 103, 0}},
                                                      {"water", {0, 0, 1}},        {"aeroway", {0, 0, 1}},
                                                      {"road", {0, 573, 12}},      {"admin", {0, 1, 0}},
                                                      {"place_label", {45, 0, 0}}, {"rail_station_label", {24, 0, 0}},
                                                      {"poi_label", {7, 0, 0}},    {"motorway_junction", {23, 0, 0}},
                                                      {"road_label", {0, 77, 0}},  {"landcover", {0, 0, 13}},
                                                      {"hillshade", {0, 0, 36}},   {"contour", {0, 0, 2}}};
    ASSERT_EQ(tile.layers.size(), expected.size());
    for (const auto& layer : tile.layers) {
        SCOPED_TRACE(layer.name);
        auto it = expected.find(layer.name);
        ASSERT_NE(it, expected.end());
        Expected got{0, 0, 0};
        for (const TileFeature& f : layer.features) {
            if (f.type == TileFeature::Point) ++got.points;
            if (f.type == TileFeature::Line) ++got.lines;
            if (f.type == TileFeature::Polygon) ++got.polygons;
        }
        EXPECT_EQ(got.points, it->second.points);
        EXPECT_EQ(got.lines, it->second.lines);
        EXPECT_EQ(got.polygons, it->second.polygons);
        EXPECT_EQ(layer.extent, 4096u);
        EXPECT_EQ(layer.version, 2u);
    }
}

// The place "Bangkok" (tile units 1589, 4023) and the river polygon, whose
// first vertex lies in the tile's buffer at (-125, 1889), against the
// independent decoder's longitude and latitude.
TEST(ZqmapDecoder, KnownFeaturesHaveTheirGeometryInDegrees) {
    std::string dir;
    if (!zqmaptest::SampleTiles::Require(dir)) return;
    DecodedTile tile;
    std::string error;
    ASSERT_TRUE(MvtDecoder::Decode(ReadFile(dir + "/12-3191-1889.mvt"), TileId{12, 3191, 1889}, tile, error));

    const zqmap::TileLayer* places = tile.Layer("place_label");
    ASSERT_NE(places, nullptr);
    const TileFeature& bangkok = places->features[0];
    EXPECT_TRUE(bangkok.hasId);
    EXPECT_EQ(bangkok.id, 16282077920u);
    EXPECT_EQ(bangkok.PropertyOr("name_en", ""), "Bangkok");
    EXPECT_EQ(bangkok.PropertyOr("type", ""), "city");
    EXPECT_EQ(bangkok.IntProperty("localrank", -1), 1);
    ASSERT_EQ(bangkok.parts.size(), 1u);
    EXPECT_NEAR(bangkok.parts[0][0].x, 100.49308061599731, 1e-9);
    EXPECT_NEAR(bangkok.parts[0][0].y, 13.754246161739985, 1e-9);

    const TileFeature& river = tile.Layer("water")->features[0];
    ASSERT_EQ(river.type, TileFeature::Polygon);
    ASSERT_EQ(river.parts.size(), 28u);
    // 21 points there with ClosePath's repeat of the first; stored without it.
    EXPECT_EQ(river.parts[0].size(), 20u);
    EXPECT_NEAR(river.parts[0][0].x, 100.45630216598511, 1e-9);
    EXPECT_NEAR(river.parts[0][0].y, 13.798719531519538, 1e-9);
    EXPECT_NEAR(river.parts[0][1].x, 100.4566240310669, 1e-9);
    EXPECT_NEAR(river.parts[0][1].y, 13.798552824297218, 1e-9);
    // The bounding box holds every vertex.
    for (const auto& ring : river.parts)
        for (const auto& p : ring) {
            EXPECT_GE(p.x, river.bounds.minX);
            EXPECT_LE(p.x, river.bounds.maxX);
            EXPECT_GE(p.y, river.bounds.minY);
            EXPECT_LE(p.y, river.bounds.maxY);
        }
}

TEST(ZqmapDecoder, PolygonHolesJoinTheirOuterRingForOneEvenOddFill) {
    MvtTestTile::Layer layer;
    layer.name = "water";
    MvtTestTile::Feature f;
    f.type = 3;
    // Outer ring clockwise on screen (positive area), then a hole the other way.
    f.geometry = MvtTestTile::RingGeometry({0, 0, 100, 0, 100, 100, 0, 100});
    const std::vector<uint32_t> hole = MvtTestTile::RingGeometry({20, 20, 20, 80, 80, 80, 80, 20});
    // The hole's MoveTo is relative to the cursor at the end of the outer ring (0, 100).
    std::vector<uint32_t> holeRel = hole;
    holeRel[1] = MvtTestTile::ZigZag(20 - 0);
    holeRel[2] = MvtTestTile::ZigZag(20 - 100);
    f.geometry.insert(f.geometry.end(), holeRel.begin(), holeRel.end());
    layer.features.push_back(f);
    DecodedTile tile;
    std::string error;
    ASSERT_TRUE(MvtDecoder::Decode(MvtTestTile::Encode({layer}), TileId{0, 0, 0}, tile, error)) << error;
    const TileFeature& p = tile.layers[0].features[0];
    ASSERT_EQ(p.parts.size(), 2u);
    ASSERT_EQ(p.fills.size(), 1u);
    // Outer 4 + back to its start, hole 4 + back to its start, back to the outer start.
    ASSERT_EQ(p.fills[0].size(), 4u + 1u + 4u + 1u + 1u);
    EXPECT_EQ(p.fills[0][4].x, p.fills[0][0].x);
    EXPECT_EQ(p.fills[0][9].x, p.parts[1][0].x);
    EXPECT_EQ(p.fills[0][10].y, p.fills[0][0].y);
}

// Each tile has exactly one defect. A defect that leaves the tile unreadable
// refuses it with a message naming that defect; a defect inside one feature
// (or a second layer of a name) loses only that feature (or layer), with a
// warning naming layer and feature, and the good feature beside it is kept.
// Never a crash: these also run under the sanitizers.
TEST(ZqmapDecoder, MalformedTilesGiveTheirErrorOrLoseOnlyTheBadFeature) {
    auto line = [](std::vector<uint32_t> g) {
        MvtTestTile::Feature f;
        f.type = 2;
        f.tags = {0, 0};
        f.geometry = std::move(g);
        return f;
    };
    using T = MvtTestTile;
    const MvtTestTile::Feature goodLine = line(T::LineGeometry({0, 0, 10, 10, 20, 5}));
    // The bad feature second, between two good ones: what is lost is the
    // bad one, by its index.
    auto layerWith = [&](MvtTestTile::Feature f) {
        MvtTestTile::Layer l;
        l.name = "road";
        l.keys = {"class"};
        l.values = {"primary"};
        l.features = {goodLine, f, goodLine};
        return MvtTestTile::Encode({l});
    };
    const std::string good = layerWith(goodLine);

    MvtTestTile::Feature badTag = line(T::LineGeometry({0, 0, 10, 10}));
    badTag.tags = {0, 5};
    MvtTestTile::Feature badKey = line(T::LineGeometry({0, 0, 10, 10}));
    badKey.tags = {3, 0};
    MvtTestTile::Feature oddTags = line(T::LineGeometry({0, 0, 10, 10}));
    oddTags.tags = {0};
    MvtTestTile::Feature shortRing;
    shortRing.type = 3;
    shortRing.geometry = {T::Command(1, 1), T::ZigZag(0), T::ZigZag(0),    T::Command(2, 1),
                          T::ZigZag(5),     T::ZigZag(5), T::Command(7, 1)};
    MvtTestTile::Feature openRing;
    openRing.type = 3;
    openRing.geometry = T::LineGeometry({0, 0, 10, 0, 10, 10});
    MvtTestTile::Feature badType = line(T::LineGeometry({0, 0, 10, 10}));
    badType.type = 9;

    MvtTestTile::Layer noName;
    noName.hasName = false;
    MvtTestTile::Layer version3;
    version3.name = "water";
    version3.version = 3;
    MvtTestTile::Layer extent0;
    extent0.name = "water";
    extent0.extent = 0;
    MvtTestTile::Layer water;
    water.name = "water";
    water.features = {goodLine};
    water.keys = {"class"};
    water.values = {"river"};
    MvtTestTile::Layer road;
    road.name = "road";

    // A tile whose first field claims to be a layer but is a varint.
    std::string wrongWire;
    protozero::pbf_writer(wrongWire).add_uint32(3, 7);
    // A feature whose type field is a string: the feature's bytes are
    // framed by the layer, so only it is lost.
    std::string featureWrongWire;
    {
        std::string feature;
        protozero::pbf_writer(feature).add_string(3, "line");
        std::string layer;
        protozero::pbf_writer lw(layer);
        lw.add_string(1, "road");
        lw.add_message(2, feature);
        lw.add_uint32(15, 2);
        protozero::pbf_writer(featureWrongWire).add_message(3, layer);
    }

    enum Outcome { Refused, LosesFeature, LosesLayer };
    struct Case {
        const char* what;
        std::string bytes;
        Outcome outcome;
        const char* message;
    } cases[] = {
        {"truncated tile", good.substr(0, good.size() - 3), Refused, "truncated data"},
        {"varint of eleven bytes", std::string("\x1a") + std::string(11, '\xff'), Refused, "malformed varint"},
        {"varint cut off", std::string("\x1a\x80"), Refused, "truncated data"},
        {"layer without name", MvtTestTile::Encode({noName}), Refused, "layer without a name"},
        {"layer version 3", MvtTestTile::Encode({version3}), Refused, "unsupported layer version 3"},
        {"extent 0", MvtTestTile::Encode({extent0}), Refused, "extent 0"},
        {"layer field as varint", wrongWire, Refused, "wrong wire type"},
        {"plain text", std::string("this is not a vector tile\n"), Refused,
         "not a vector tile: unknown protobuf wire type"},
        {"a PNG header", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), Refused, "not a vector tile"},
        {"MoveTo beyond the geometry", layerWith(line({T::Command(1, 3), 2, 2})), LosesFeature,
         "overruns the geometry"},
        {"LineTo beyond the geometry", layerWith(line({T::Command(1, 1), 0, 0, T::Command(2, 4), 2, 2, 4})),
         LosesFeature, "overruns the geometry"},
        {"line of one point", layerWith(line({T::Command(1, 1), 4, 4})), LosesFeature,
         "layer 'road': feature 1: line with fewer than 2 points; feature left out"},
        {"ring of two points", layerWith(shortRing), LosesFeature, "ring with fewer than 3 points"},
        {"ring without ClosePath", layerWith(openRing), LosesFeature, "without ClosePath"},
        {"unknown command", layerWith(line({T::Command(5, 1), 0, 0})), LosesFeature, "unknown geometry command 5"},
        {"LineTo first", layerWith(line({T::Command(2, 1), 0, 0})), LosesFeature, "LineTo before MoveTo"},
        {"ClosePath in a line", layerWith(line({T::Command(1, 1), 0, 0, T::Command(7, 1)})), LosesFeature,
         "ClosePath outside"},
        {"MoveTo count 0", layerWith(line({T::Command(1, 0)})), LosesFeature, "count of 0"},
        {"tag value index", layerWith(badTag), LosesFeature, "layer 'road': feature 1: tag value index 5"},
        {"tag key index", layerWith(badKey), LosesFeature, "tag key index 3"},
        {"odd tags", layerWith(oddTags), LosesFeature,
         "layer 'road': feature 1: odd number of tag indexes; feature left out"},
        {"geometry type 9", layerWith(badType), LosesFeature,
         "layer 'road': feature 1: unknown geometry type 9; feature left out"},
        {"feature field of the wrong wire type", featureWrongWire, LosesFeature,
         "layer 'road': feature 0: feature field 3 has the wrong wire type"},
        {"two layers of one name", MvtTestTile::Encode({water, road, water}), LosesLayer,
         "layer 'water': second layer of the same name; layer left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedTile tile;
        std::string error;
        std::vector<std::string> warnings;
        const bool decoded = MvtDecoder::Decode(c.bytes, TileId{14, 100, 200}, tile, error, &warnings);
        if (c.outcome == Refused) {
            EXPECT_FALSE(decoded);
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
            EXPECT_TRUE(tile.layers.empty());
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        ASSERT_TRUE(decoded) << error;
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.message), std::string::npos) << warnings[0];
        EXPECT_EQ(warnings[0].find('\n'), std::string::npos) << "one line: " << warnings[0];
        if (c.outcome == LosesFeature) {
            if (c.bytes == featureWrongWire) {
                ASSERT_EQ(tile.layers.size(), 1u);
                EXPECT_TRUE(tile.layers[0].features.empty());
                continue;
            }
            ASSERT_EQ(tile.layers.size(), 1u);
            ASSERT_EQ(tile.layers[0].features.size(), 2u);
            for (const TileFeature& f : tile.layers[0].features) {
                EXPECT_EQ(f.PropertyOr("class", ""), "primary");
                EXPECT_EQ(f.parts[0].size(), 3u);
            }
        } else {
            ASSERT_EQ(tile.layers.size(), 2u);
            EXPECT_EQ(tile.layers[0].name, "water");
            EXPECT_EQ(tile.layers[0].features.size(), 1u);
            EXPECT_EQ(tile.layers[1].name, "road");
        }
    }
    // A tile refused after a feature was lost reports only its fatal defect.
    MvtTestTile::Layer lossy;
    lossy.name = "road";
    lossy.features = {badType};
    std::vector<std::string> warnings;
    DecodedTile tile;
    std::string error;
    EXPECT_FALSE(MvtDecoder::Decode(MvtTestTile::Encode({lossy, noName}), TileId{14, 1, 1}, tile, error, &warnings));
    EXPECT_NE(error.find("layer without a name"), std::string::npos) << error;
    EXPECT_TRUE(warnings.empty());
    // And the good tile decodes without a warning.
    ASSERT_TRUE(MvtDecoder::Decode(good, TileId{14, 1, 1}, tile, error, &warnings)) << error;
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(tile.layers[0].features.size(), 3u);
}

TEST(ZqmapDecoder, EmptyDataIsAnEmptyTileAndUnknownFeaturesAreSkipped) {
    DecodedTile tile;
    std::string error;
    EXPECT_TRUE(MvtDecoder::Decode("", TileId{3, 1, 1}, tile, error));
    EXPECT_TRUE(tile.layers.empty());

    MvtTestTile::Layer l;
    l.name = "misc";
    MvtTestTile::Feature unknown;
    unknown.type = 0;
    unknown.geometry = MvtTestTile::LineGeometry({0, 0, 5, 5});
    MvtTestTile::Feature point;
    point.type = 1;
    point.geometry = {MvtTestTile::Command(1, 2), 4, 4, 2, 2};  // a multi-point of two
    l.features = {unknown, point};
    ASSERT_TRUE(MvtDecoder::Decode(MvtTestTile::Encode({l}), TileId{3, 1, 1}, tile, error)) << error;
    ASSERT_EQ(tile.layers[0].features.size(), 1u);
    EXPECT_EQ(tile.layers[0].features[0].parts.size(), 2u);
}

// Damaged copies of a real tile (bytes flipped, cut short) either decode or
// give an error; never a crash or undefined behaviour (the suite also runs
// under the sanitizers).
TEST(ZqmapDecoder, DamagedRealTilesNeverCrash) {
    std::string dir;
    if (!zqmaptest::SampleTiles::Require(dir)) return;
    const std::string original = ReadFile(dir + "/12-3188-1888.mvt");
    ASSERT_FALSE(original.empty());
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    size_t refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = original;
        const int flips = 1 + static_cast<int>(next() % 4);
        for (int k = 0; k < flips; ++k) bytes[next() % bytes.size()] = static_cast<char>(next() & 0xFF);
        if (round % 3 == 0) bytes.resize(next() % bytes.size());
        DecodedTile tile;
        std::string error;
        if (!MvtDecoder::Decode(bytes, TileId{12, 3188, 1888}, tile, error)) {
            ++refused;
            EXPECT_FALSE(error.empty());
        }
    }
    EXPECT_GT(refused, 100u);
}
