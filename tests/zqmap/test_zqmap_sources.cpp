// Tile sources: folders with plain, gzip and corrupt tiles, MBTiles files,
// and the decompression they share.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "FolderTileSource.h"
#include "Inflater.h"
#include "MvtTestTile.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace fs = std::filesystem;
using zqmap::TileSet;
using zqmap::TileSource;
using zqmap::ZqmapError;
using zqmaptest::MvtTestTile;

namespace {

/// A fresh folder under the test output directory.
class SourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(ZQ_TEST_OUTPUT_DIR) /
              ("zqmap-sources-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    /// A valid tile with one road line.
    static std::string RoadTile() {
        MvtTestTile::Layer l;
        l.name = "road";
        l.keys = {"class"};
        l.values = {"primary"};
        MvtTestTile::Feature f;
        f.tags = {0, 0};
        f.geometry = MvtTestTile::LineGeometry({0, 2048, 4096, 2048});
        l.features.push_back(f);
        return MvtTestTile::Encode({l});
    }
    /// Message of the ZqmapError that fn throws, or "" when it throws none.
    template <class F>
    static std::string ErrorOf(F fn, int* status = nullptr) {
        try {
            fn();
        } catch (const ZqmapError& e) {
            if (status) *status = e.status();
            return e.what();
        }
        return "";
    }
    fs::path dir;
};

void MakeMBTiles(const std::string& path, bool withTiles, const std::vector<std::pair<int, std::string>>& rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE metadata (name TEXT, value TEXT)", nullptr, nullptr, nullptr);
    if (withTiles) {
        sqlite3_exec(db,
                     "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB)",
                     nullptr, nullptr, nullptr);
        for (const auto& row : rows) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (14, ?1, ?2, ?3)", -1, &st, nullptr);
            sqlite3_bind_int(st, 1, row.first);
            sqlite3_bind_int(st, 2, (1 << 14) - 1 - 6000);  // TMS row of y = 6000
            sqlite3_bind_blob(st, 3, row.second.data(), static_cast<int>(row.second.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
}

}  // namespace

TEST_F(SourcesTest, FolderReadsPlainAndGzipTilesAndSkipsACorruptOneWithAWarning) {
    Write("14-100-200.mvt", RoadTile());
    Write("14-101-200.mvt.gz", MvtTestTile::Gzip(RoadTile()));
    // gzip data under a plain name is recognised by its header.
    Write("14-102-200.mvt", MvtTestTile::Gzip(RoadTile()));
    const std::string good = RoadTile();
    // Half the bytes still start like a tile, but the layer declares more data than is left.
    Write("14-103-200.mvt", good.substr(0, good.size() / 2));
    // The fixed gzip header takes 10 bytes, so 20 keep it recognisable while the stream breaks off
    // early.
    Write("14-104-200.mvt.gz", MvtTestTile::Gzip(RoadTile()).substr(0, 20));
    Write("README.txt", "not a tile name: ignored");
    Write("13-100-100.mvt", RoadTile());  // another zoom: not loaded
    TileSet tiles;
    std::unique_ptr<TileSource> source = TileSource::Open(dir.string());
    EXPECT_EQ(source->Kind(), "folder");
    // Both zooms are listed, yet Load below takes only 14, the higher one.
    EXPECT_EQ(source->Zooms(), (std::vector<int>{13, 14}));
    tiles.Load(*source);
    EXPECT_EQ(tiles.Zoom(), 14);
    // Columns 100, 101 and 102 remain. ASSERT stops the test here, since a later check indexes the
    // list.
    ASSERT_EQ(tiles.Tiles().size(), 3u);
    for (const auto& t : tiles.Tiles()) EXPECT_EQ(t.Layer("road")->features.size(), 1u);
    ASSERT_EQ(tiles.Warnings().size(), 2u);
    // Read errors come first, then decoding errors.
    EXPECT_NE(tiles.Warnings()[0].find("14-104-200.mvt.gz: truncated compressed data; skipped"), std::string::npos)
        << tiles.Warnings()[0];
    EXPECT_NE(tiles.Warnings()[1].find("14-103-200.mvt: layer 0: truncated data"), std::string::npos)
        << tiles.Warnings()[1];
    // Degrees of the tile grid: 14/100/200 starts at 180 * (100 / 8192) − 180 degrees of longitude.
    EXPECT_NEAR(tiles.Tiles()[0].bounds.minX, 100.0 / 16384 * 360 - 180, 1e-12);
}

TEST_F(SourcesTest, FolderOrFileErrorsNameThePath) {
    // Each path is relative to the test's folder. In 3-9-0.mvt the bytes are a valid tile, but
    // zoom 3 has 2^3 = 8 columns, 0 to 7, so column 9 is refused.
    struct Case {
        std::string path;
        std::string write;  // file to create first ("" for none)
        std::string bytes;
        std::string error;
    } cases[] = {
        {"missing", "", "", "missing: no such file or folder"},
        {"", "", "", "no tile path given"},
        {"empty", "empty/", "", "empty: no {z}-{x}-{y}.mvt or .mvt.gz tiles in the folder"},
        {"notes.txt", "notes.txt", "hello", "notes.txt: cannot tell the tile's zoom, column and row from its name"},
        {"3-9-0.mvt", "3-9-0.mvt", RoadTile(), "3-9-0.mvt: tile address outside the tile grid"},
        {"5-1-1.mvt", "5-1-1.mvt", "this is not a vector tile\n", "5-1-1.mvt: not a vector tile"},
        {"only-bad/14-1-1.mvt", "only-bad/14-1-1.mvt", "\x1a\x05\x0a\x03", "only-bad/14-1-1.mvt: layer 0: truncated"},
        {"map.mbtiles", "map.mbtiles", "plain text", "map.mbtiles: not an SQLite database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!c.write.empty()) {
            // A trailing slash asks for a folder instead of a file.
            if (c.write.back() == '/') {
                fs::create_directories(dir / c.write);
            } else {
                fs::create_directories((dir / c.write).parent_path());
                Write(c.write, c.bytes);
            }
        }
        // An empty path is passed on as it is; joined to dir it would name the existing test
        // folder.
        const std::string path = c.path.empty() ? "" : (dir / c.path).string();
        int status = 0;
        const std::string message = ErrorOf(
            [&] {
                TileSet tiles;
                // Open and Load run in one call, so an error counts whichever of them throws it.
                // The temporary source lives until Load returns.
                tiles.Load(*TileSource::Open(path));
            },
            &status);
        EXPECT_NE(message.find(c.error), std::string::npos) << message;
        // Only the absent path is a usage error; a path that was given but cannot be read is a
        // data error.
        EXPECT_EQ(status, c.path.empty() ? ZqmapError::Usage : ZqmapError::Data);
    }
}

TEST_F(SourcesTest, MBTilesFlipsRowsAndInflatesBlobs) {
    const std::string path = (dir / "roads.mbtiles").string();
    // The third blob starts with the gzip signature, so it is taken for compressed data and fails
    // in inflation, not in tile decoding.
    MakeMBTiles(path, true, {{5000, MvtTestTile::Gzip(RoadTile())}, {5001, RoadTile()}, {5002, "\x1f\x8b garbage"}});
    std::unique_ptr<TileSource> source = TileSource::Open(path);
    EXPECT_EQ(source->Kind(), "MBTiles");
    EXPECT_EQ(source->Zooms(), std::vector<int>{14});
    TileSet tiles;
    tiles.Load(*source);
    ASSERT_EQ(tiles.Tiles().size(), 2u);
    EXPECT_EQ(tiles.Tiles()[0].id.x, 5000);
    EXPECT_EQ(tiles.Tiles()[0].id.y, 6000);
    ASSERT_EQ(tiles.Warnings().size(), 1u);
    EXPECT_NE(tiles.Warnings()[0].find("tile 14/5002/"), std::string::npos) << tiles.Warnings()[0];
    EXPECT_NE(tiles.Warnings()[0].find("corrupt compressed data"), std::string::npos) << tiles.Warnings()[0];
}

TEST_F(SourcesTest, MBTilesWithoutTheTilesTableIsRefused) {
    const std::string path = (dir / "empty.mbtiles").string();
    MakeMBTiles(path, false, {});
    const std::string message = ErrorOf([&] { TileSource::Open(path)->Zooms(); });
    EXPECT_NE(message.find("empty.mbtiles: not an MBTiles file: it lacks the tiles table"), std::string::npos)
        << message;
    // A database whose file is cut short after its header.
    const std::string cut = (dir / "cut.mbtiles").string();
    MakeMBTiles(cut, true, {{1, RoadTile()}});
    // An SQLite header is exactly 100 bytes, so the file still passes for a database but has lost
    // its schema and rows.
    fs::resize_file(cut, 100);
    const std::string cutMessage = ErrorOf([&] { TileSource::Open(cut)->Zooms(); });
    // Fixes only the file name, not the reason after it. If nothing were thrown, the message would
    // be empty and this would fail.
    EXPECT_NE(cutMessage.find("cut.mbtiles: "), std::string::npos) << cutMessage;
}

TEST(ZqmapInflater, RoundTripsAndRefusesDamage) {
    const std::string plain(10000, 'x');
    const std::string gz = MvtTestTile::Gzip(plain);
    EXPECT_TRUE(zqmap::Inflater::LooksCompressed(gz));
    EXPECT_FALSE(zqmap::Inflater::LooksCompressed(plain));
    std::string out, error;
    ASSERT_TRUE(zqmap::Inflater::Inflate(gz, out, error)) << error;
    EXPECT_EQ(out, plain);
    EXPECT_FALSE(zqmap::Inflater::Inflate(gz.substr(0, gz.size() / 2), out, error));
    EXPECT_EQ(error, "truncated compressed data");
    std::string flipped = gz;
    // Bytes 0 to 9, the fixed header, stay intact, so the refusal must come from what follows
    // them. XOR with a nonzero value is sure to change the byte.
    flipped[12] = static_cast<char>(flipped[12] ^ 0x55);
    EXPECT_FALSE(zqmap::Inflater::Inflate(flipped, out, error));
    // A stream that would grow past the limit is a bomb, not a tile.
    EXPECT_FALSE(zqmap::Inflater::Inflate(gz, out, error, 4096));
    // The same stream inflated fully above; here its 10000 bytes pass the limit of 4096.
    EXPECT_NE(error.find("exceeds"), std::string::npos) << error;
}
