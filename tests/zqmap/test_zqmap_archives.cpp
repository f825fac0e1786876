// Archives: PMTiles ids and directories, what `zqmap convert` writes, the
// format authors' own reader on our files, both MBTiles layouts, and
// malformed archives.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "MvtTestTile.h"
#include "PMTilesFormat.h"
#include "SampleTiles.h"
#include "ZQMap.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZqmapRun.h"
#include "cli/Commands.h"

namespace fs = std::filesystem;
using zqmap::PMTilesFormat;
using zqmap::TileId;
using zqmap::TileSource;
using zqmaptest::MvtTestTile;

namespace {

using Outcome = zqmaptest::ZqmapRun::Outcome;

// Runs one command line; args begins with the command name, not with the program's own name.
Outcome Zqmap(const std::vector<std::string>& args) { return zqmaptest::ZqmapRun::Run(args); }

fs::path Scratch(const std::string& name) { return zqmaptest::ZqmapRun::Scratch("zqmap-archives", name); }

TileId Id(int z, int x, int y) {
    TileId id;
    id.z = z;
    id.x = x;
    id.y = y;
    return id;
}

// A file that cannot be opened reads as an empty string, so callers first assert that the command
// writing it succeeded. Binary mode keeps the bytes exact for comparing pictures.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// 32-bit FNV-1a: xor in a byte, then multiply modulo 2^32. The loop variable is unsigned because a
// negative char would sign-extend and disturb the high bits of h. The listing script's hashes are
// compared with this one, so both sides must compute the same function.
uint32_t Fnv1a32(const std::string& bytes) {
    uint32_t h = 0x811c9dc5u;
    for (unsigned char c : bytes) h = (h ^ c) * 0x01000193u;
    return h;
}

std::string RoadTile() { return MvtTestTile::OneRoad(); }

}  // namespace

TEST(ZqmapPMTiles, TileIdsFollowTheHilbertCurveZoomByZoom) {
    const struct {
        TileId id;
        uint64_t tileId;
    } cases[] = {{Id(0, 0, 0), 0},        {Id(1, 0, 0), 1},
                 {Id(1, 0, 1), 2},        {Id(1, 1, 1), 3},
                 {Id(1, 1, 0), 4},        {Id(2, 0, 0), 5},
                 {Id(3, 0, 0), 21},       {Id(3, 7, 0), 84},
                 {Id(12, 0, 0), 5592405}, {Id(20, 0, 0), 366503875925ull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.ToString());
        EXPECT_EQ(PMTilesFormat::ZxyToTileId(c.id), c.tileId);
        EXPECT_EQ(PMTilesFormat::TileIdToZxy(c.tileId), c.id);
    }
    for (int z = 0; z <= 24; z += 3)
        for (int k = 0; k < 50; ++k) {
            const int64_t n = int64_t(1) << z;
            const TileId id = Id(z, static_cast<int>((k * 7919) % n), static_cast<int>((k * 104729 + 13) % n));
            EXPECT_EQ(PMTilesFormat::TileIdToZxy(PMTilesFormat::ZxyToTileId(id)), id) << id.ToString();
        }
}

TEST(ZqmapPMTiles, DirectoriesRoundTripAndBadOnesAreRefusedAsATable) {
    std::vector<PMTilesFormat::Entry> entries = {{5, 0, 100, 1}, {6, 100, 50, 3}, {9, 0, 100, 1}, {400, 7, 9, 0}};
    std::vector<PMTilesFormat::Entry> back;
    std::string error;
    ASSERT_TRUE(PMTilesFormat::ParseDirectory(PMTilesFormat::WriteDirectory(entries), back, error)) << error;
    ASSERT_EQ(back.size(), entries.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].tileId, entries[i].tileId);
        EXPECT_EQ(back[i].offset, entries[i].offset);
        EXPECT_EQ(back[i].length, entries[i].length);
        EXPECT_EQ(back[i].runLength, entries[i].runLength);
    }
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } bad[] = {
        {"empty", "", "truncated varint at byte 0"},
        {"a count beyond the bytes", std::string("\xC0\x84\x3D\x01\x01\x01\x01", 7),
         "directory claims 1000000 entries"},
        {"cut short", std::string("\x02\x05\x81\x01\x01\x01\x01\x01\x01", 9), "truncated varint at byte 9"},
        {"an overlong varint", std::string("\x01") + std::string(10, '\xFF') + "\x01\x01\x01\x01",
         "longer than 64 bits"},
        {"ids out of order", std::string("\x02\x05\x00\x01\x01\x01\x01\x01\x00", 9), "not in ascending order"},
        {"an empty entry", std::string("\x01\x05\x01\x00\x01", 5), "an empty entry"},
        {"the first offset as following", std::string("\x01\x05\x01\x01\x00", 5), "as following a previous entry"},
        {"bytes after the entries", std::string("\x01\x05\x01\x01\x01\x07", 6), "1 bytes after the directory"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(PMTilesFormat::ParseDirectory(c.bytes, back, why));
        EXPECT_NE(why.find(c.error), std::string::npos) << why;
    }
}

TEST(ZqmapArchives, PMTilesAndBothMBTilesLayoutsDrawTheSamePictureAsTheFolder) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const fs::path dir = Scratch("same-picture");
    const std::string pm = (dir / "s.pmtiles").string(), mb = (dir / "s.mbtiles").string();
    ASSERT_EQ(Zqmap({"convert", sample, pm}).status, 0);
    const Outcome c = Zqmap({"convert", pm, mb});
    ASSERT_EQ(c.status, 0) << c.err;
    EXPECT_EQ(c.out, "wrote " + mb + ": 40 tile addresses, 40 distinct tiles, zooms 12 to 12\n");
    // Onto itself, under any spelling, is refused before DST is touched (the
    // pictures below read both archives whole).
    const struct { std::string src, dst; } onto[] = {{pm, pm}, {mb, (dir / "." / "s.mbtiles").string()}};
    for (const auto& o : onto) {
        const Outcome r = Zqmap({"convert", o.src, o.dst});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "zqmap convert: " + o.dst +
                             " is the source itself: write the archive to another file (see zqmap convert --help)\n");
    }
    // The written MBTiles is the deduplicating layout: a tiles view over map and images.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(mb.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = 'tiles'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "view");
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::map<std::string, std::string> pictures;
    for (const std::string& tiles : {sample, pm, mb}) {
        // Into the scratch folder: the sample folder is fetched data, never written.
        const std::string png = (dir / (fs::path(tiles).filename().string() + ".png")).string();
        const Outcome r = Zqmap({"render", "--tiles", tiles, "--center", "100.4935,13.749", "--zoom", "14.5",
                                 "--rotate", "20", "--size", "400x300", "--out", png});
        ASSERT_EQ(r.status, 0) << r.err;
        pictures[tiles] = ReadFile(png);
    }
    EXPECT_EQ(pictures[pm], pictures[sample]);
    EXPECT_EQ(pictures[mb], pictures[sample]);
}

TEST(ZqmapArchives, TheFormatAuthorsReaderAgreesWithOurWriter) {
    std::string sample;
    if (!zqmaptest::SampleTiles::Require(sample)) return;
    const std::string reader = ZQMAP_PMTILES_READER;
    if (!fs::exists(reader + "/node_modules/pmtiles/dist/index.js")) {
        ADD_FAILURE() << reader << " is missing: run scripts/fetch-pmtiles-reader.sh";
        return;
    }
    const fs::path dir = Scratch("outside-reader");
    std::unique_ptr<TileSource> folder = TileSource::Open(sample);
    struct Case {
        std::vector<std::string> options;
        size_t addresses;
        int every;
    } cases[] = {{{}, 40, 1},
                 // 40,000 addresses: the root no longer fits 16 KiB, so leaves are written.
                 {{"--replicate", "40000"}, 40000, 401}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.addresses);
        const std::string archive = (dir / ("a" + std::to_string(k.addresses) + ".pmtiles")).string();
        std::vector<std::string> args = {"convert", sample, archive};
        args.insert(args.end(), k.options.begin(), k.options.end());
        ASSERT_EQ(Zqmap(args).status, 0);
        const std::string listing = (dir / "listing.txt").string();
        const std::string command = "node " + std::string(ZQMAP_TEST_SOURCE_DIR) + "/pmtiles-list.mjs " + reader + " " +
                                    archive + " " + std::to_string(k.every) + " > " + listing;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::unique_ptr<TileSource> ours = TileSource::Open(archive);
        const std::vector<TileId> ourIds = ours->Addresses(12);
        std::istringstream in(ReadFile(listing));
        std::string line;
        std::vector<TileId> theirIds;
        size_t fetched = 0;
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::string kind;
            f >> kind;
            if (kind == "header") {
                int lo, hi;
                size_t addressed;
                f >> lo >> hi >> addressed;
                EXPECT_EQ(lo, 12);
                EXPECT_EQ(hi, 12);
                EXPECT_EQ(addressed, k.addresses);
                continue;
            }
            TileId id;
            size_t length = 0;
            std::string hash;
            f >> id.z >> id.x >> id.y >> length >> hash;
            theirIds.push_back(id);
            if (hash.empty()) continue;
            // What their reader fetched is what the source holds (for a copy: the
            // source's tile our own reader says the address holds).
            zqmap::RawTile mine;
            std::string error;
            ASSERT_EQ(ours->ReadTile(id, mine, error), TileSource::Found) << id.ToString() << error;
            EXPECT_EQ(length, mine.bytes.size());
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08x", Fnv1a32(mine.bytes));
            EXPECT_EQ(hash, hex) << id.ToString();
            if (k.addresses == 40) {
                zqmap::RawTile original;
                ASSERT_EQ(folder->ReadTile(id, original, error), TileSource::Found);
                EXPECT_EQ(original.bytes, mine.bytes);
            }
            ++fetched;
        }
        std::sort(theirIds.begin(), theirIds.end());
        EXPECT_EQ(theirIds.size(), k.addresses);
        EXPECT_EQ(theirIds, ourIds);
        EXPECT_GT(fetched, 10u);
    }
}

namespace {

/// A PMTiles archive built by hand (directories and tiles uncompressed):
/// one tile under `at`, its header and root open to changes.
struct HandArchive {
    PMTilesFormat::Header h;
    std::string root, leaves, data;
    explicit HandArchive(const TileId& at, const std::string& tile) {
        data = tile;
        root =
            PMTilesFormat::WriteDirectory({{PMTilesFormat::ZxyToTileId(at), 0, static_cast<uint32_t>(tile.size()), 1}});
        h.internalCompression = PMTilesFormat::None;
        h.tileCompression = PMTilesFormat::None;
        h.minZoom = h.maxZoom = static_cast<uint8_t>(at.z);
    }
    std::string Bytes() {
        h.rootOffset = PMTilesFormat::kHeaderSize;
        if (h.rootLength == 0) h.rootLength = root.size();
        h.metadataOffset = h.rootOffset + root.size();
        h.leafOffset = h.metadataOffset;
        h.leafLength = leaves.size();
        h.dataOffset = h.leafOffset + leaves.size();
        h.dataLength = data.size();
        return PMTilesFormat::WriteHeader(h) + root + leaves + data;
    }
};

}  // namespace

TEST(ZqmapArchives, MalformedArchivesAsATableOfMessages) {
    const fs::path dir = Scratch("malformed");
    const double lon = 100.4935, lat = 13.749;
    const TileId at = Id(12, static_cast<int>(zqmap::WebMercator::LonToTileX(lon, 12)),
                         static_cast<int>(zqmap::WebMercator::LatToTileY(lat, 12)));
    const std::string where = " tile " + std::to_string(at.z) + "/" + std::to_string(at.x) + "/" + std::to_string(at.y);
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // after "<path>"
    };
    std::vector<Case> cases;
    {
        HandArchive a(at, RoadTile());
        cases.push_back({"good.pmtiles", a.Bytes(), ""});
        cases.push_back({"truncated.pmtiles", a.Bytes().substr(0, 60), ": truncated header (60 of 127 bytes)"});
    }
    {
        HandArchive a(at, RoadTile());
        a.h.rootLength = uint64_t(1) << 40;
        cases.push_back({"root-past-end.pmtiles", a.Bytes(),
                         ": root directory at offset 127 and length 1099511627776 runs past the end of the file"});
    }
    {
        HandArchive a(at, RoadTile());
        std::string bytes = a.Bytes();
        bytes[7] = 2;
        cases.push_back({"version2.pmtiles", bytes, ": PMTiles version 2 (only version 3 is read)"});
    }
    {
        HandArchive a(at, RoadTile());
        a.root = std::string("\xC0\x84\x3D\x01\x01\x01\x01", 7);
        cases.push_back({"claims.pmtiles", a.Bytes(), ": root directory: directory claims 1000000 entries in 7 bytes"});
    }
    {
        // A leaf directory whose one entry points back at the leaf itself.
        HandArchive a(at, RoadTile());
        const std::string self = PMTilesFormat::WriteDirectory({{0, 0, 5, 0}});
        ASSERT_EQ(self.size(), 5u);
        a.leaves = self;
        a.root = self;
        cases.push_back({"loop.pmtiles", a.Bytes(),
                         ": leaf directory at offset 0 is reached a second time (a loop, or two entries naming it)"});
    }
    {
        HandArchive a(at, RoadTile());
        a.root = PMTilesFormat::WriteDirectory({{PMTilesFormat::ZxyToTileId(at), 0, 0xFFFFFFF0u, 1}});
        cases.push_back({"huge-tile.pmtiles", a.Bytes(),
                         where + ": tile data at offset 0 and length 4294967280 runs past the end of the tile data"});
    }
    {
        HandArchive a(at, "this is not a vector tile\n");
        cases.push_back({"not-a-tile.pmtiles", a.Bytes(), where + ": not a vector tile"});
    }
    {
        HandArchive a(at, RoadTile());
        a.h.tileType = 2;
        cases.push_back({"png.pmtiles", a.Bytes(), ": holds no vector tiles (tile type 2)"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        const Outcome o = Zqmap({"render", "--tiles", path, "--center", "100.4935,13.749", "--zoom", "13", "--size",
                                 "200x150", "--out", (dir / "out.png").string()});
        if (c.message.empty()) {
            EXPECT_EQ(o.status, 0) << o.err;
            continue;
        }
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err.find("zqmap: " + path + c.message), 0u) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
    // One entry whose run claims four billion tiles: drawn, it is one tile;
    // listed (convert), it is refused before 48 MiB of addresses.
    {
        const TileId deep = Id(16, 0, 0);
        HandArchive a(deep, RoadTile());
        a.root = PMTilesFormat::WriteDirectory(
            {{PMTilesFormat::ZxyToTileId(deep), 0, static_cast<uint32_t>(a.data.size()), 0xFFFFFFFFu}});
        const std::string path = (dir / "claims-run.pmtiles").string();
        std::ofstream(path, std::ios::binary) << a.Bytes();
        const Outcome o = Zqmap({"convert", path, (dir / "copy.mbtiles").string()});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "zqmap: " + path + ": more than 4194304 tiles at zoom 16\n");
        EXPECT_FALSE(fs::exists(dir / "copy.mbtiles"));
    }
    // MBTiles: a tile_data that is no tile is one warning, and with nothing
    // else to draw the error.
    const std::string mb = (dir / "bad.mbtiles").string();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(mb.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB)",
                 nullptr, nullptr, nullptr);
    const std::string insert = "INSERT INTO tiles VALUES (12, " + std::to_string(at.x) + ", " +
                               std::to_string((1 << 12) - 1 - at.y) + ", X'00112233')";
    sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const Outcome o = Zqmap({"render", "--tiles", mb, "--center", "100.4935,13.749", "--zoom", "13", "--size",
                             "200x150", "--out", (dir / "out.png").string()});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(mb + " tile 12/" + std::to_string(at.x) + "/"), std::string::npos) << o.err;
}
