// Read faults in zqmap's tile sources: an MBTiles file whose reads fail, end
// short or return garbage through an SQLite VFS, at every read in turn; and
// a folder source wrapped so that chosen tiles fail, inside a tile store
// that draws frames. Every fault gives a warning or an error naming the tile
// or the file, the other tiles still come through, nothing crashes, hangs
// or leaks, and reads work again once the fault is gone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "AllocationFaults.h"
#include "FaultyTileSource.h"
#include "FaultyVfs.h"
#include "MvtTestTile.h"
#include "SampleTiles.h"
#include "TestSurface.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/TileStore.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace fs = std::filesystem;
using ZQ_Common::CGraphics;
using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQPointDouble;
using zqfaults::AllocationFaults;
using zqfaults::FaultyTileSource;
using zqfaults::FaultyVfs;
using zqmap::RawTile;
using zqmap::TileId;
using zqmap::TileSource;
using zqmap::TileStore;
using zqmap::WebMercator;
using zqmaptest::MvtTestTile;

namespace {

fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::path(ZQ_TEST_OUTPUT_DIR) / "faults-io" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TileId Id(int z, int x, int y) {
    TileId id;
    id.z = z;
    id.x = x;
    id.y = y;
    return id;
}

/// A tile of its own for every address: a road across it at a height that
/// depends on the address, and enough further lines that the tile spans
/// several database pages.
std::string TileFor(const TileId& id, int extraLines) {
    MvtTestTile::Layer road;
    road.name = "road";
    road.keys = {"class"};
    road.values = {"primary", "secondary"};
    MvtTestTile::Feature f;
    f.tags = {0, 0};
    const int y = 500 + (id.x * 7 + id.y * 13) % 3000;
    f.geometry = MvtTestTile::LineGeometry({0, y, 4096, y + 300});
    road.features.push_back(f);
    for (int k = 0; k < extraLines; ++k) {
        MvtTestTile::Feature g;
        g.tags = {0, 1};
        g.geometry = MvtTestTile::LineGeometry({k * 37 % 4096, 0, (k * 91 + 400) % 4096, 4096, k * 13 % 4096, 2000});
        road.features.push_back(g);
    }
    MvtTestTile::Layer water;
    water.name = "water";
    MvtTestTile::Feature lake;
    lake.type = 3;
    lake.geometry = MvtTestTile::RingGeometry({300, 300, 1500, 300, 1500, 1200, 300, 1200});
    water.features.push_back(lake);
    return MvtTestTile::Encode({water, road});
}

/// Zoom 14, columns 12760 … 12763, rows 7548 … 7550 (Bangkok).
std::vector<TileId> Addresses() {
    std::vector<TileId> ids;
    for (int x = 12760; x < 12764; ++x)
        for (int y = 7548; y < 7551; ++y) ids.push_back(Id(14, x, y));
    return ids;
}

void MakeMBTiles(const std::string& path, int extraLines) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE metadata (name TEXT, value TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row)", nullptr, nullptr,
                 nullptr);
    for (const TileId& id : Addresses()) {
        const std::string blob = MvtTestTile::Gzip(TileFor(id, extraLines));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?1, ?2, ?3, ?4)", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, id.z);
        sqlite3_bind_int(st, 2, id.x);
        sqlite3_bind_int(st, 3, (1 << id.z) - 1 - id.y);
        sqlite3_bind_blob(st, 4, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

/// What one pass over the source saw.
struct Pass {
    std::string sourceError;  // a ZqmapError: the source as a whole
    size_t listed = 0, found = 0, broken = 0, wrong = 0;
    std::vector<std::string> problems;  // "origin: error" of the broken tiles
};

/// Lists the addresses and reads every tile, as a store's loader does.
Pass ReadAll(TileSource& source, int extraLines) {
    Pass p;
    try {
        const std::vector<TileId> ids = source.Addresses(14);
        for (const TileId& id : Addresses()) {
            RawTile tile;
            std::string error;
            const TileSource::ReadStatus s = source.ReadTile(id, tile, error);
            if (s == TileSource::Found) {
                ++p.found;
                if (tile.bytes != TileFor(id, extraLines)) ++p.wrong;
            } else {
                ++p.broken;
                p.problems.push_back(tile.origin + ": " + error);
            }
        }
        p.listed = ids.size();
    } catch (const zqmap::ZqmapError& e) {
        p.sourceError = e.what();
    }
    return p;
}

}  // namespace

// For each fault and each read of a full pass over an MBTiles file in turn:
// the pass ends (no crash, no hang), also when every read from the k-th on
// fails (a card that stops reading); a broken tile names itself ("file tile
// z/x/row") and an error of the source names the file; after a read error
// the other tiles are read whole and none is missing from the listing; and a
// pass after the fault is gone reads every tile right:
// through the same connection after a read error, through a new one after a
// short read or garbage. SQLite takes a short read as a file that ends there
// (the rest reads as zeros) and garbage as the file's contents, and may keep
// either in its page cache, the schema included, for the connection's life.
TEST(IoFaults, MBTilesReadsFailingShortOrGarbledAtEveryReadInTurn) {
    FaultyVfs::Install();
    const fs::path dir = Scratch("mbtiles");
    const std::string path = (dir / "tiles.mbtiles").string();
    const int extraLines = 60;
    MakeMBTiles(path, extraLines);

    unsigned long reads = 0;
    {
        std::unique_ptr<TileSource> source = TileSource::Open(path);
        FaultyVfs::FailRead(0, FaultyVfs::IoError);
        const Pass clean = ReadAll(*source, extraLines);
        reads = FaultyVfs::Reads();
        ASSERT_EQ(clean.sourceError, "");
        ASSERT_EQ(clean.found, Addresses().size());
        ASSERT_EQ(clean.wrong, 0u);
    }
    ASSERT_GT(reads, 4u);

    // The last: a card that stops reading, every read from the k-th on failing.
    const struct {
        FaultyVfs::Fault fault;
        const char* name;
        bool persistent;
    } faults[] = {{FaultyVfs::IoError, "I/O error", false},
                  {FaultyVfs::ShortRead, "short read", false},
                  {FaultyVfs::Garbage, "garbage", false},
                  {FaultyVfs::IoError, "I/O errors from then on", true}};
    for (const auto& f : faults) {
        size_t brokenTiles = 0, sourceErrors = 0;
        for (unsigned long k = 1; k <= reads; ++k) {
            SCOPED_TRACE(std::string(f.name) + " at read " + std::to_string(k));
            const long live = AllocationFaults::Live();
            {
                std::unique_ptr<TileSource> source;
                try {
                    FaultyVfs::FailRead(k, f.fault, f.persistent);
                    source = TileSource::Open(path);
                } catch (const zqmap::ZqmapError& e) {
                    FaultyVfs::Disarm();
                    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
                    ++sourceErrors;
                    continue;
                }
                const Pass faulty = ReadAll(*source, extraLines);
                FaultyVfs::Disarm();
                if (!faulty.sourceError.empty()) {
                    ++sourceErrors;
                    EXPECT_NE(faulty.sourceError.find(path), std::string::npos) << faulty.sourceError;
                }
                for (const std::string& problem : faulty.problems) {
                    EXPECT_EQ(problem.find(path + " tile 14/"), 0u) << problem;
                    ++brokenTiles;
                }
                if (f.fault == FaultyVfs::IoError) {
                    EXPECT_EQ(faulty.wrong, 0u) << "a read error must never pass as data";
                    if (faulty.sourceError.empty()) {
                        EXPECT_EQ(faulty.listed, Addresses().size());
                    }
                    const Pass again = ReadAll(*source, extraLines);
                    EXPECT_EQ(again.sourceError, "");
                    EXPECT_EQ(again.found, Addresses().size()) << "the same connection reads again";
                    EXPECT_EQ(again.wrong, 0u);
                }
            }
            std::unique_ptr<TileSource> fresh = TileSource::Open(path);
            const Pass after = ReadAll(*fresh, extraLines);
            EXPECT_EQ(after.found, Addresses().size());
            EXPECT_EQ(after.wrong, 0u);
            fresh.reset();
            EXPECT_EQ(AllocationFaults::Live(), live) << "blocks leaked";
            if (::testing::Test::HasFailure()) return;
        }
        // Faults in the table's pages break single tiles; faults in the
        // schema or the index fail the listing or the source.
        EXPECT_GT(brokenTiles + sourceErrors, 0u) << f.name;
        RecordProperty(std::string(f.name) + " broken tiles", static_cast<int>(brokenTiles));
    }
}

namespace {

/// The tiles of Addresses() as files `14-x-y.mvt` in a folder, but for `leaveOut`.
std::string MakeFolder(const std::string& name, const std::vector<TileId>& leaveOut = {}) {
    const fs::path dir = Scratch(name);
    for (const TileId& id : Addresses()) {
        if (std::find(leaveOut.begin(), leaveOut.end(), id) != leaveOut.end()) continue;
        std::ofstream(dir / ("14-" + std::to_string(id.x) + "-" + std::to_string(id.y) + ".mvt"), std::ios::binary)
            << TileFor(id, 3);
    }
    return dir.string();
}

std::string FileOf(const std::string& dir, const TileId& id) {
    return (fs::path(dir) / ("14-" + std::to_string(id.x) + "-" + std::to_string(id.y) + ".mvt")).string();
}

/// A map over a store, its view on the middle of the tiles at zoom 13.5,
/// every tile it needs loaded before the first frame.
struct StoreMap {
    std::unique_ptr<TileStore> store;
    std::unique_ptr<zqmap::MapScene> scene;
    CZQMapObject map{480, 360};
    explicit StoreMap(std::unique_ptr<TileSource> source) {
        TileStore::Settings settings;
        settings.loaderThread = false;
        store.reset(new TileStore(std::move(source), settings));
        scene.reset(new zqmap::MapScene(*store, zqmaptest::SampleTiles::DayStyle(), "en"));
        scene->Install(map);
        const CZQPointDouble center(WebMercator::TileXToLon(12762, 14), WebMercator::TileYToLat(7549.5, 14));
        ZQ_Common::CZQMapView* v = map.MapView();
        v->SetCenter(center);
        v->ScaleX(WebMercator::ScaleForZoom(13.5));
        v->ScaleY(WebMercator::LatitudeScale(WebMercator::ScaleForZoom(13.5), center.y));
        map.Update(0, 0);
        store->Request(v, false);
        store->WaitIdle();
    }
    ~StoreMap() { scene->Remove(map); }
    void Draw(int dx = 0, int dy = 0) {
        map.Draw(dx, dy, scene->Background(map));
        store->WaitIdle();
    }
};

}  // namespace

// A tile whose read fails or ends short is left out with one warning naming
// its file; the frame draws every other tile exactly as a map whose source
// never held the bad ones; the bad tiles are not read again frame after
// frame (no hot retry, no growing warnings), and garbage either decodes or
// is left out with a warning, never a crash.
TEST(IoFaults, AStoreOverAFaultyFolderLeavesOutOnlyTheBadTiles) {
    const TileId failing = Id(14, 12761, 7549), cut = Id(14, 12762, 7550), garbled = Id(14, 12763, 7548);
    const std::string dir = MakeFolder("folder");
    StoreMap without(TileSource::Open(MakeFolder("folder-without", {failing, cut})));
    without.Draw();
    ASSERT_TRUE(without.store->TakeEvents().empty());
    ASSERT_EQ(without.store->GetStats().loaded, Addresses().size() - 2);

    auto source = std::make_unique<FaultyTileSource>(TileSource::Open(dir));
    FaultyTileSource* faulty = source.get();
    faulty->SetFault(failing, FaultyTileSource::Fail);
    faulty->SetFault(cut, FaultyTileSource::Short);
    {
        StoreMap m(std::move(source));
        m.Draw();
        const std::vector<zqmap::TileEvent> events = m.store->TakeEvents();
        ASSERT_EQ(events.size(), 2u);
        std::vector<std::string> named;
        for (const zqmap::TileEvent& e : events) {
            EXPECT_EQ(e.kind, zqmap::TileEvent::BrokenTile);
            EXPECT_FALSE(e.problem.empty());
            named.push_back(e.origin);
        }
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, (std::vector<std::string>{FileOf(dir, failing), FileOf(dir, cut)}));
        EXPECT_EQ(m.store->GetStats().broken, 2u);
        // The others draw as if the bad tiles were never there.
        const CGraphics& frame = *m.map.GetGraphics();
        EXPECT_FALSE(zqtest::Ink(frame, m.scene->Background(m.map)).IsEmpty());
        EXPECT_EQ(zqtest::MaxDifference(frame, *without.map.GetGraphics()), 0);
        // Frames go on: the bad tiles are not read again, and warned once.
        for (int k = 0; k < 30; ++k) m.Draw(k % 10 < 5 ? 6 : -6, 2);
        EXPECT_TRUE(m.store->TakeEvents().empty());
        EXPECT_EQ(faulty->Reads(failing), 1u);
        EXPECT_EQ(faulty->Reads(cut), 1u);
    }

    // Garbage in a tile: decoded (features lost with warnings) or left out.
    auto garbage = std::make_unique<FaultyTileSource>(TileSource::Open(dir));
    garbage->SetFault(garbled, FaultyTileSource::Garbage);
    StoreMap g(std::move(garbage));
    g.Draw();
    for (const zqmap::TileEvent& e : g.store->TakeEvents()) EXPECT_EQ(e.origin, FileOf(dir, garbled)) << e.problem;
    EXPECT_EQ(g.store->GetStats().loaded + g.store->GetStats().broken, Addresses().size());
}

// A source that stops reading altogether (every read throws): the store
// records the failure naming the source and loads nothing more; frames go on
// with what was loaded, and nothing waits for ever.
TEST(IoFaults, AStoreWhoseSourceStopsReadingKeepsDrawing) {
    const std::string dir = MakeFolder("stops");
    auto source = std::make_unique<FaultyTileSource>(TileSource::Open(dir));
    source->SetFault(Id(14, 12762, 7549), FaultyTileSource::Stop);
    StoreMap m(std::move(source));
    m.Draw();
    EXPECT_NE(m.store->Failure().find(dir), std::string::npos) << m.store->Failure();
    EXPECT_NE(m.store->Failure().find("stopped reading"), std::string::npos) << m.store->Failure();
    // Said once, as the source's failure.
    const std::vector<zqmap::TileEvent> events = m.store->TakeEvents();
    ASSERT_EQ(std::count_if(events.begin(), events.end(),
                            [](const zqmap::TileEvent& e) { return e.kind == zqmap::TileEvent::SourceFailed; }),
              1);
    const size_t loaded = m.store->GetStats().loaded;
    EXPECT_LT(loaded, Addresses().size());
    for (int k = 0; k < 20; ++k) m.Draw(-9, 0);
    EXPECT_NE(m.map.GetGraphics(), nullptr);
    EXPECT_EQ(m.store->GetStats().loaded, loaded);
    for (const zqmap::TileEvent& e : m.store->TakeEvents()) EXPECT_NE(e.kind, zqmap::TileEvent::SourceFailed);
}
