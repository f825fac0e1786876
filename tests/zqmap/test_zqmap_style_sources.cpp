// A style's own sources: GeoJSON cut into tiles, tile templates of local
// files, the sources opened from a style and drawn together, their credit.
#include <gtest/gtest.h>

#include <cstdio>  // FILE and size_t, which jpeglib.h needs declared first
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <jpeglib.h>

#include "MvtTestTile.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Scene/StyleSources.h"
#include "ZQ_Common/Tiles/GeoJsonTileSource.h"
#include "ZQ_Common/Tiles/RasterDecoder.h"
#include "ZQ_Common/Tiles/TemplateTileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"
#include "ZqmapRun.h"

namespace fs = std::filesystem;
using zqmap::DecodedTile;
using zqmap::GeoJsonTileSource;
using zqmap::StyleSources;
using zqmap::TileFeature;
using zqmap::TileId;
using zqmap::TileSource;
using zqmap::ZqmapError;
using zqmaptest::ZqmapRun;

namespace {

/// The features of one cut tile (its single layer), or none.
std::vector<TileFeature> CutOne(const std::string& geojson, const TileId& id,
                                const GeoJsonTileSource::Settings& settings = GeoJsonTileSource::Settings()) {
    GeoJsonTileSource source("test", settings);
    source.SetData(geojson);
    DecodedTile tile;
    std::string error;
    if (source.ReadDecoded(id, tile, error) != TileSource::Found) return {};
    EXPECT_EQ(tile.layers.size(), 1u);
    EXPECT_EQ(tile.layers[0].name, "");
    return tile.layers[0].features;
}

std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ZqmapError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(ZqmapGeoJson, ReadsEveryGeometryTypeWithItsProperties) {
    const std::string data = R"({"type": "FeatureCollection", "features": [
      {"type": "Feature", "id": 7, "properties": {"name": "a", "n": 2.5, "on": true, "tags": {"k": [1]}, "gone": null},
       "geometry": {"type": "Point", "coordinates": [1, 1]}},
      {"type": "Feature", "geometry": {"type": "MultiPoint", "coordinates": [[1, 1], [2, 2]]}},
      {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[0, 0], [5, 5]]}},
      {"type": "Feature", "geometry": {"type": "MultiLineString", "coordinates": [[[0, 0], [5, 5]], [[1, 0], [1, 4]]]}},
      {"type": "Feature", "geometry": {"type": "Polygon", "coordinates": [
         [[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]], [[2, 2], [4, 2], [4, 4], [2, 2]]]}},
      {"type": "Feature", "geometry": {"type": "MultiPolygon", "coordinates": [
         [[[0, 0], [1, 0], [1, 1], [0, 0]]], [[[3, 3], [4, 3], [4, 4], [3, 3]]]]}},
      {"type": "Feature", "geometry": {"type": "GeometryCollection", "geometries": [
         {"type": "Point", "coordinates": [3, 3]}, {"type": "LineString", "coordinates": [[0, 1], [2, 1]]}]}},
      {"type": "Feature", "geometry": null},
      {"type": "Feature", "geometry": {"type": "Circle", "coordinates": [1, 1]}},
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": ["x", 1]}}]})";
    GeoJsonTileSource source("test", GeoJsonTileSource::Settings());
    source.SetData(data);
    const std::vector<std::string> warnings = source.Warnings();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "feature 8 has a geometry of unknown type 'Circle'; left out");
    EXPECT_EQ(warnings[1], "feature 9 has a coordinate that is no pair of numbers; left out");

    const std::vector<TileFeature> f = CutOne(data, TileId{0, 0, 0});
    // Point, MultiPoint, LineString, MultiLineString, Polygon, MultiPolygon,
    // and the collection's point and line.
    ASSERT_EQ(f.size(), 8u);
    const TileFeature::Type types[] = {TileFeature::Point, TileFeature::Point,   TileFeature::Line,
                                       TileFeature::Line,  TileFeature::Polygon, TileFeature::Polygon,
                                       TileFeature::Point, TileFeature::Line};
    const size_t parts[] = {1, 2, 1, 2, 2, 2, 1, 1};
    for (size_t k = 0; k < f.size(); ++k) {
        EXPECT_EQ(f[k].type, types[k]) << k;
        EXPECT_EQ(f[k].parts.size(), parts[k]) << k;
    }
    // The polygon with a hole is one even-odd fill; the multi-polygon two.
    EXPECT_EQ(f[4].fills.size(), 1u);
    EXPECT_EQ(f[5].fills.size(), 2u);
    EXPECT_TRUE(f[0].hasId);
    EXPECT_EQ(f[0].id, 7u);
    ASSERT_EQ(f[0].properties.size(), 4u);  // null is no value
    EXPECT_EQ(*f[0].Property("name"), "a");
    EXPECT_EQ(*f[0].Property("n"), "2.5");
    EXPECT_EQ(*f[0].Property("on"), "true");
    EXPECT_EQ(*f[0].Property("tags"), R"({"k":[1]})");
    EXPECT_EQ(f[0].kinds, (std::vector<TileFeature::ValueKind>{TileFeature::Text, TileFeature::Number,
                                                               TileFeature::Boolean, TileFeature::Text}));
}

TEST(ZqmapGeoJson, TilesHoldWhatReachesThemClippedToTheirBuffer) {
    // A line from west to east across the equator, and a square around (0, 0).
    const std::string data = R"({"type": "FeatureCollection", "features": [
      {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[-170, 1], [170, 1]]}},
      {"type": "Feature", "geometry": {"type": "Polygon", "coordinates": [[[-20, -20], [20, -20], [20, 20], [-20, 20]]]}}]})";
    struct Case {
        int buffer;
        TileId id;
    };
    for (const Case& c : {Case{0, {2, 1, 1}}, Case{128, {2, 1, 1}}, Case{64, {3, 4, 3}}}) {
        GeoJsonTileSource::Settings s;
        s.buffer = c.buffer;
        const std::vector<TileFeature> f = CutOne(data, c.id, s);
        ASSERT_EQ(f.size(), 2u) << c.buffer;
        // Every point lies within the tile grown by the buffer (of 512 pixels).
        const double b = c.buffer / 512.0;
        for (const TileFeature& feature : f)
            for (const auto& part : feature.parts)
                for (const auto& p : part) {
                    const double tx = zqmap::WebMercator::LonToTileX(p.x, c.id.z) - c.id.x;
                    const double ty = zqmap::WebMercator::LatToTileY(p.y, c.id.z) - c.id.y;
                    EXPECT_GE(tx, -b - 1e-9);
                    EXPECT_LE(tx, 1 + b + 1e-9);
                    EXPECT_GE(ty, -b - 1e-9);
                    EXPECT_LE(ty, 1 + b + 1e-9);
                }
        // The line is cut where it leaves the buffer, not at its ends.
        const auto& line = f[0].parts.at(0);
        EXPECT_NEAR(zqmap::WebMercator::LonToTileX(line.front().x, c.id.z) - c.id.x, -b, 1e-9);
        EXPECT_NEAR(zqmap::WebMercator::LonToTileX(line.back().x, c.id.z) - c.id.x, 1 + b, 1e-9);
    }
    // A tile the data does not reach holds nothing.
    EXPECT_TRUE(CutOne(data, TileId{4, 0, 0}).empty());
}

TEST(ZqmapGeoJson, WorldCopiesHoldTheDataShiftedByWholeTurns) {
    // A point and an area near the antimeridian, seen from the world copies
    // either side of it (a view of a zoom-0 world wider than the screen).
    const std::string data = R"({"type": "FeatureCollection", "features": [
      {"type": "Feature", "geometry": {"type": "Point", "coordinates": [179, 0]}},
      {"type": "Feature", "geometry": {"type": "Polygon", "coordinates": [[[-179, -5], [-170, -5], [-170, 5]]]}}]})";
    for (const int x : {-1, 1, -3}) {
        const std::vector<TileFeature> f = CutOne(data, TileId{0, x, 0});
        ASSERT_EQ(f.size(), 2u) << x;
        EXPECT_NEAR(f[0].parts.at(0).at(0).x, 179 + 360.0 * x, 1e-9) << x;
        EXPECT_NEAR(f[1].bounds.minX, -179 + 360.0 * x, 1e-9) << x;
        EXPECT_NEAR(f[1].fills.at(0).at(1).x, -170 + 360.0 * x, 1e-9) << x;
    }
    // Tiles of a world copy at a higher zoom hold what their own column does.
    const std::vector<TileFeature> west = CutOne(data, TileId{2, -1, 1});
    ASSERT_FALSE(west.empty());
    EXPECT_EQ(west[0].type, TileFeature::Point);
    EXPECT_NEAR(west[0].parts.at(0).at(0).x, 179 - 360.0, 1e-9);
    EXPECT_TRUE(CutOne(data, TileId{2, -2, 1}).empty());
}

TEST(ZqmapGeoJson, MaxzoomAndToleranceSetTheDetail) {
    // A line of many small steps: simplified below maxzoom, kept whole at it.
    std::string coords;
    for (int k = 0; k <= 100; ++k)
        coords += (k ? "," : "") + std::string("[") + std::to_string(k * 0.01) + "," + (k % 2 ? "0.0001" : "0") + "]";
    const std::string data = R"({"type": "LineString", "coordinates": [)" + coords + "]}";
    GeoJsonTileSource::Settings s;
    s.maxZoom = 5;
    EXPECT_EQ(CutOne(data, TileId{2, 2, 1}, s).at(0).parts.at(0).size(), 2u);
    const TileId atMax{5, 16, 15};
    EXPECT_EQ(CutOne(data, atMax, s).at(0).parts.at(0).size(), 101u);
    s.tolerance = 0;
    EXPECT_EQ(CutOne(data, TileId{2, 2, 1}, s).at(0).parts.at(0).size(), 101u);
    // Past maxzoom there are no tiles: the store magnifies those of maxzoom.
    s.maxZoom = 5;
    GeoJsonTileSource source("test", s);
    source.SetData(data);
    EXPECT_EQ(source.Zooms().back(), 5);
    DecodedTile tile;
    std::string e;
    EXPECT_EQ(source.ReadDecoded(TileId{6, 32, 31}, tile, e), TileSource::Absent);
}

TEST(ZqmapGeoJson, BadDataIsOneLineNamingItAndKeepsTheOldData) {
    GeoJsonTileSource source("route.json", GeoJsonTileSource::Settings());
    source.SetData(R"({"type": "Point", "coordinates": [1, 1]})");
    EXPECT_EQ(ErrorOf([&] { source.SetData("{\n  \"type\": }"); }),
              "route.json: not valid JSON at line 2, column 11: syntax error while parsing value - unexpected '}'; "
              "expected '[', '{', or a literal");
    EXPECT_EQ(ErrorOf([&] { source.SetData("[1, 2]"); }),
              "route.json: the data is no GeoJSON object (it has no \"type\")");
    EXPECT_EQ(ErrorOf([&] { source.SetData(R"({"type": "FeatureCollection"})"); }),
              "route.json: a FeatureCollection without a \"features\" array");
    EXPECT_EQ(ErrorOf([&] { source.SetData(std::string(100000, '[')); }),
              "route.json: arrays and objects nest deeper than 64 levels: no GeoJSON");
    EXPECT_EQ(source.Addresses(0).size(), 1u);  // the point is still there
    const std::string missing = (fs::path(ZQ_TEST_OUTPUT_DIR) / "no-such.geojson").string();
    EXPECT_EQ(ErrorOf([&] { GeoJsonTileSource::FromFile(missing, GeoJsonTileSource::Settings()); }),
              missing + ": cannot be read");
}

TEST(ZqmapTemplateSource, ReadsTheFilesItsTemplateNames) {
    const fs::path dir = ZqmapRun::Scratch("style-sources", "template");
    const std::string tile = zqmaptest::MvtTestTile::OneRoad();
    for (const char* name : {"2-1-1.mvt", "2-1-2.mvt", "2-1-1.tms.mvt", "3-9-9.mvt", "x-1-1.mvt"})
        std::ofstream(dir / name, std::ios::binary) << tile;
    zqmap::TemplateTileSource xyz((dir / "{z}-{x}-{y}.mvt").string(), false, 0, 24);
    // 3-9-9 lies outside zoom 3's grid of 8 x 8; the other names do not fit.
    EXPECT_EQ(xyz.Zooms(), std::vector<int>{2});
    EXPECT_EQ(xyz.Addresses(2).size(), 2u);
    zqmap::RawTile raw;
    std::string error;
    EXPECT_EQ(xyz.ReadTile(TileId{2, 1, 2}, raw, error), TileSource::Found);
    EXPECT_EQ(raw.bytes, tile);
    EXPECT_EQ(xyz.ReadTile(TileId{2, 3, 3}, raw, error), TileSource::Absent);
    // TMS rows count from the south: file row 1 of zoom 2 is row 2.
    zqmap::TemplateTileSource tms((dir / "{z}-{x}-{y}.tms.mvt").string(), true, 0, 24);
    ASSERT_EQ(tms.Addresses(2).size(), 1u);
    EXPECT_EQ(tms.Addresses(2)[0].y, 2);
    EXPECT_EQ(tms.PathOf(TileId{2, 1, 2}), (dir / "2-1-1.tms.mvt").string());
    // A template without placeholders is one file for every zoom the source allows.
    zqmap::TemplateTileSource one((dir / "2-1-1.mvt").string(), false, 1, 3);
    EXPECT_EQ(one.Zooms(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(one.ReadTile(TileId{3, 5, 2}, raw, error), TileSource::Found);
    EXPECT_EQ(ErrorOf([&] { zqmap::TemplateTileSource((dir / "{z}.png").string(), false, 0, 24).Zooms(); }),
              (dir / "{z}.png").string() + ": no file fits the tile template");
}

namespace {

/// A style in a scratch folder with a vector source read through a tile
/// template of `local://` names, a GeoJSON square drawn over it, and
/// sources the engine does not open.
struct TwoSources {
    fs::path dir;
    std::string style;

    explicit TwoSources(const std::string& name) : dir(ZqmapRun::Scratch("style-sources", name)) {
        fs::create_directories(dir / "tiles");
        // Zoom 0 is drawn at style zoom 0: one road along the equator.
        std::ofstream(dir / "tiles" / "0-0-0.mvt", std::ios::binary) << zqmaptest::MvtTestTile::OneRoad();
        std::ofstream(dir / "square.geojson") << Square(20, 40);
        style = (dir / "style.json").string();
        std::ofstream(style) << R"({"version": 8,
          "sources": {
            "roads": {"type": "vector", "tiles": ["local://tiles/{z}-{x}-{y}.mvt"], "maxzoom": 0,
                      "attribution": "<a href=\"https://example.org\">&copy; Roads</a>"},
            "areas": {"type": "geojson", "data": "square.geojson", "attribution": "Areas"},
            "sky": {"type": "video", "urls": ["sky.mp4"]},
            "far": {"type": "vector", "url": "https://example.org/tiles.json"}},
          "layers": [
            {"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
            {"id": "road", "type": "line", "source": "roads", "source-layer": "road",
             "paint": {"line-color": "#000000", "line-width": 6}},
            {"id": "area", "type": "fill", "source": "areas", "paint": {"fill-color": "#ff0000"}}]})";
    }
    static std::string Square(double from, double to) {
        const std::string a = std::to_string(from), b = std::to_string(to);
        return R"({"type": "Polygon", "coordinates": [[[)" + a + "," + a + "],[" + b + "," + a + "],[" + b + "," + b +
               "],[" + a + "," + b + "]]]}";
    }
};

// A 128-pixel frame about `centre`, at `zoom` of 256-pixel tiles.
ZQ_Common::CGraphics Draw(zqmap::MapScene& scene, StyleSources& sources,
                          ZQ_Common::CZQPointDouble centre = ZQ_Common::CZQPointDouble(0, 0), double zoom = 1) {
    ZQ_Common::CZQMapObject map(128, 128);
    scene.Install(map);
    ZQ_Common::CZQMapCamera camera(map);
    const double scale = zqmap::WebMercator::ScaleForZoom(zoom);
    camera.Focus(ZQ_Common::CZQPointDouble(64, 64));
    camera.Scale(scale, scale);
    camera.Center(centre);
    map.Update(0, 0);
    for (const StyleSources::Entry& e : sources.Entries()) {
        e.store->Request(map.MapView(), false, false);
        e.store->WaitIdle();
    }
    camera.Draw(scene.Background(map));
    ZQ_Common::CGraphics picture = *map.GetGraphics();
    scene.Remove(map);
    return picture;
}

StyleSources::Settings Quiet() {
    StyleSources::Settings s;
    s.store.loaderThread = false;
    return s;
}

}  // namespace

TEST(ZqmapStyleSources, OpensTheStylesLocalSourcesAndDrawsThemTogether) {
    const TwoSources t("together");
    const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(t.style, zqmap::MapScene::StyleOptions());
    StyleSources sources(style, Quiet());
    ASSERT_EQ(sources.Entries().size(), 2u);
    EXPECT_TRUE(sources.IsGeoJson("areas"));
    EXPECT_FALSE(sources.IsGeoJson("roads"));
    EXPECT_EQ(sources.For("sky"), nullptr);
    // In the sources' name order.
    EXPECT_EQ(sources.Warnings(),
              (std::vector<std::string>{
                  "source 'far': 'https://example.org/tiles.json' is no local file (remote sources are not read); its "
                  "layers are not drawn",
                  "source 'sky': sources of type 'video' are not drawn; its layers are not drawn"}));
    // The credits as text, each once.
    EXPECT_EQ(sources.Credit(), "Areas | \u00A9 Roads");
    EXPECT_EQ(sources.Resolve("local://tiles/a.mvt"), t.dir.string() + "/tiles/a.mvt");
    EXPECT_EQ(sources.Resolve("pmtiles://x.pmtiles"), t.dir.string() + "/x.pmtiles");
    EXPECT_EQ(sources.Resolve("https://example.org/streets.json"), "");

    zqmap::MapScene scene(sources, style);
    const ZQ_Common::CGraphics picture = Draw(scene, sources);
    // The road along the equator from the vector tiles, the square from the GeoJSON file.
    EXPECT_EQ(picture.GetPixel(10, 64) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(picture.GetPixel(106, 22) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(picture.GetPixel(21, 22) & 0xFFFFFF, 0xFFFFFFu);

    // A host moves the square: the source's data is replaced and read again.
    sources.SetGeoJson("areas", TwoSources::Square(-40, -20));
    const ZQ_Common::CGraphics moved = Draw(scene, sources);
    EXPECT_EQ(moved.GetPixel(106, 22) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(moved.GetPixel(21, 106) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(moved.GetPixel(10, 64) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(ErrorOf([&] { sources.SetGeoJson("roads", "{}"); }), "the style has no GeoJSON source 'roads'");

    // The same with the stores' loader threads: replaced data is read again
    // whole, and nothing of the old data comes back.
    StyleSources::Settings threaded = Quiet();
    threaded.store.loaderThread = true;
    StyleSources live(style, threaded);
    zqmap::MapScene liveScene(live, style);
    EXPECT_EQ(Draw(liveScene, live).GetPixel(106, 22) & 0xFFFFFF, 0xFF0000u);
    for (int k = 0; k < 20; ++k) {
        const bool west = k % 2 == 0;
        live.SetGeoJson("areas", west ? TwoSources::Square(-40, -20) : TwoSources::Square(20, 40));
        const ZQ_Common::CGraphics frame = Draw(liveScene, live);
        EXPECT_EQ(frame.GetPixel(21, 106) & 0xFFFFFF, west ? 0xFF0000u : 0xFFFFFFu) << k;
        EXPECT_EQ(frame.GetPixel(106, 22) & 0xFFFFFF, west ? 0xFFFFFFu : 0xFF0000u) << k;
    }
}

TEST(ZqmapStyleSources, AHostsTilesServeTheVectorSourcesItDidNotOpen) {
    const TwoSources t("fill");
    const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(t.style, zqmap::MapScene::StyleOptions());
    StyleSources::Settings settings = Quiet();
    settings.vector = false;  // as with zqmap's --tiles
    StyleSources sources(style, settings);
    ASSERT_EQ(sources.Entries().size(), 1u);  // the GeoJSON source alone
    zqmap::TileStore::Settings store;
    store.loaderThread = false;
    store.zoomOffset = -1;
    sources.Fill(
        std::unique_ptr<zqmap::TileStore>(new zqmap::TileStore(TileSource::Open((t.dir / "tiles").string()), store)),
        style, "Given");
    // The filled store serves both vector sources; the remote one is no longer warned of.
    EXPECT_EQ(sources.For("roads"), sources.For("far"));
    EXPECT_EQ(sources.Warnings().size(), 1u);
    EXPECT_EQ(sources.Credit(), "Areas | \u00A9 Roads");
    sources.SetCredit("");
    EXPECT_EQ(sources.Credit(), "");
    zqmap::MapScene scene(sources, style);
    const ZQ_Common::CGraphics picture = Draw(scene, sources);
    EXPECT_EQ(picture.GetPixel(10, 64) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(picture.GetPixel(106, 22) & 0xFFFFFF, 0xFF0000u);
}

TEST(ZqmapStyleSources, AMissingPatternLeavesItsAreaUnpaintedWithOneWarning) {
    const fs::path dir = ZqmapRun::Scratch("style-sources", "pattern");
    const std::string path = (dir / "style.json").string();
    std::ofstream(path) << R"({"version": 8,
      "sources": {"areas": {"type": "geojson", "data": )" +
                               TwoSources::Square(-40, 40) + R"(}},
      "layers": [
        {"id": "bg", "type": "background", "paint": {"background-color": "#00ff00"}},
        {"id": "water", "type": "fill", "source": "areas", "paint": {"fill-color": "#000000", "fill-pattern": "wave"}}]})";
    const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(path, zqmap::MapScene::StyleOptions());
    StyleSources sources(style, Quiet());
    zqmap::MapScene scene(sources, style);
    const ZQ_Common::CGraphics picture = Draw(scene, sources);
    EXPECT_EQ(picture.GetPixel(64, 64) & 0xFFFFFF, 0x00FF00u);  // not black
    size_t named = 0;
    for (const std::string& w : scene.Warnings())
        if (w == "layer 'water' fill-pattern: 'wave' is not in the sprite; its areas are not drawn") ++named;
    EXPECT_EQ(named, 1u);
}

TEST(ZqmapStyleSources, WhatNeighbouringTilesBothHoldIsDrawnOnce) {
    // At style zoom 1 four tiles meet at the centre, and each holds what
    // lies near it in its buffer: a translucent circle there, and the rim of
    // an unfilled square that spans all four.
    const fs::path dir = ZqmapRun::Scratch("style-sources", "once");
    const std::string path = (dir / "style.json").string();
    std::ofstream(path) << R"j({"version": 8,
      "sources": {"points": {"type": "geojson", "data": {"type": "Point", "coordinates": [0.5, 0.5]}},
                  "areas": {"type": "geojson", "buffer": 16, "data": )j" +
                               TwoSources::Square(-15, 15) + R"j(}},
      "layers": [
        {"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
        {"id": "rim", "type": "fill", "source": "areas",
         "paint": {"fill-color": "rgba(0, 0, 0, 0)", "fill-outline-color": "#ff0000"}},
        {"id": "dot", "type": "circle", "source": "points",
         "paint": {"circle-color": "#000000", "circle-opacity": 0.5, "circle-radius": 8}}]})j";
    const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(path, zqmap::MapScene::StyleOptions());
    StyleSources sources(style, Quiet());
    zqmap::MapScene scene(sources, style);
    const ZQ_Common::CGraphics picture = Draw(scene, sources, ZQ_Common::CZQPointDouble(0, 0), 2);
    // Half black over white, once: not the quarter or less left by two or four circles.
    const unsigned long dot = picture.GetPixel(64, 64) & 0xFF;
    EXPECT_GE(dot, 0x70u);
    EXPECT_LE(dot, 0x90u);
    // The square's rim along its edges (about 43 pixels from the centre),
    // and no line where a tile's buffer (16 pixels) cuts the square.
    int west = 0, east = 0, between = 0;
    for (int x = 0; x < 128; ++x) {
        // Red, or red faded a little towards the white ground.
        const auto red = [](unsigned long c) { return (c & 0xFF0000) == 0xFF0000 && (c & 0xFF) < 0x60; };
        (x < 30 ? west : x > 98 ? east : between) += red(picture.GetPixel(x, 100)) || red(picture.GetPixel(100, x));
    }
    EXPECT_GT(west, 0);
    EXPECT_GT(east, 0);
    EXPECT_EQ(between, 0);
}

TEST(ZqmapStyleSources, ACircleLayerDrawsAtEveryVertexOfLinesAndAreas) {
    const fs::path dir = ZqmapRun::Scratch("style-sources", "vertices");
    const std::string path = (dir / "style.json").string();
    std::ofstream(path) << R"({"version": 8,
      "sources": {"shapes": {"type": "geojson", "data": {"type": "FeatureCollection", "features": [
        {"type": "Feature", "geometry": {"type": "LineString", "coordinates": [[-20, 10], [20, 10]]}},
        {"type": "Feature", "geometry": {"type": "Polygon", "coordinates": [[[-20, -10], [20, -10], [0, -20], [-20, -10]]]}}]}}},
      "layers": [
        {"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
        {"id": "dots", "type": "circle", "source": "shapes", "paint": {"circle-color": "#000000", "circle-radius": 4}}]})";
    const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(path, zqmap::MapScene::StyleOptions());
    StyleSources sources(style, Quiet());
    zqmap::MapScene scene(sources, style);
    const ZQ_Common::CGraphics picture = Draw(scene, sources);
    // 20 degrees are 28 pixels at style zoom 0, 10 of latitude 14: a dot at
    // each vertex, none between.
    const auto at = [&](int x, int y) { return picture.GetPixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(64 - 28, 64 - 14), 0x000000u);
    EXPECT_EQ(at(64 + 28, 64 - 14), 0x000000u);
    EXPECT_EQ(at(64, 64 - 14), 0xFFFFFFu);
    EXPECT_EQ(at(64 - 28, 64 + 14), 0x000000u);
    EXPECT_EQ(at(64 + 28, 64 + 14), 0x000000u);
    EXPECT_EQ(at(64, 64 + 14), 0xFFFFFFu);
}

TEST(ZqmapStyleSources, TheCreditIsTheSourcesOwnOrTheOptions) {
    const TwoSources t("credit");
    struct Case {
        std::vector<std::string> extra;
        bool box;
    };
    const fs::path out = ZqmapRun::Scratch("style-sources", "credit-out");
    for (const Case& c :
         {Case{{}, true}, Case{{"--attribution", "off"}, false}, Case{{"--attribution", "Mine"}, true}}) {
        std::vector<std::string> args = {"render",
                                         "--style",
                                         t.style,
                                         "--center",
                                         "0,0",
                                         "--zoom",
                                         "1",
                                         "--size",
                                         "320x200",
                                         "--out",
                                         (out / "f.png").string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ZqmapRun::Outcome r = ZqmapRun::Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        ZQ_Common::CPixelBuffer png;
        ASSERT_TRUE(png.LoadPng((out / "f.png").string()));
        // The credit's dark text in the bottom-right corner, or the white map.
        int dark = 0;
        for (int y = 185; y < 200; ++y)
            for (int x = 240; x < 320; ++x)
                if ((png.GetPixel(x, y) & 0xFF) < 0x80) ++dark;
        EXPECT_EQ(dark > 10, c.box) << (c.extra.empty() ? "default" : c.extra[1]);
    }
}

TEST(ZqmapStyleSources, RasterTilesAreDrawnWithTheirPaint) {
    const fs::path dir = ZqmapRun::Scratch("style-sources", "raster");
    fs::create_directories(dir / "tiles");
    // One pure red tile of 256 pixels, and a tile that is no picture.
    ASSERT_TRUE(ZQ_Common::CPixelBuffer(256, 256, 0xFF0000).SavePng((dir / "tiles" / "0-0-0.png").string()));
    struct Case {
        const char* paint;
        unsigned long centre;  // over a white background
    };
    const Case cases[] = {
        {"{}", 0xFF0000},
        {R"({"raster-opacity": 0.5})", 0xFF7F7F},
        {R"({"raster-saturation": -1})", 0x555555},
        {R"({"raster-brightness-max": 0})", 0x000000},
        {R"({"raster-brightness-min": 1})", 0xFFFFFF},
        {R"({"raster-hue-rotate": 120})", 0x00FF00},
        {R"({"raster-contrast": -1})", 0x808080},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / "style.json").string();
        std::ofstream(path) << R"({"version": 8,
          "sources": {"sat": {"type": "raster", "tileSize": 256, "tiles": ["local://tiles/{z}-{x}-{y}.png"]}},
          "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
                     {"id": "sat", "type": "raster", "source": "sat", "paint": )" +
                                   std::string(c.paint) + "}]}";
        const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(path, zqmap::MapScene::StyleOptions());
        ASSERT_TRUE(style.Warnings().empty()) << style.Warnings().front();
        StyleSources sources(style, Quiet());
        zqmap::MapScene scene(sources, style);
        const ZQ_Common::CGraphics picture = Draw(scene, sources);
        const unsigned long got = picture.GetPixel(64, 64) & 0xFFFFFF;
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.centre >> shift) & 0xFF), 2)
                << c.paint << std::hex << " got " << got;
    }
}

namespace {

// A JPEG of w × h pixels, red left of the middle and blue right of it
// (grey when `grey`), written by libjpeg as a tile server would.
std::string JpegHalves(int w, int h, bool grey) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        const bool left = x < w / 2;
        if (grey) {
            row[x] = left ? 0x40 : 0xC0;
        } else {
            row[3 * x] = left ? 0xFF : 0;
            row[3 * x + 2] = left ? 0 : 0xFF;
        }
    }
    while (info.next_scanline < info.image_height) {
        unsigned char* line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

}  // namespace

TEST(ZqmapStyleSources, RasterTilesAreReadFromPngAndJpegAndOtherBytesRefused) {
    DecodedTile tile;
    std::string error;
    // Colour and grey JPEG tiles: opaque pixels of their colours (within
    // the format's loss), the tile's bounds set.
    for (bool grey : {false, true}) {
        ASSERT_TRUE(zqmap::RasterDecoder::Decode(JpegHalves(256, 256, grey), TileId{1, 1, 0}, tile, error, nullptr))
            << error;
        ASSERT_TRUE(tile.image);
        ASSERT_EQ(tile.image->Width(), 256);
        const uint32_t* px = tile.image->Data();
        const size_t words = static_cast<size_t>(tile.image->Stride()) / 4;
        const uint32_t left = px[100 * words + 20], right = px[100 * words + 230];
        const uint32_t wantLeft = grey ? 0xFF404040u : 0xFFFF0000u, wantRight = grey ? 0xFFC0C0C0u : 0xFF0000FFu;
        for (int shift : {24, 16, 8, 0}) {
            EXPECT_NEAR(static_cast<int>(left >> shift & 0xFF), static_cast<int>(wantLeft >> shift & 0xFF), 6) << grey;
            EXPECT_NEAR(static_cast<int>(right >> shift & 0xFF), static_cast<int>(wantRight >> shift & 0xFF), 6)
                << grey;
        }
        EXPECT_EQ(tile.id.z, 1);
    }
    // Refused with the reason, never a crash: a JPEG cut short, one that is
    // only its first bytes, one too large, bytes of neither format.
    const std::string whole = JpegHalves(64, 64, false);
    struct Case {
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {whole.substr(0, whole.size() / 2), "the JPEG picture cannot be read"},
        {"\xFF\xD8\xFFxx", "the JPEG picture cannot be read"},
        {JpegHalves(4100, 8, false), "a JPEG picture of 4100 x 8 pixels"},
        {"plain text", "neither a PNG nor a JPEG picture"},
    };
    for (const Case& c : cases) {
        tile = DecodedTile();
        error.clear();
        EXPECT_FALSE(zqmap::RasterDecoder::Decode(c.bytes, TileId{0, 0, 0}, tile, error, nullptr)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_FALSE(tile.image) << c.reason;
    }
}

TEST(ZqmapStyleSources, RasterTilesLieWhereTheExactCentrePutsThem) {
    // The view places the map by whole pixels; the picture must not follow
    // it. One 256-pixel tile, red left of longitude 0 and blue right of it,
    // at its own zoom: with the centre a quarter pixel east of 0 the edge
    // lies a quarter pixel left of the frame's middle, so the pixel left of
    // the middle is a quarter blue; a quarter pixel west, that pixel is red.
    const fs::path dir = ZqmapRun::Scratch("style-sources", "raster-place");
    fs::create_directories(dir / "tiles");
    ZQ_Common::CPixelBuffer halves(256, 256, 0xFF0000);
    for (int y = 0; y < 256; ++y)
        for (int x = 128; x < 256; ++x) halves.Data()[y * (halves.Stride() / 4) + x] = 0xFF0000FFu;
    ASSERT_TRUE(halves.SavePng((dir / "tiles" / "0-0-0.png").string()));
    const std::string path = (dir / "style.json").string();
    std::ofstream(path) << R"({"version": 8,
      "sources": {"sat": {"type": "raster", "tileSize": 256, "maxzoom": 0, "tiles": ["local://tiles/{z}-{x}-{y}.png"]}},
      "layers": [{"id": "sat", "type": "raster", "source": "sat", "paint": {"raster-fade-duration": 0}}]})";
    const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(path, zqmap::MapScene::StyleOptions());
    StyleSources sources(style, Quiet());
    zqmap::MapScene scene(sources, style);
    const double quarter = 0.25 * 360.0 / 256;  // degrees of a quarter pixel at zoom 0
    struct Case {
        double lon;
        int blue63, blue64;  // the blue of pixels 63 and 64 on the middle row
    };
    for (const Case& c : {Case{quarter, 64, 255}, Case{-quarter, 0, 191}}) {
        const ZQ_Common::CGraphics picture = Draw(scene, sources, ZQ_Common::CZQPointDouble(c.lon, 0), 0);
        EXPECT_NEAR(static_cast<int>(picture.GetPixel(63, 64) & 0xFF), c.blue63, 3) << c.lon;
        EXPECT_NEAR(static_cast<int>(picture.GetPixel(64, 64) & 0xFF), c.blue64, 3) << c.lon;
    }
}

TEST(ZqmapStyleSources, NoRasterTilesAreDrawnBelowTheSourcesMinzoom) {
    const fs::path dir = ZqmapRun::Scratch("style-sources", "raster-minzoom");
    fs::create_directories(dir / "tiles");
    const ZQ_Common::CPixelBuffer red(256, 256, 0xFF0000);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            ASSERT_TRUE(
                red.SavePng((dir / "tiles" / ("2-" + std::to_string(x) + "-" + std::to_string(y) + ".png")).string()));
    const std::string path = (dir / "style.json").string();
    std::ofstream(path) << R"({"version": 8,
      "sources": {"sat": {"type": "raster", "tileSize": 256, "minzoom": 2, "maxzoom": 2,
                          "tiles": ["local://tiles/{z}-{x}-{y}.png"]}},
      "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
                 {"id": "sat", "type": "raster", "source": "sat"}]})";
    const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(path, zqmap::MapScene::StyleOptions());
    StyleSources sources(style, Quiet());
    zqmap::MapScene scene(sources, style);
    // At the source's own zoom the tiles show; a zoom below, the reference
    // draws nothing rather than shrinking them.
    EXPECT_EQ(Draw(scene, sources, ZQ_Common::CZQPointDouble(0, 0), 2).GetPixel(64, 64) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Draw(scene, sources, ZQ_Common::CZQPointDouble(0, 0), 1).GetPixel(64, 64) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ZqmapStyleSources, TouchingAreasMeetWithoutALightSeamWithSubPixelPlacement) {
    // Two black squares sharing an edge a third of a pixel into a column,
    // on white: filled by area each would cover part of that column, the two
    // parts laid over each other leaving it grey; the column is the
    // square's whose area holds its middle, and the edge is shaded by the
    // outline of each.
    const fs::path dir = ZqmapRun::Scratch("style-sources", "seam");
    const std::string path = (dir / "style.json").string();
    // At style zoom 1 (zoom 2 of 256-pixel tiles) a pixel is 360 / 1024 degrees.
    const double edge = (5 + 1 / 3.0) * 360 / 1024;
    std::ofstream(path) << R"({"version": 8,
      "sources": {"areas": {"type": "geojson", "data": {"type": "FeatureCollection", "features": [
        {"type": "Feature", "geometry": {"type": "Polygon", "coordinates": [[[-10, -10], [)" +
                               std::to_string(edge) + R"(, -10], [)" + std::to_string(edge) +
                               R"(, 10], [-10, 10], [-10, -10]]]}},
        {"type": "Feature", "geometry": {"type": "Polygon", "coordinates": [[[)" +
                               std::to_string(edge) + R"(, -10], [10, -10], [10, 10], [)" + std::to_string(edge) +
                               R"(, 10], [)" + std::to_string(edge) + R"(, -10]]]}}]}}},
      "layers": [
        {"id": "bg", "type": "background", "paint": {"background-color": "#ffffff"}},
        {"id": "areas", "type": "fill", "source": "areas", "paint": {"fill-color": "#000000"}}]})";
    const zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(path, zqmap::MapScene::StyleOptions());
    StyleSources sources(style, Quiet());
    zqmap::MapScene scene(sources, style);
    scene.SubPixel(true);
    const ZQ_Common::CGraphics picture = Draw(scene, sources, ZQ_Common::CZQPointDouble(0, 0), 2);
    // The shared edge runs down column 64 + 5 = 69; rows 60 … 68 lie well inside.
    for (int y = 60; y <= 68; ++y)
        for (int x = 66; x <= 72; ++x) EXPECT_EQ(picture.GetPixel(x, y) & 0xFFFFFF, 0u) << x << ", " << y;
}
