// Hostile files handed to zqmap as a user would: each run of the program
// ends (CTest's timeout for this group bounds the time), within 256 MiB of
// peak memory, with status 1 or 2 and one line naming the file and the
// limit it passed, or it draws what is valid and warns once for the rest.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "MvtTestTile.h"
#include "SampleTiles.h"
#include "ZqmapRun.h"

namespace {

namespace fs = std::filesystem;
using zqmaptest::ZqmapRun;

const std::string kData = std::string(ZQMAP_TEST_SOURCE_DIR) + "/data/hostile";
const long kPeakLimit = 256l << 20;

struct Outcome {
    int status = -1;
    std::string err;
    long peakBytes = 0;
};

/// Runs the zqmap program itself in a child process and reports its exit
/// status, its standard error and its peak resident memory. Outside the
/// sanitizers the child's address space is also capped (2 GiB), so that a
/// run gone wrong fails here instead of taking the machine's memory.
Outcome RunZqmap(const std::vector<std::string>& args, const fs::path& scratch) {
    const fs::path errPath = scratch / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
#ifndef ZQ_TEST_SANITIZED
        struct rlimit cap {};
        cap.rlim_cur = cap.rlim_max = 2ul << 30;
        ::setrlimit(RLIMIT_AS, &cap);
#endif
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(err, 2);
        ::dup2(null, 1);
        ::dup2(null, 0);
        std::vector<char*> argv;
        std::string program = ZQMAP_BINARY;
        argv.push_back(&program[0]);
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    Outcome o;
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return o;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.peakBytes = usage.ru_maxrss * 1024l;
    std::ifstream in(errPath);
    std::ostringstream s;
    s << in.rdbuf();
    o.err = s.str();
    return o;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

/// An MBTiles file with the road tile at 15/25520/15130 and a NULL tile beside it.
void WriteNullTileArchive(const fs::path& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE metadata (name text, value text);"
                           "CREATE TABLE tiles (zoom_level integer, tile_column integer, tile_row integer, "
                           "tile_data blob);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (15, ?1, ?2, ?3)", -1, &st, nullptr), SQLITE_OK);
    const std::string tile = zqmaptest::MvtTestTile::OneRoad();
    for (int x : {25520, 25521}) {
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, x);
        sqlite3_bind_int(st, 2, (1 << 15) - 1 - 15130);
        if (x == 25520)
            sqlite3_bind_blob(st, 3, tile.data(), static_cast<int>(tile.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, 3);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

/// A GPX track of `points` points across the sample.
void WriteLongTrack(const fs::path& path, int points) {
    std::ofstream out(path);
    out << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><trk><trkseg>\n";
    for (int i = 0; i < points; ++i)
        out << "<trkpt lat=\"13.7" << (i % 10000) << "\" lon=\"100.4" << (i % 10000) << "\"/>\n";
    out << "</trkseg></trk></gpx>\n";
}

/// A style of `count` layers of an unknown type (each one warning).
std::string ManyBadLayers(int count) {
    std::string s = "{\"version\": 8, \"layers\": [";
    for (int i = 0; i < count; ++i)
        s += (i ? "," : "") + std::string("{\"id\": \"l") + std::to_string(i) + "\", \"type\": \"heatmap\"}";
    return s + "]}";
}

struct Case {
    const char* name;
    /// The arguments; "@T" stands for the sample tiles, "@D/" for the folder
    /// of hostile files, "@S/" for the case's scratch folder.
    std::vector<std::string> args;
    /// 1 or 2: refused in one line holding `message`; 0: drawn, with
    /// `message` in exactly one warning.
    int status;
    const char* message;
    /// Writes the case's generated files into its scratch folder.
    std::function<void(const fs::path&)> make;
    bool needsSample = true;
};

std::vector<std::string> Render(const std::string& what, const std::string& file) {
    return {"render", "--tiles", "@T", what, file, "--out", "@S/out.png", "--size", "200x120"};
}
std::vector<std::string> Tiles(const std::string& command, const std::string& file) {
    std::vector<std::string> a = {command, "--tiles", file};
    if (command == "render") a.insert(a.end(), {"--out", "@S/out.png", "--size", "200x120"});
    return a;
}
std::vector<std::string> View(const std::vector<std::string>& extra) {
    std::vector<std::string> a = {"view", "--tiles", "@T", "--fbdev", "@S/fb", "--size", "480x272"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // Style documents.
        {"StyleNestedDeep", Render("--style", "@D/deep-array.json"), 1,
         "deep-array.json:1:332: arrays and objects nested deeper than 256 levels", nullptr},
        {"StyleNumberOutOfRange", Render("--style", "@D/inf-literal.json"), 1,
         "inf-literal.json:1:96: malformed JSON: number overflow parsing '1e999'", nullptr},
        {"StyleTooManyLayers", Render("--style", "@S/layers.json"), 1,
         "layers.json: 10001 layers, more than the 10000 a style may have",
         [](const fs::path& s) { Write(s / "layers.json", ManyBadLayers(10001)); }},
        {"StyleManyBadLayersWarnedOnceEach", Render("--style", "@S/layers.json"), 0,
         "style: 9000 more warnings not listed",
         [](const fs::path& s) { Write(s / "layers.json", ManyBadLayers(10000)); }},
        {"StyleTooLarge", Render("--style", "@S/large.json"), 1,
         "large.json: larger than 16 MiB, the most a style may be",
         [](const fs::path& s) {
             Write(s / "large.json", "{");
             fs::resize_file(s / "large.json", 17u << 20);
         }},
        // Sprites: the style still draws, without the sprite's icons.
        {"SpriteEntryAtTheIntegerLimit", Render("--style", "@D/s-ovfmin.json"), 0,
         "ovfmin.json: icon 'a' lies outside the sheet; left out", nullptr},
        {"SpriteSheetTooLarge", Render("--style", "@D/s-huge.json"), 0,
         "huge.png: 20000 x 20000 pixels, more than the 16777216 pixels (4096 x 4096) a sprite sheet may have",
         nullptr},
        {"SpriteTooManyEntries", Render("--style", "@D/s-many.json"), 0,
         "many.json: 20000 icons, more than the 10000 a sprite index may hold", nullptr},
        // Tile archives.
        {"PMTilesFanOutRender", Tiles("render", "@D/fanout-1000.pmtiles"), 1,
         "fanout-1000.pmtiles: leaf directory at offset 12010 is reached a second time", nullptr, false},
        {"PMTilesFanOutInfo", Tiles("info", "@D/fanout-1000.pmtiles"), 1,
         "fanout-1000.pmtiles: leaf directory at offset 12010 is reached a second time", nullptr, false},
        {"MBTilesViewWithoutEnd", Tiles("render", "@D/view-infinite.mbtiles"), 1,
         "view-infinite.mbtiles: the tiles table asks for more work than a file of 8192 bytes can hold", nullptr,
         false},
        {"MBTilesZoomAsText", Tiles("render", "@D/zoom-text.mbtiles"), 1,
         "zoom-text.mbtiles: tiles row (zoom_level 'abc', tile_column 3190, tile_row 2206): zoom_level is text, "
         "not an integer",
         nullptr, false},
        {"MBTilesZoomAsReal", Tiles("info", "@D/zoom-real.mbtiles"), 1,
         "zoom-real.mbtiles: tiles row (zoom_level 12.5, tile_column 3190, tile_row 2206): zoom_level is a real, "
         "not an integer",
         nullptr, false},
        {"MBTilesNullTileData",
         {"render", "--tiles", "@S/null.mbtiles", "--center", "100.382,13.6406", "--zoom", "15", "--out", "@S/out.png",
          "--size", "200x120"},
         0,
         "null.mbtiles tile 15/25521/17637: its tile_data is NULL, not a tile",
         [](const fs::path& s) { WriteNullTileArchive(s / "null.mbtiles"); },
         false},
        // Routes.
        {"RouteFromDevZero", Render("--route", "/dev/zero"), 1,
         "/dev/zero: larger than 64 MiB, the most a route may be", nullptr},
        {"RouteIsAFolder", Render("--route", "@S"), 1, ": a folder, not a route", nullptr},
        {"RouteGpxHexNumber", Render("--route", "@S/hex.gpx"), 1, "lat=\"0x1.ap+3\" is not a number",
         [](const fs::path& s) {
             Write(s / "hex.gpx",
                   "<gpx><trk><trkseg><trkpt lat=\"0x1.ap+3\" lon=\"100.5\"/>"
                   "<trkpt lat=\"13.7\" lon=\"100.5\"/></trkseg></trk></gpx>");
         }},
        // Linear in the points: the scanner once counted lines from the start for every tag.
        {"RouteGpxLongTrack", Render("--route", "@S/long.gpx"), 0, nullptr,
         [](const fs::path& s) { WriteLongTrack(s / "long.gpx", 200000); }},
        // Input recordings and the framebuffer.
        {"InputAbsoluteAtIntLimits", View({"--input", "@D/abs-extreme.ev"}), 0, nullptr, nullptr},
        {"InputRelativeSumPastIntMax", View({"--input", "@D/rel-overflow.ev"}), 0, nullptr, nullptr},
        {"InputIsAFolder", View({"--input", "@S"}), 1, ": a folder, not an input device or a recording of one",
         nullptr},
        {"FramebufferStrideOfAPartPixel", View({"--fb-stride", "643"}), 2,
         "--fb-stride 643 is not a whole number of rgb565 pixels (2 bytes each)", nullptr},
    };
    return cases;
}

// CTest lists each case by its name, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ZqmapHostile : public testing::TestWithParam<Case> {};

TEST_P(ZqmapHostile, EndsBoundedWithOneClearLineOrDrawsAndWarnsOnce) {
    const Case& c = GetParam();
    std::string tiles;
    if (c.needsSample && !zqmaptest::SampleTiles::Require(tiles)) return;
    const fs::path scratch = ZqmapRun::Scratch("zqmap-hostile", c.name);
    if (c.make) c.make(scratch);
    std::vector<std::string> args;
    for (std::string a : c.args) {
        if (a == "@T") a = tiles;
        if (a.compare(0, 3, "@D/") == 0) a = kData + a.substr(2);
        if (a.compare(0, 2, "@S") == 0) a = scratch.string() + a.substr(2);
        args.push_back(a);
    }
    Outcome o = RunZqmap(args, scratch);
    const std::string all = o.err;
    if (o.err.size() > 4000) o.err = o.err.substr(0, 4000) + "...";
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_LT(o.peakBytes, kPeakLimit * (ZQ_TEST_PEAK_FACTOR)) << "peak resident memory";
    if (c.status != 0) {
        EXPECT_EQ(Count(all, "\n"), 1u) << "one line:\n" << o.err;
        EXPECT_NE(all.find(c.message), std::string::npos) << o.err;
    } else if (c.message) {
        EXPECT_EQ(Count(all, c.message), 1u) << "warned once:\n" << o.err;
    } else {
        EXPECT_EQ(Count(all, "warning"), 0u) << o.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ZqmapHostile, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
