// The command line: every mistake gives one line naming the file or option
// and the exit status 2 (usage) or 1 (data); the commands run on the sample.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "FixtureTiles.h"
#include "MvtTestTile.h"
#include "SampleTiles.h"
#include "ZQMap.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZqmapRun.h"
#include "cli/Commands.h"
#include "cli/TileEventText.h"

namespace fs = std::filesystem;
using zqmaptest::MvtTestTile;

namespace {

using Outcome = zqmaptest::ZqmapRun::Outcome;

Outcome Zqmap(const std::vector<std::string>& args) { return zqmaptest::ZqmapRun::Run(args); }

// The group name keeps these folders apart from those of the archive tests.
fs::path Scratch(const std::string& name) { return zqmaptest::ZqmapRun::Scratch("zqmap-cli", name); }

std::string RoadTile() { return MvtTestTile::OneRoad(); }

}  // namespace

TEST(ZqmapCli, MistakesGiveOneLineAndTheirExitStatus) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const fs::path dir = Scratch("errors");
    std::ofstream(dir / "5-1-1.mvt", std::ios::binary) << "this is not a vector tile\n";
    std::ofstream(dir / "text.mbtiles") << "plain text, no database";
    {
        sqlite3* db = nullptr;
        sqlite3_open((dir / "bare.mbtiles").c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE metadata (name TEXT, value TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    fs::create_directories(dir / "no-tiles");
    std::ofstream(dir / "broken-style.json") << "{\"version\": 8,\n \"layers\": [{\"id\": \"a\",]}";
    std::ofstream(dir / "v7-style.json") << "{\"version\": 7, \"layers\": []}";
    // A style whose source names local tiles (relative to the style): read without --tiles.
    std::ofstream(dir / "own-source.json")
        << "{\"version\": 8, \"sources\": {\"s\": {\"type\": \"vector\", \"url\": \"no-tiles\"}}, \"layers\": []}";
    const std::string d = dir.string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"frobnicate"}, 2, "zqmap: unknown command 'frobnicate' (see zqmap --help)"},
        {{"render", "--bogus"}, 2, "zqmap render: unknown option '--bogus' (see zqmap render --help)"},
        {{"render", "stray"}, 2, "unexpected argument 'stray'"},
        {{"render", "--zoom"}, 2, "option '--zoom' needs a value (Z)"},
        {{"render", "--zoom", "near"}, 2, "--zoom needs a number, not 'near'"},
        {{"render", "--zoom", "23"}, 2, "--zoom 23 is out of range (0 to 22)"},
        {{"render", "--zoom", "nan"}, 2, "--zoom needs a number"},
        {{"render", "--zoom", "14", "--scale", "0.0001"}, 2, "give --zoom or --scale, not both"},
        {{"render", "--scale", "0"}, 2, "--scale must be above 0"},
        {{"render", "--scale", "1e-12"}, 2, "is too small: pixel coordinates would overflow"},
        {{"render", "--size", "800by480"}, 2, "--size needs WIDTHxHEIGHT in pixels"},
        {{"render", "--size", "10x10"}, 2, "--size 10x10 is out of range"},
        {{"render", "--size", "100000x480"}, 2, "is out of range"},
        {{"render", "--center", "100.5"}, 2, "--center needs two numbers A,B"},
        {{"render", "--center", "200,13"}, 2, "longitude 200,13 is outside -180 to 180"},
        {{"render", "--center", "100,89"}, 2, "latitude is outside"},
        {{"render", "--rotate", "720"}, 2, "--rotate 720 is out of range"},
        {{"render", "--tilt", "40"}, 2, "--tilt needs --3d"},
        {{"render", "--3d", "--tilt", "5"}, 2, "--tilt 5 is out of range (20 to 90)"},
        {{"render", "--3d=yes"}, 2, "option '--3d' takes no value"},
        {{"render", "--lang", "xx"}, 2, "unknown --lang 'xx'"},
        {{"pan", "--step", "0,0"}, 2, "--step 0,0 does not scroll"},
        {{"pan", "--step", "1.5,0"}, 2, "--step needs whole pixels"},
        {{"pan", "--step", "500,0"}, 2, "larger than half the picture"},
        {{"pan", "--frames", "0"}, 2, "--frames 0 is out of range"},
        {{"drive", "--frames", "2.5"}, 2, "--frames needs a whole number"},
        {{"info", "--zoom", "3"}, 2, "zqmap info: unknown option '--zoom'"},
        {{"render", "--tiles", d + "/missing"}, 1, d + "/missing: no such file or folder"},
        {{"render", "--tiles", d + "/no-tiles"}, 1, "no-tiles: no {z}-{x}-{y}.mvt or .mvt.gz tiles in the folder"},
        {{"info", "--tiles", d + "/5-1-1.mvt"}, 1, "5-1-1.mvt: not a vector tile: unknown protobuf wire type"},
        {{"info", "--tiles", d + "/text.mbtiles"}, 1, "text.mbtiles: not an SQLite database"},
        {{"info", "--tiles", d + "/bare.mbtiles"}, 1, "bare.mbtiles: not an MBTiles file: it lacks the tiles table"},
        {{"render", "--tiles", sample, "--out", "/proc/zqmap/x.png"}, 1, "/proc/zqmap/x.png: no folder /proc/zqmap"},
        {{"render", "--style", d + "/missing.json"}, 1, d + "/missing.json: cannot open the style"},
        {{"pan", "--style", d + "/broken-style.json"},
         1,
         "broken-style.json:2:24: malformed JSON: syntax error while parsing object key"},
        {{"drive", "--style", d + "/v7-style.json"}, 1, "v7-style.json: only version 8 styles are supported"},
        {{"style", "--style", d}, 1, ": not a file"},
        {{"render", "--style", d + "/own-source.json"},
         1,
         "no-tiles: no {z}-{x}-{y}.mvt or .mvt.gz tiles in the folder"},
        {{"render", "--style", d + "/own-source.json", "--tiles", d + "/missing"}, 1, d + "/missing: no such file"},
        {{"style", "--zoom", "30"}, 2, "--zoom 30 is out of range (0 to 22)"},
        {{"render", "--style", "nosuch"}, 2, "no style named 'nosuch' (known: day, night, osm-qa"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Outcome o = Zqmap(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line: " << o.err;
        EXPECT_EQ(o.out, "");
    }
}

TEST(ZqmapCli, WithoutTheSampleTheMessageSaysHowToFetchIt) {
    const char* old = std::getenv("ZQMAP_TILES");
    const std::string saved = old ? old : "";
    setenv("ZQMAP_TILES", "/nonexistent/zqmap-sample", 1);
    const Outcome o = Zqmap({"info"});
    if (old)
        setenv("ZQMAP_TILES", saved.c_str(), 1);
    else
        unsetenv("ZQMAP_TILES");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("/nonexistent/zqmap-sample: no such file or folder; run scripts/fetch-sample-data.sh"),
              std::string::npos)
        << o.err;
}

// A third-party style asked for by name in a build whose link to the fetched
// styles leads nowhere names the fetch script; an installed data folder
// without them (no link) does not, as the script is not there.
TEST(ZqmapCli, AThirdPartyStyleNotFetchedNamesTheFetchScript) {
    const fs::path dir = Scratch("unfetched");
    const char* old = std::getenv("ZQMAP_DATA");
    const std::string saved = old ? old : "";
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "build tree" : "installed");
        const fs::path data = dir / (link ? "build" : "installed");
        fs::create_directories(data / "styles");
        std::ofstream(data / "styles" / "day.json") << "{\"version\": 8, \"layers\": []}";
        if (link) fs::create_directory_symlink(dir / "never-fetched", data / "styles" / "third-party");
        setenv("ZQMAP_DATA", data.c_str(), 1);
        const Outcome o = Zqmap({"render", "--style", "bright-v9"});
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find("no style named 'bright-v9' (known: day"), std::string::npos) << o.err;
        EXPECT_EQ(o.err.find("run scripts/fetch-sample-data.sh") != std::string::npos, link) << o.err;
    }
    if (old)
        setenv("ZQMAP_DATA", saved.c_str(), 1);
    else
        unsetenv("ZQMAP_DATA");
}

TEST(ZqmapCli, HelpAndUsage) {
    // Giving no command is a usage mistake: the help goes to the error stream with status 2. Help
    // that was asked for goes to standard output with status 0.
    const Outcome none = Zqmap({});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("Usage: zqmap <command>"), std::string::npos);
    // Only commands whose help lists --tiles PATH can be in this list, because the loop checks for
    // that option.
    for (const char* command : {"render", "pan", "drive", "info", "demo"}) {
        SCOPED_TRACE(command);
        const Outcome o = Zqmap({command, "--help"});
        EXPECT_EQ(o.status, 0);
        EXPECT_NE(o.out.find(std::string("Usage: zqmap ") + command + " [options]"), std::string::npos);
        EXPECT_NE(o.out.find("--tiles PATH"), std::string::npos);
        EXPECT_EQ(o.err, "");
    }
    EXPECT_EQ(Zqmap({"--help"}).status, 0);
}

// A corrupt tile among good ones: one warning naming it, and the rest render.
TEST(ZqmapCli, ACorruptTileIsSkippedWithAWarningAndTheRestRender) {
    // Three neighbouring tiles in one row, at columns 13080 to 13082: one plain, one gzipped and
    // one damaged. The folder therefore also mixes both file endings.
    const fs::path dir = Scratch("mixed");
    std::ofstream(dir / "14-13080-7700.mvt", std::ios::binary) << RoadTile();
    std::ofstream(dir / "14-13081-7700.mvt.gz", std::ios::binary) << MvtTestTile::Gzip(RoadTile());
    const std::string good = RoadTile();
    // Dropping the last four bytes leaves the layer's length prefix claiming more than the file
    // holds. The layer cannot be read whole, so the warning gives its index, 0, instead of its
    // name.
    std::ofstream(dir / "14-13082-7700.mvt", std::ios::binary) << good.substr(0, good.size() - 4);
    const std::string png = (dir / "mixed.png").string();
    const Outcome o = Zqmap({"render", "--tiles", dir.string(), "--size", "320x200", "--zoom", "14", "--out", png});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("zqmap: warning: " + (dir / "14-13082-7700.mvt").string() + ": layer 0: truncated data"),
              std::string::npos)
        << o.err;
    // One line in total: the good tiles, the gzipped one included, must cause no warning of their
    // own.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.out.find("wrote " + png), std::string::npos);
    EXPECT_TRUE(fs::exists(png));
    // Loading the picture shows that a readable PNG was written, and its size must be the one
    // given with --size.
    ZQ_Common::CPixelBuffer picture;
    ASSERT_TRUE(picture.LoadPng(png));
    EXPECT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.Height(), 200);
}

// A defect inside one feature loses only that feature: one warning naming
// the tile, the layer and the feature, and the tile's other features draw.
// A run of more than four frames whose standard error is no terminal (here
// a string) gets no progress bar: no carriage returns in a log.
TEST(ZqmapCli, AFeatureDefectLosesOnlyThatFeatureAndALogGetsNoProgressBar) {
    const fs::path dir = Scratch("feature-defect");
    MvtTestTile::Layer l;
    l.name = "road";
    l.keys = {"class"};
    l.values = {"primary"};
    // Tags are pairs of indexes into keys and values, so {0, 0} reads as class = primary. The line
    // runs at y 2048, half of the default extent of 4096, from the tile's left edge to its right.
    MvtTestTile::Feature f;
    f.tags = {0, 0};
    f.geometry = MvtTestTile::LineGeometry({0, 2048, 4096, 2048});
    // Copied from the good feature, so the tags are the only difference: a key index without its
    // value index.
    MvtTestTile::Feature odd = f;
    odd.tags = {0};
    // The damaged feature comes second, which makes it "feature 1" in the warning, counting from
    // 0.
    l.features = {f, odd};
    const fs::path tile = dir / "14-13080-7700.mvt";
    std::ofstream(tile, std::ios::binary) << MvtTestTile::Encode({l});
    const std::string png = (dir / "one.png").string();
    const Outcome o = Zqmap({"render", "--tiles", dir.string(), "--size", "320x200", "--zoom", "14", "--out", png});
    EXPECT_EQ(o.status, 0) << o.err;
    // Compared as a whole, so any further warning would fail the test.
    EXPECT_EQ(o.err, "zqmap: warning: " + tile.string() +
                         ": layer 'road': feature 1: odd number of tag indexes; feature left out\n");
    ZQ_Common::CPixelBuffer picture;
    ASSERT_TRUE(picture.LoadPng(png));
    // The good road crosses the middle of the picture.
    const uint32_t* middle = picture.Data() + 100 * picture.Width() + 160;
    // The middle pixel is row 100, column 160 of the 320 by 200 picture. The first pixel is its
    // top left corner, which the horizontal road does not reach, so it stands for the background.
    const uint32_t corner = *picture.Data();
    EXPECT_NE(*middle, corner) << "the road's good feature is drawn";

    // Eight frames is above the limit of four, so only the missing terminal can suppress the bar.
    // Standard error need not be empty, since the damaged feature is read again; it must only hold
    // no carriage return. The tile folder now contains one.png as well, which must not disturb the
    // run.
    const Outcome pan = Zqmap({"pan", "--tiles", dir.string(), "--size", "320x200", "--zoom", "14", "--frames", "8",
                               "--out", (dir / "pan").string()});
    EXPECT_EQ(pan.status, 0) << pan.err;
    EXPECT_EQ(pan.err.find('\r'), std::string::npos) << pan.err;
}

// The expected numbers belong to this sample and change with it. A zoom 12 tile is 360 / 4096 =
// 0.087890625 degrees wide, so the bounds span 8 columns, and with 5 rows that makes the 40 tiles.
// The road total is its parts added up, 6646 + 36 = 6682. The column spacing in the strings is
// checked too.
TEST(ZqmapCli, InfoListsTheSampleLayersAndBounds) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const Outcome o = Zqmap({"info", "--tiles", sample});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("loaded:  40 tiles at zoom 12"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("bounds:  100.195312,13.496473 .. 100.898438,13.923404"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("road                   6682  (6646 lines, 36 polygons)"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("place_label             452  (452 points)"), std::string::npos) << o.out;
}

// One rule for every output: a folder the user names must exist, and the
// error names the path as given (not a file zqmap writes on the way); a
// folder of pictures is made when the folder it lies in exists.
TEST(ZqmapCli, AnOutputInAMissingFolderIsAnErrorNamingThePathGiven) {
    const std::string fixture = zqmaptest::FixtureTiles::Folder();
    const fs::path dir = Scratch("output-paths");
    const std::string missing = (dir / "missing").string();
    const std::string small[] = {"--size", "160x120"};
    struct Case {
        std::vector<std::string> args;
        std::string given;
    } const cases[] = {
        {{"render", "--tiles", fixture, "--out", missing + "/x.png"}, missing + "/x.png"},
        {{"pan", "--tiles", fixture, "--frames", "2", "--out", missing + "/pan"}, missing + "/pan"},
        {{"drive", "--tiles", fixture, "--frames", "2", "--out", missing + "/drive"}, missing + "/drive"},
        {{"demo", "--tiles", fixture, "--out", missing + "/demo"}, missing + "/demo"},
        {{"view", "--tiles", fixture, "--fbdev", missing + "/fb.raw"}, missing + "/fb.raw"},
        {{"convert", fixture, missing + "/out.pmtiles"}, missing + "/out.pmtiles"},
        {{"convert", fixture, missing + "/out.mbtiles"}, missing + "/out.mbtiles"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (args.front() != "convert") args.insert(args.end(), std::begin(small), std::end(small));
        SCOPED_TRACE(args.front());
        const Outcome o = Zqmap(args);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "zqmap: " + c.given + ": no folder " + missing + " (zqmap makes none: create it first)\n");
        EXPECT_FALSE(fs::exists(missing));
    }
    // A file where the folder should be.
    std::ofstream(dir / "file") << "not a folder";
    const std::string inFile = (dir / "file" / "x.png").string();
    const Outcome file = Zqmap({"render", "--tiles", fixture, "--size", "160x120", "--out", inFile});
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, "zqmap: " + inFile + ": " + (dir / "file").string() + " is not a folder\n");
    // A folder of pictures inside one that exists is made.
    const Outcome pan =
        Zqmap({"pan", "--tiles", fixture, "--frames", "2", "--size", "160x120", "--out", (dir / "pan").string()});
    EXPECT_EQ(pan.status, 0) << pan.err;
    EXPECT_TRUE(fs::exists(dir / "pan" / "frame-002.png"));
}

// A picture with nothing but the background says why, once, on every
// command that draws; a picture with something on it says nothing.
TEST(ZqmapCli, ABlankPictureIsWarnedOfOnce) {
    const std::string fixture = zqmaptest::FixtureTiles::Folder();
    const fs::path dir = Scratch("blank");
    const std::string noTile = "zqmap: warning: the view holds no tile of " + fixture +
                               " (its tiles cover 13.359375,49.353756 .. 13.403320,49.382373 lon,lat); the picture is "
                               "the background alone\n";
    const std::string noLayer = "the tiles hold none of the source layers";
    struct Case {
        std::vector<std::string> args;
        std::string warning;  // the whole standard error, or a part of its one line
    } const cases[] = {
        {{"render", "--center", "0,0"}, noTile},
        {{"render", "--center", "13.5,49.2"}, noTile},
        {{"pan", "--center", "0,0", "--frames", "3"}, noTile},
        {{"render", "--style", "osm-qa"}, noLayer},
        {{"render", "--style", "osm-qa"}, "(the style: osm; the tiles: building, landuse, place_label, road, water)"},
        {{"render", "--style", "osm-qa"}, "; the installed styles day, night"},
        {{"render", "--style", "osm-qa"}, "draw these tiles (--style day)"},
        {{"pan", "--style", "osm-qa", "--frames", "3"}, noLayer},
        {{"drive", "--style", "osm-qa", "--frames", "3"}, noLayer},
        {{"demo", "--style", "osm-qa"}, noLayer},
        {{"render"}, ""},
        {{"render", "--style", zqmaptest::FixtureTiles::Style()}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        for (const char* a : {"--tiles", "--size", "--out"}) args.push_back(a);
        args.insert(args.end() - 2, fixture);
        args.insert(args.end() - 1, "160x120");
        args.push_back((dir / (args.front() == "render" ? "x.png" : args.front())).string());
        std::string line;
        for (const std::string& a : args) line += a + " ";
        SCOPED_TRACE(line);
        const Outcome o = Zqmap(args);
        EXPECT_EQ(o.status, 0) << o.err;
        if (c.warning.empty() || c.warning.back() == '\n') {
            EXPECT_EQ(o.err, c.warning);
        } else {
            EXPECT_NE(o.err.find(c.warning), std::string::npos) << o.err;
            EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "once: " << o.err;
        }
    }
    // Tiles no installed style draws: the warning names no style.
    const fs::path odd = dir / "odd";
    fs::create_directories(odd);
    MvtTestTile::Layer l;
    l.name = "mystery";
    MvtTestTile::Feature f;
    f.geometry = MvtTestTile::LineGeometry({0, 2048, 4096, 2048});
    l.features = {f};
    std::ofstream(odd / "14-13080-7700.mvt", std::ios::binary) << MvtTestTile::Encode({l});
    const Outcome o =
        Zqmap({"render", "--tiles", odd.string(), "--size", "160x120", "--out", (dir / "odd.png").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("(the style: admin, aeroway"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("; the tiles: mystery); the picture is the background alone\n"), std::string::npos) << o.err;
}

// Without --center and --zoom the picture shows the data's bounds whole, at
// the largest zoom of the data at which they fit (the smallest when they fit
// at none); with either given, the other keeps its default.
TEST(ZqmapCli, RenderWithoutAViewFitsTheDataAtAZoomItHas) {
    const std::string fixture = zqmaptest::FixtureTiles::Folder();
    const fs::path dir = Scratch("fit");
    struct Case {
        std::vector<std::string> options;
        std::string view;
    } const cases[] = {
        {{"--size", "800x480"}, "13.38135,49.36806, zoom 13.00"},
        {{"--size", "2000x1200"}, "13.38135,49.36806, zoom 14.00"},
        {{"--size", "64x64"}, "13.38135,49.36806, zoom 13.00"},
        {{"--size", "800x480", "--center", "13.37,49.37"}, "13.37000,49.37000, zoom 15.00"},
        {{"--size", "800x480", "--zoom", "16"}, "13.38135,49.36806, zoom 16.00"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"render", "--tiles", fixture, "--out", (dir / "fit.png").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(c.view);
        const Outcome o = Zqmap(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_NE(o.out.find(c.view + ")"), std::string::npos) << o.out;
    }
    // The fitted picture holds the whole block: the lake's and the park's
    // colours show, and the corners are background.
    ASSERT_EQ(Zqmap({"render", "--tiles", fixture, "--style", zqmaptest::FixtureTiles::Style(), "--size", "400x300",
                     "--out", (dir / "fit.png").string()})
                  .status,
              0);
    ZQ_Common::CPixelBuffer picture;
    ASSERT_TRUE(picture.LoadPng((dir / "fit.png").string()));
    size_t water = 0, park = 0;
    for (int i = 0; i < picture.Width() * picture.Height(); ++i) {
        water += (picture.Data()[i] & 0xFFFFFF) == 0x2060C0;
        park += (picture.Data()[i] & 0xFFFFFF) == 0x30A040;
    }
    EXPECT_GT(water, 1000u);
    EXPECT_GT(park, 1000u);
    EXPECT_EQ(picture.Data()[0] & 0xFFFFFF, 0xF0F0F0u);
}

// A style whose own source names tiles that are not there names the path it
// looked for; the sample's fetch script would not bring them.
TEST(ZqmapCli, AStyleWhoseSourceIsMissingNamesTheMissingTiles) {
    const fs::path dir = Scratch("style-source");
    std::ofstream(dir / "own.json") << "{\"version\": 8, \"sources\": {\"s\": {\"type\": \"vector\", \"tiles\": "
                                       "[\"gone/{z}-{x}-{y}.mvt\"]}}, \"layers\": []}";
    std::ofstream(dir / "archive.json")
        << "{\"version\": 8, \"sources\": {\"s\": {\"type\": \"vector\", \"url\": \"mbtiles://gone.mbtiles\"}}, "
           "\"layers\": []}";
    for (const char* name : {"own", "archive"}) {
        SCOPED_TRACE(name);
        const std::string style = (dir / (std::string(name) + ".json")).string();
        const std::string tiles = (dir / (std::string(name) == "own" ? "gone" : "gone.mbtiles")).string();
        for (const char* command : {"render", "pan", "style"}) {
            SCOPED_TRACE(command);
            const Outcome o = Zqmap({command, "--style", style});
            EXPECT_EQ(o.status, 1);
            EXPECT_EQ(o.err, "zqmap: " + tiles + ": no such file or folder (the tiles the source of " + style +
                                 " names; or pass --tiles)\n");
        }
    }
}

// --replicate covers one area at every zoom: the tiles of each zoom cover
// the bounds the archive names, and no zoom reaches a tile beyond them.
TEST(ZqmapCli, ConvertReplicatesOneAreaAtEveryZoom) {
    const fs::path dir = Scratch("replicate");
    const std::string archive = (dir / "big.pmtiles").string();
    const Outcome o =
        Zqmap({"convert", zqmaptest::FixtureTiles::Folder(), archive, "--zooms", "10-14", "--replicate", "30"});
    ASSERT_EQ(o.status, 0) << o.err;
    std::unique_ptr<zqmap::TileSource> source = zqmap::TileSource::Open(archive);
    const zqmap::SourceInfo info = source->Info();
    ASSERT_TRUE(info.hasBounds);
    const std::vector<int> zooms = source->Zooms();
    ASSERT_EQ(zooms, (std::vector<int>{10, 11, 12, 13, 14}));
    for (int z : zooms) {
        SCOPED_TRACE(z);
        ZQ_Common::CZQRectDouble u(180, 90, -180, -90);
        for (const zqmap::TileId& id : source->Addresses(z)) {
            const ZQ_Common::CZQRectDouble b = zqmap::WebMercator::TileBounds(id);
            u.minX = std::min(u.minX, b.minX);
            u.minY = std::min(u.minY, b.minY);
            u.maxX = std::max(u.maxX, b.maxX);
            u.maxY = std::max(u.maxY, b.maxY);
        }
        // Covered, and not by more than one tile of this zoom on any side
        // (the archive keeps the bounds to 1e-7 degrees).
        const double tile = 360.0 / (1 << z), e = 1e-6;
        EXPECT_LE(u.minX, info.bounds.minX + e);
        EXPECT_LE(u.minY, info.bounds.minY + e);
        EXPECT_GE(u.maxX, info.bounds.maxX - e);
        EXPECT_GE(u.maxY, info.bounds.maxY - e);
        EXPECT_LT(info.bounds.minX - u.minX, tile);
        EXPECT_LT(u.maxX - info.bounds.maxX, tile);
        if (z == 14) {
            EXPECT_NEAR(u.minX, info.bounds.minX, e);
            EXPECT_NEAR(u.minY, info.bounds.minY, e);
            EXPECT_NEAR(u.maxX, info.bounds.maxX, e);
            EXPECT_NEAR(u.maxY, info.bounds.maxY, e);
            EXPECT_EQ(source->Addresses(z).size(), 36u) << "a square of at least 30";
        }
    }
    // info reports the archive's area: the zoom-14 square of 6 tiles.
    const Outcome i = Zqmap({"info", "--tiles", archive});
    EXPECT_EQ(i.status, 0) << i.err;
    EXPECT_NE(i.out.find("loaded:  36 tiles at zoom 14"), std::string::npos) << i.out;
}

// The tile store's events in zqmap's words: only the command line names its
// option.
TEST(ZqmapCli, TileEventsAreWordedByTheCommandLine) {
    auto event = [](zqmap::TileEvent::Kind kind, const std::string& origin, const std::string& problem) {
        zqmap::TileEvent e;
        e.kind = kind;
        e.origin = origin;
        e.problem = problem;
        return e;
    };
    zqmap::TileEvent one = event(zqmap::TileEvent::OverBudget, "", "");
    one.tiles = {"a.mbtiles 12/1/2"};
    one.tileCount = 1;
    one.bytes = 90u << 20;
    one.budget = 64u << 20;
    zqmap::TileEvent many = one;
    many.tiles = {"t/1", "t/2", "t/3", "t/4"};
    many.tileCount = 6;
    many.bytes = (size_t(7) << 20) / 10;
    many.budget = 1u << 19;
    const struct {
        zqmap::TileEvent event;
        std::string line;
    } cases[] = {
        {event(zqmap::TileEvent::BrokenTile, "d/12-1-2.mvt", "truncated varint"),
         "d/12-1-2.mvt: truncated varint; skipped"},
        {event(zqmap::TileEvent::FeatureLost, "d/12-1-2.mvt",
               "layer 'road': feature 3: odd number of tag indexes; "
               "feature left out"),
         "d/12-1-2.mvt: layer 'road': feature 3: odd number of tag indexes; feature left out"},
        {event(zqmap::TileEvent::SourceFailed, "a.pmtiles", "a.pmtiles: stopped reading"),
         "a.pmtiles: stopped reading"},
        {one,
         "a.mbtiles 12/1/2: decodes to 90.0 MiB, more than the tile cache's budget of 64.0 MiB; drawn, and held "
         "beyond the budget while in view (a larger --cache-mb keeps such tiles cached)"},
        {many,
         "t/1, t/2, t/3, t/4 and 2 more: decode to 0.7 MiB together, more than the tile cache's budget of 0.5 "
         "MiB; drawn, and held beyond the budget while in view (a larger --cache-mb keeps such tiles cached)"},
    };
    for (const auto& k : cases) EXPECT_EQ(zqmap::TileEventText(k.event), k.line);
}
