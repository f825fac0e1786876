// Tiles by view: the addresses a view needs, the bounded cache, parents
// standing in for children, and the loader thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>

#include "MemoryTileSource.h"
#include "MvtTestTile.h"
#include "SampleTiles.h"
#include "TileCache.h"
#include "TileCover.h"
#include "TilePlan.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/TileEvent.h"
#include "ZQ_Common/Tiles/TileStore.h"
#include "ZQ_Common/Tiles/WebMercator.h"

using ZQ_Common::CZQMapObject;
using ZQ_Common::CZQPointDouble;
using zqmap::DecodedTile;
using zqmap::TileCache;
using zqmap::TileCover;
using zqmap::TileId;
using zqmap::TileStore;
using zqmap::WebMercator;
using zqmaptest::MemoryTileSource;
using zqmaptest::MvtTestTile;

namespace {

TileId Id(int z, int x, int y) {
    TileId id;
    id.z = z;
    id.x = x;
    id.y = y;
    return id;
}

std::set<TileId> AsSet(const std::vector<TileId>& v) { return std::set<TileId>(v.begin(), v.end()); }

/// A ground rectangle in tile units of zoom z, as four corners in degrees.
std::vector<CZQPointDouble> TileRect(double x0, double y0, double x1, double y1, int z) {
    auto p = [z](double x, double y) {
        return CZQPointDouble(WebMercator::TileXToLon(x, z), WebMercator::TileYToLat(y, z));
    };
    return {p(x0, y0), p(x1, y0), p(x1, y1), p(x0, y1)};
}

std::string RoadTile() { return MvtTestTile::OneRoad(); }

/// A top-down view centred on a point at a zoom.
void Place(CZQMapObject& map, CZQPointDouble center, double zoom, double rotationDeg = 0) {
    ZQ_Common::CZQMapView* v = map.MapView();
    v->SetCenter(center);
    v->ScaleX(WebMercator::ScaleForZoom(zoom));
    v->ScaleY(WebMercator::LatitudeScale(WebMercator::ScaleForZoom(zoom), center.y));
    v->AlwaysNorth(rotationDeg == 0);
    v->Rotate(rotationDeg * 3.14159265358979323846 / 180);
    v->CenterOnScreen(tagPOINT{static_cast<int>(v->Width() / 2), static_cast<int>(v->Height() / 2)});
    map.Update(0, 0);
}

}  // namespace

TEST(ZqmapTileCover, AddressesOfFootprintsAsATable) {
    const double c = 0.5;  // centre of a tile, in tile units
    struct Case {
        const char* what;
        std::vector<CZQPointDouble> polygon;
        int z;
        std::set<TileId> want;
    };
    // A diamond of half-diagonal 0.9 tiles around the centre of tile (5, 5):
    // a rotated view meets the four edge neighbours but not the corners.
    auto diamond = [](double cx, double cy, double r, int z) {
        auto p = [z](double x, double y) {
            return CZQPointDouble(WebMercator::TileXToLon(x, z), WebMercator::TileYToLat(y, z));
        };
        return std::vector<CZQPointDouble>{p(cx, cy - r), p(cx + r, cy), p(cx, cy + r), p(cx - r, cy)};
    };
    const Case cases[] = {
        {"inside one tile", TileRect(5.2, 6.2, 5.8, 6.7, 4), 4, {Id(4, 5, 6)}},
        {"two by two", TileRect(5.5, 6.5, 6.5, 7.5, 4), 4, {Id(4, 5, 6), Id(4, 6, 6), Id(4, 5, 7), Id(4, 6, 7)}},
        {"rotated 45 degrees",
         diamond(5 + c, 5 + c, 0.9, 4),
         4,
         {Id(4, 5, 5), Id(4, 4, 5), Id(4, 6, 5), Id(4, 5, 4), Id(4, 5, 6)}},
        // East of the antimeridian the columns go on past the grid...
        {"across 180 east",
         {{170, 10}, {190, 10}, {190, -10}, {170, -10}},
         2,
         {Id(2, 3, 1), Id(2, 4, 1), Id(2, 3, 2), Id(2, 4, 2)}},
        // ... and west of it below 0.
        {"across 180 west",
         {{-190, 10}, {-170, 10}, {-170, -10}, {-190, -10}},
         2,
         {Id(2, -1, 1), Id(2, 0, 1), Id(2, -1, 2), Id(2, 0, 2)}},
        // Beyond ±85.05 degrees there are no rows.
        {"over the north pole", {{10, 80}, {20, 80}, {20, 90}, {10, 90}}, 2, {Id(2, 2, 0)}},
        {"over the south pole", {{10, -80}, {20, -80}, {20, -90}, {10, -90}}, 2, {Id(2, 2, 3)}},
        {"a NaN corner", {{10, 10}, {NAN, 10}, {20, 20}}, 2, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CZQPointDouble focus(0, 0);
        for (const CZQPointDouble& p : k.polygon) focus = CZQPointDouble(focus.x + p.x / 4, focus.y + p.y / 4);
        EXPECT_EQ(AsSet(TileCover::Cover(k.polygon, k.z, focus, 100)), k.want);
    }
    EXPECT_EQ(TileCover::Wrap(Id(2, 4, 1)).x, 0);
    EXPECT_EQ(TileCover::Wrap(Id(2, -1, 1)).x, 3);
    EXPECT_EQ(TileCover::Parent(Id(3, -1, 5), 1).x, -1);
    EXPECT_EQ(TileCover::Parent(Id(3, 7, 5), 1).y, 1);
}

TEST(ZqmapTileCover, ViewsGetEveryTileTheyShowNearestFirst) {
    // Every screen pixel's tile is in the cover, and the cover is not much
    // more than those: top-down, rotated, and near the antimeridian.
    struct Case {
        CZQPointDouble center;
        double zoom, rotation;
    } cases[] = {{{100.4935, 13.749}, 14.3, 0},
                 {{100.4935, 13.749}, 14.3, 35},
                 {{179.99, -16.5}, 12, 0},
                 {{-179.99, 65}, 11.5, 120}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rotation);
        CZQMapObject map(480, 272);
        Place(map, k.center, k.zoom, k.rotation);
        CZQPointDouble focus;
        const int z = static_cast<int>(k.zoom);
        const auto cover = TileCover::Cover(TileCover::Footprint(map.MapView(), false, 0, focus), z, focus, 200);
        std::set<TileId> shown;
        for (int y = 0; y < 272; y += 4)
            for (int x = 0; x < 480; x += 4) {
                const CZQPointDouble g = map.MapView()->VpToGp(CZQPointDouble(x, y));
                shown.insert(Id(z, static_cast<int>(std::floor(WebMercator::LonToTileX(g.x, z))),
                                static_cast<int>(std::floor(WebMercator::LatToTileY(g.y, z)))));
            }
        const std::set<TileId> got = AsSet(cover);
        for (const TileId& t : shown) EXPECT_TRUE(got.count(t)) << t.ToString();
        EXPECT_LE(got.size(), shown.size() + 4);
        // The first is the one under the centre.
        const CZQPointDouble c = map.MapView()->VpToGp(CZQPointDouble(240, 136));
        EXPECT_EQ(cover.front().x, static_cast<int>(std::floor(WebMercator::LonToTileX(c.x, z))));
    }
}

TEST(ZqmapTileCover, PerspectiveCoversTheGroundBelowTheSky) {
    CZQMapObject map(480, 272);
    map.Render3D(true);
    Place(map, {100.4935, 13.749}, 15);
    map.MapView()->CenterOnScreen(tagPOINT{240, 204});
    map.Update(0, 0);
    CZQPointDouble focus;
    const auto flat = TileCover::Cover(TileCover::Footprint(map.MapView(), false, 0, focus), 15, focus, 500);
    const auto tilted = TileCover::Cover(TileCover::Footprint(map.MapView(), true, 0, focus), 15, focus, 500);
    EXPECT_FALSE(flat.empty());
    // Nearest the viewer first: the tile under the bottom middle.
    const CZQPointDouble near = map.MapView()->VpToGp(CZQPointDouble(240, 271));
    EXPECT_EQ(tilted.front().y, static_cast<int>(std::floor(WebMercator::LatToTileY(near.y, 15))));
    // Every picture pixel's ground below the sky (through the view's inverse
    // projection) is covered: from the top cut row, row 80, down.
    const std::set<TileId> got = AsSet(tilted);
    size_t sampled = 0;
    for (int y = 80; y < 272; y += 6)
        for (int x = 0; x < 480; x += 6) {
            CZQPointDouble flatPoint;
            if (!map.MapView()->View3DTo2D(CZQPointDouble(x, y), flatPoint)) continue;
            const CZQPointDouble g = map.MapView()->VpToGp(flatPoint);
            EXPECT_TRUE(got.count(Id(15, static_cast<int>(std::floor(WebMercator::LonToTileX(g.x, 15))),
                                     static_cast<int>(std::floor(WebMercator::LatToTileY(g.y, 15))))))
                << x << "," << y;
            ++sampled;
        }
    EXPECT_GT(sampled, 2000u);
}

TEST(ZqmapTileCache, EvictsLeastRecentlyUsedAndNeverExceedsItsBudget) {
    auto tile = [](size_t points) {
        auto t = std::make_shared<DecodedTile>();
        t->layers.resize(1);
        t->layers[0].features.resize(1);
        t->layers[0].features[0].parts.assign(1, zqmap::TileFeature::Path(points));
        return t;
    };
    const size_t one = TileCache::SizeOf(*tile(1000));
    EXPECT_GT(one, 1000 * sizeof(CZQPointDouble));
    TileCache cache(3 * one + 3 * 256);  // three tiles and their bookkeeping
    for (int x = 0; x < 3; ++x) cache.Put(Id(5, x, 0), tile(1000), one);
    EXPECT_EQ(cache.Count(), 3u);
    std::shared_ptr<const DecodedTile> got;
    ASSERT_TRUE(cache.Find(Id(5, 0, 0), got));  // 0 is now the most recent: 1 goes first
    cache.Put(Id(5, 3, 0), tile(1000), one);
    EXPECT_TRUE(cache.Contains(Id(5, 0, 0)));
    EXPECT_FALSE(cache.Contains(Id(5, 1, 0)));
    EXPECT_TRUE(cache.Contains(Id(5, 2, 0)));
    EXPECT_EQ(cache.Evictions(), 1u);
    // Known-empty addresses are kept too, and cost little.
    cache.Put(Id(5, 9, 9), nullptr, 0);
    ASSERT_TRUE(cache.Find(Id(5, 9, 9), got));
    EXPECT_EQ(got, nullptr);
    // A tile larger than the whole budget is not kept, and evicts nothing.
    const size_t before = cache.Count();
    cache.Put(Id(5, 7, 7), tile(100000), TileCache::SizeOf(*tile(100000)));
    EXPECT_FALSE(cache.Contains(Id(5, 7, 7)));
    EXPECT_EQ(cache.Count(), before);
    for (int x = 0; x < 200; ++x) {
        cache.Put(Id(9, x, 1), tile(static_cast<size_t>(x * 13 % 1700)), TileCache::SizeOf(*tile(x * 13 % 1700)));
        EXPECT_LE(cache.Bytes(), cache.Budget());
    }
}

// The frame's tiles are held: kept whatever their size, evicted last, and
// released by the next Hold. Every row fills the cache with evictable
// tiles of one unit, holds some addresses, then puts the held tiles.
TEST(ZqmapTileCache, HeldTilesAreKeptWhateverTheBudgetUntilReleased) {
    auto tile = [](size_t points) {
        auto t = std::make_shared<DecodedTile>();
        t->layers.resize(1);
        t->layers[0].features.resize(1);
        t->layers[0].features[0].parts.assign(1, zqmap::TileFeature::Path(points));
        return t;
    };
    const size_t unit = TileCache::SizeOf(*tile(1000)) + 256;  // a tile and its bookkeeping
    struct Case {
        const char* what;
        size_t budgetUnits;
        std::vector<size_t> heldPoints;  // one held tile each
        size_t evictableLeft;            // of the four put first
        size_t evictableAfterRelease;    // of the held tiles, once released
    } cases[] = {
        {"one tile larger than the whole budget", 3, {50000}, 0, 0},
        {"held tiles within the budget", 3, {1000}, 2, 1},
        {"two held tiles over the budget together", 3, {2500, 2500}, 0, 1},
        {"a held address the source lacks", 3, {0}, 3, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TileCache cache(k.budgetUnits * unit);
        for (int x = 0; x < 4; ++x) cache.Put(Id(5, x, 0), tile(1000), TileCache::SizeOf(*tile(1000)));
        std::vector<TileId> held;
        for (size_t i = 0; i < k.heldPoints.size(); ++i) held.push_back(Id(6, static_cast<int>(i), 0));
        cache.Hold(held);
        std::vector<std::shared_ptr<const DecodedTile>> put;
        for (size_t i = 0; i < held.size(); ++i) {
            const size_t n = k.heldPoints[i];
            put.push_back(n ? tile(n) : nullptr);
            EXPECT_TRUE(cache.Put(held[i], put.back(), n ? TileCache::SizeOf(*put.back()) : 0));
        }
        // Handed to the frame, the very tiles put.
        for (size_t i = 0; i < held.size(); ++i) {
            std::shared_ptr<const DecodedTile> got;
            ASSERT_TRUE(cache.Find(held[i], got));
            EXPECT_EQ(got, put[i]);
        }
        EXPECT_EQ(cache.Count(), held.size() + k.evictableLeft);
        EXPECT_LE(cache.Bytes(), std::max(cache.Budget(), cache.HeldBytes()));
        // Nothing evictable is taken in while the held tiles fill the budget.
        const bool full = cache.HeldBytes() + unit > cache.Budget();
        EXPECT_EQ(cache.Put(Id(5, 9, 0), tile(1000), TileCache::SizeOf(*tile(1000))), !full);
        EXPECT_EQ(cache.Contains(Id(5, 9, 0)), !full);
        // The view moves on: back within the budget, least recent out first.
        cache.Hold({});
        EXPECT_EQ(cache.HeldBytes(), 0u);
        EXPECT_LE(cache.Bytes(), cache.Budget());
        size_t left = 0;
        for (const TileId& id : held) left += cache.Contains(id);
        EXPECT_EQ(left, k.evictableAfterRelease);
    }
}

namespace {

/// A store over tiles of zoom 11 and 12namespace {

/// A store over tiles of zoom 11 and 12 around Bangkok (rows of the
/// sample), read only when the test waits.
struct PyramidFixture {
    MemoryTileSource* source;
    std::unique_ptr<TileStore> store;
    explicit PyramidFixture(bool thread, size_t budget = 64u << 20, bool withChildren = true) {
        std::map<TileId, std::string> tiles;
        for (int x = 1592; x < 1600; ++x)
            for (int y = 942; y < 948; ++y) tiles[Id(11, x, y)] = RoadTile();
        if (withChildren)
            for (int x = 3184; x < 3200; ++x)
                for (int y = 1884; y < 1896; ++y) tiles[Id(12, x, y)] = RoadTile();
        std::unique_ptr<MemoryTileSource> s(new MemoryTileSource(tiles));
        source = s.get();
        TileStore::Settings settings;
        settings.loaderThread = thread;
        settings.cacheBytes = budget;
        store.reset(new TileStore(std::move(s), settings));
    }
};

}  // namespace

TEST(ZqmapTileStore, PicksTheZoomAndLetsAParentStandInForAChild) {
    PyramidFixture f(false);
    EXPECT_EQ(f.store->TileZoom(10.2), 11);  // below the lowest: the lowest
    EXPECT_EQ(f.store->TileZoom(11.999999999), 12);
    EXPECT_EQ(f.store->TileZoom(11.7), 11);
    EXPECT_EQ(f.store->TileZoom(17), 12);  // overzoom
    CZQMapObject map(480, 272);
    Place(map, {100.4935, 13.749}, 11.5);
    f.store->BeginFrame(map.MapView(), false, false);
    EXPECT_TRUE(f.store->Tiles().empty());  // nothing loaded yet, and the frame did not wait
    f.store->WaitIdle();
    ASSERT_TRUE(f.store->BeginFrame(map.MapView(), false, false));
    ASSERT_FALSE(f.store->Tiles().empty());
    for (const auto& t : f.store->Tiles()) EXPECT_EQ(t->id.z, 11);
    // Zoom in: the children are not loaded yet, their parents draw instead.
    Place(map, {100.4935, 13.749}, 12.5);
    f.store->BeginFrame(map.MapView(), false, false);
    ASSERT_FALSE(f.store->Tiles().empty());
    for (const auto& t : f.store->Tiles()) EXPECT_EQ(t->id.z, 11);
    f.store->WaitIdle();
    // A scrolled frame that takes the children in must be followed by a full one.
    EXPECT_TRUE(f.store->BeginFrame(map.MapView(), false, true));
    EXPECT_TRUE(f.store->NeedsFullFrame());
    for (const auto& t : f.store->Tiles()) EXPECT_EQ(t->id.z, 12);
    EXPECT_FALSE(f.store->BeginFrame(map.MapView(), false, true));
    EXPECT_FALSE(f.store->NeedsFullFrame());

    // A style whose source stops at zoom 11 magnifies zoom 11 instead.
    TileStore::Settings limited;
    limited.loaderThread = false;
    limited.maxZoom = 11;
    std::map<TileId, std::string> two = {{Id(11, 1595, 945), RoadTile()}, {Id(12, 3190, 1890), RoadTile()}};
    TileStore capped(std::unique_ptr<MemoryTileSource>(new MemoryTileSource(two)), limited);
    EXPECT_EQ(capped.Zooms(), std::vector<int>{11});
    EXPECT_EQ(capped.TileZoom(15), 11);
}

TEST(ZqmapTileStore, PrefetchesAheadOfThePanSoThatNoTileIsLate) {
    PyramidFixture f(false);
    CZQMapObject map(480, 272);
    Place(map, {100.45, 13.75}, 12);
    f.store->Request(map.MapView(), false);
    f.store->WaitIdle();
    f.store->BeginFrame(map.MapView(), false, false);
    size_t late = 0;
    const uint64_t before = f.store->Generation();
    // 6 pixels a frame eastwards, loading between frames as a loader would.
    for (int k = 0; k < 150; ++k) {
        map.Update(-6, 0);
        f.store->BeginFrame(map.MapView(), false, true);
        if (f.store->NeedsFullFrame()) ++late;
        f.store->WaitIdle();
    }
    EXPECT_EQ(late, 0u);
    // 900 pixels cross 4 tile columns at most: the frame's tiles (and so the
    // scene's binding) change once per column, not once per tile loaded.
    EXPECT_LE(f.store->Generation() - before, 4u);
    EXPECT_GT(f.source->Reads(), 20u);
}

TEST(ZqmapTileStore, MemoryStaysWithinTheBudgetWhilePanningFar) {
    PyramidFixture f(false, 40 * 1024);
    CZQMapObject map(256, 256);
    Place(map, {100.3, 13.9}, 12);
    size_t reads = 0;
    for (int k = 0; k < 400; ++k) {
        map.Update(-20, -7);
        f.store->BeginFrame(map.MapView(), false, true);
        f.store->WaitIdle();
        EXPECT_LE(f.store->GetStats().cacheBytes, 40u * 1024);
        reads = f.source->Reads();
    }
    EXPECT_GT(f.store->GetStats().evictions, 0u);
    EXPECT_GT(reads, 20u);
}

// A tile that decodes to more than the whole budget: read once while only
// the prefetch ring wants it, drawn when in view (with one warning for the
// store's life), and freed once the view has left it.
TEST(ZqmapTileStore, ATileOverTheBudgetIsDrawnWhileInViewAndFreedAfter) {
    const size_t budget = 64 * 1024;
    const TileId big = Id(12, 3190, 1890);
    std::map<TileId, std::string> tiles;
    for (int x = 3184; x < 3200; ++x)
        for (int y = 1884; y < 1896; ++y) tiles[Id(12, x, y)] = RoadTile();
    {
        MvtTestTile::Layer l;
        l.name = "road";
        MvtTestTile::Feature f;
        std::vector<int32_t> zigzag;
        for (int i = 0; i < 20000; ++i) zigzag.insert(zigzag.end(), {i % 4096, (i * 7) % 4096});
        f.geometry = MvtTestTile::LineGeometry(zigzag);
        l.features.push_back(f);
        tiles[big] = MvtTestTile::Encode({l});
    }
    std::unique_ptr<MemoryTileSource> owned(new MemoryTileSource(tiles));
    MemoryTileSource* source = owned.get();
    TileStore::Settings settings;
    settings.loaderThread = false;
    settings.cacheBytes = budget;
    TileStore store(std::move(owned), settings);
    CZQMapObject map(256, 256);
    auto at = [&](double x) {
        Place(map, {WebMercator::TileXToLon(x, 12), WebMercator::TileYToLat(1890.5, 12)}, 12);
        store.BeginFrame(map.MapView(), false, false);
        store.WaitIdle();
        store.BeginFrame(map.MapView(), false, false);
    };
    auto drawn = [&]() -> std::shared_ptr<const DecodedTile> {
        for (const auto& t : store.Tiles())
            if (t->id == big) return t;
        return nullptr;
    };
    // In the ring only: not kept, and not read again frame after frame.
    at(3192.5);
    const size_t reads = source->Reads();
    for (int k = 0; k < 5; ++k) at(3192.5);
    EXPECT_EQ(source->Reads(), reads);
    EXPECT_EQ(drawn(), nullptr);
    EXPECT_LE(store.GetStats().cacheBytes, budget);
    EXPECT_TRUE(store.TakeEvents().empty());
    // In view: drawn, over the budget, and said once.
    at(3190.5);
    const std::weak_ptr<const DecodedTile> shown = drawn();
    ASSERT_FALSE(shown.expired());
    EXPECT_GT(store.GetStats().cacheBytes, budget);
    const std::vector<zqmap::TileEvent> events = store.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, zqmap::TileEvent::OverBudget);
    EXPECT_EQ(events[0].tiles, std::vector<std::string>{shown.lock()->origin});
    EXPECT_EQ(events[0].tileCount, 1u);
    EXPECT_EQ(events[0].budget, budget);
    EXPECT_GT(events[0].bytes, budget);
    // Away: back within the budget, the tile freed; back again: drawn, no
    // second warning.
    at(3194.5);
    EXPECT_EQ(drawn(), nullptr);
    EXPECT_LE(store.GetStats().cacheBytes, budget);
    EXPECT_TRUE(shown.expired());
    at(3190.5);
    EXPECT_NE(drawn(), nullptr);
    EXPECT_TRUE(store.TakeEvents().empty());
}

// Run under ThreadSanitizer by scripts/sanitize.sh (the Concurrency selection).
TEST(Concurrency, TileStoreLoaderThreadFeedsFramesThatNeverWait) {
    PyramidFixture f(true, 256 * 1024);
    CZQMapObject map(480, 272);
    Place(map, {100.4, 13.8}, 12);
    for (int k = 0; k < 300; ++k) {
        map.Update(k % 50 < 25 ? -9 : 9, k % 70 < 35 ? 4 : -4);
        f.store->BeginFrame(map.MapView(), false, true);
        f.store->TakeEvents();
        for (const auto& t : f.store->Tiles()) EXPECT_EQ(t->layers.size(), 1u);
    }
    f.store->Request(map.MapView(), false);
    f.store->WaitIdle();
    f.store->BeginFrame(map.MapView(), false, false);
    EXPECT_FALSE(f.store->Tiles().empty());
    EXPECT_LE(f.store->GetStats().cacheBytes, 256u * 1024);
}

// The same with a budget smaller than one frame's tiles: the frame's tiles
// are held while the loader keeps putting others, every frame that has its
// tiles draws them all, and the warning comes once.
TEST(Concurrency, TileStoreHoldsAFrameOverTheBudgetWhileTheLoaderRuns) {
    const size_t budget = 4 * 1024;  // about six of the fixture's tiles
    PyramidFixture f(true, budget, false);
    CZQMapObject map(480, 272);
    Place(map, {100.4, 13.8}, 11);
    size_t warnings = 0;
    for (int k = 0; k < 200; ++k) {
        map.Update(k % 60 < 30 ? -15 : 15, k % 40 < 20 ? 5 : -5);
        f.store->BeginFrame(map.MapView(), false, true);
        warnings += f.store->TakeEvents().size();
        for (const auto& t : f.store->Tiles()) EXPECT_EQ(t->layers.size(), 1u);
    }
    f.store->Request(map.MapView(), false);
    f.store->WaitIdle();
    f.store->BeginFrame(map.MapView(), false, false);
    warnings += f.store->TakeEvents().size();
    EXPECT_GE(f.store->Tiles().size(), 6u);
    EXPECT_GT(f.store->GetStats().cacheBytes, budget);
    EXPECT_EQ(warnings, 1u);
}

// The plan alone, on a lookup of loaded tiles and no store or thread: a
// child not loaded is drawn by its parent, ring tiles that arrive leave the
// frame as it is, and a scrolled frame that takes in a child over ground
// on screen asks for a full one.
TEST(ZqmapTilePlan, StandsInWithParentsAndChangesTheFrameOnlyForTheView) {
    zqmap::TilePlan::Settings settings;
    settings.zooms = {11, 12};
    zqmap::TilePlan plan(settings);
    std::map<TileId, zqmap::TilePlan::Tile> loaded;
    auto load = [&](const TileId& id) {
        auto t = std::make_shared<DecodedTile>();
        t->id = id;
        loaded[id].tile = t;
    };
    const zqmap::TilePlan::Lookup lookup = [&](const TileId& id, zqmap::TilePlan::Tile& tile) {
        auto it = loaded.find(id);
        if (it == loaded.end()) return false;
        tile = it->second;
        return true;
    };
    CZQMapObject map(256, 256);
    Place(map, {WebMercator::TileXToLon(3190.5, 12), WebMercator::TileYToLat(1890.5, 12)}, 12);
    const auto a = plan.Make(map.MapView(), false);
    ASSERT_EQ(a.zoom, 12);
    for (const TileId& id : a.visible) load(TileCover::Parent(id, 11));
    EXPECT_TRUE(plan.Commit(a, plan.Shown(a, lookup), lookup, false));
    for (const auto& t : plan.Tiles()) EXPECT_EQ(t->id.z, 11);
    // Only ring tiles arrive: the frame stays as it was.
    const uint64_t generation = plan.Generation();
    for (const TileId& id : a.ring) load(id);
    EXPECT_FALSE(plan.Commit(a, plan.Shown(a, lookup), lookup, true));
    EXPECT_EQ(plan.Generation(), generation);
    // The view's children arrive during a scroll: the frame takes them (and
    // now the ring) in, and must be drawn again in full.
    for (const TileId& id : a.visible) load(id);
    EXPECT_TRUE(plan.Commit(a, plan.Shown(a, lookup), lookup, true));
    EXPECT_TRUE(plan.NeedsFullFrame());
    EXPECT_EQ(plan.Tiles().size(), a.visible.size() + a.ring.size());
    for (const auto& t : plan.Tiles()) EXPECT_EQ(t->id.z, 12);
}

namespace {

size_t Threads() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) n += entry.is_directory();
    return n;
}

}  // namespace

// Without the loader thread nothing loads until the host pumps: each Pump
// loads at most what it is given (one tile at least, even with no time
// left), nearest the view first, and frames between pumps fill in. The
// whole map, scene and store then run on the host's one thread.
TEST(ZqmapTileStore, WithoutAThreadTheHostPumpsBetweenFrames) {
    const size_t before = Threads();
    PyramidFixture f(false);
    zqmap::MapScene scene(*f.store, zqmaptest::SampleTiles::DayStyle(), "en");
    CZQMapObject map(480, 272);
    scene.Install(map);
    Place(map, {100.4935, 13.749}, 12);
    map.Draw(0, 0, scene.Background(map));
    EXPECT_TRUE(f.store->Tiles().empty());
    EXPECT_EQ(f.source->Reads(), 0u);
    const size_t queued = f.store->GetStats().queued;
    ASSERT_GT(queued, 4u);
    EXPECT_EQ(f.store->Pump(std::chrono::microseconds(0), 1), 1u);
    EXPECT_EQ(f.store->Pump(std::chrono::hours(1), 2), 2u);
    EXPECT_EQ(f.source->Reads(), 3u);
    map.Draw(0, 0, scene.Background(map));
    // The three nearest the centre, the first under it.
    ASSERT_EQ(f.store->Tiles().size(), 3u);
    const CZQPointDouble c = map.MapView()->VpToGp(CZQPointDouble(240, 136));
    const TileId centre = Id(12, static_cast<int>(std::floor(WebMercator::LonToTileX(c.x, 12))),
                             static_cast<int>(std::floor(WebMercator::LatToTileY(c.y, 12))));
    EXPECT_NE(std::find_if(f.store->Tiles().begin(), f.store->Tiles().end(),
                           [&](const std::shared_ptr<const DecodedTile>& t) { return t->id == centre; }),
              f.store->Tiles().end());
    size_t pumps = 0;
    while (f.store->Pump(std::chrono::hours(1), 4) > 0) ++pumps;
    EXPECT_EQ(pumps, (queued - 3 + 4 - 1) / 4);
    map.Draw(0, 0, scene.Background(map));
    EXPECT_EQ(f.store->GetStats().queued, 0u);
    EXPECT_EQ(f.store->Pump(std::chrono::hours(1)), 0u);
    EXPECT_EQ(Threads(), before);
    scene.Remove(map);

    PyramidFixture threaded(true);
    EXPECT_GT(Threads(), before);  // (a sanitizer may add a thread of its own)
    EXPECT_EQ(threaded.store->Pump(std::chrono::hours(1)), 0u);
}

// In perspective the far ground is seen at lower zooms, and its tiles come
// from there: near the viewer the frame's zoom, farther off never a higher
// one, no address over another (every pixel of ground below the sky under
// exactly one), and far fewer tiles than the frame's zoom would take; in
// views of several sizes, zooms, headings and tilts, one across the
// antimeridian. Top-down views keep one zoom.
TEST(ZqmapTilePlan, PerspectiveTakesTheFarGroundFromLowerZooms) {
    zqmap::TilePlan::Settings settings;
    settings.zooms = {10, 11, 12, 13, 14, 15, 16};
    settings.maxTiles = 1000;
    const struct Case {
        const char* what;
        int w, h;
        CZQPointDouble center;
        int zoom;
        double heading, tilt;
        int farthestAtMost;  // the lowest zoom the cover must reach
        size_t fewerBy;      // against the frame's zoom alone
    } cases[] = {
        {"800 x 480 at zoom 16", 800, 480, {100.4935, 13.749}, 16, 0, 30, 14, 4},
        {"across the antimeridian", 800, 480, {179.995, -16.5}, 15, 70, 30, 13, 2},
        // Smaller and steeper views see their far ground at nearly the
        // frame's zoom: one zoom, as before.
        {"480 x 272 at zoom 15, turned", 480, 272, {100.4935, 13.749}, 15, 135, 30, 15, 1},
        {"800 x 480 at zoom 14, steeper", 800, 480, {100.4935, 13.749}, 14, 0, 50, 14, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CZQMapObject map(static_cast<unsigned>(k.w), static_cast<unsigned>(k.h));
        map.Render3D(true);
        Place(map, k.center, k.zoom, k.heading);
        ZQ_Common::CZQMapView* view = map.MapView();
        view->AngleOf3D(k.tilt);
        view->CenterOnScreen(tagPOINT{k.w / 2, k.h * 3 / 4});
        map.Update(0, 0);
        // The frame's zoom is that of the ground at the anchor (FrameZoom),
        // the view's flat zoom plus the projection's magnification there.
        const zqmap::TilePlan::Addresses plan = zqmap::TilePlan(settings).Make(view, true);
        const auto& cover = plan.visible;
        ASSERT_FALSE(cover.empty());
        auto tileOf = [view](int x, int y, int z, TileId& id) {
            CZQPointDouble flat;
            if (!view->View3DTo2D(CZQPointDouble(x, y), flat)) return false;
            const CZQPointDouble g = view->VpToGp(flat);
            id = Id(z, static_cast<int>(std::floor(WebMercator::LonToTileX(g.x, z))),
                    static_cast<int>(std::floor(WebMercator::LatToTileY(g.y, z))));
            return true;
        };
        // Nearest first: the tile under the bottom middle, at the frame's zoom.
        TileId near;
        ASSERT_TRUE(tileOf(k.w / 2, k.h - 1, plan.zoom, near));
        EXPECT_EQ(cover.front(), near);
        int lowest = plan.zoom;
        for (const TileId& t : cover) lowest = std::min(lowest, t.z);
        EXPECT_LE(lowest, k.farthestAtMost);
        // The addresses of a ground point at every zoom: exactly one is in
        // the cover; up the middle column the zoom never rises.
        const std::set<TileId> got = AsSet(cover);
        int above = 99;
        for (int y = k.h - 1; y >= 80; y -= 8)
            for (int x = k.w / 2 % 8; x < k.w; x += 8) {
                size_t in = 0;
                int zoom = 0;
                for (int z : settings.zooms) {
                    TileId id;
                    if (!tileOf(x, y, z, id)) break;
                    if (got.count(id)) {
                        ++in;
                        zoom = z;
                    }
                }
                if (zoom == 0 && in == 0 && !tileOf(x, y, plan.zoom, near)) continue;  // the sky
                ASSERT_EQ(in, 1u) << x << "," << y;
                if (x != k.w / 2) continue;
                EXPECT_LE(zoom, above) << y;
                above = zoom;
            }
        CZQPointDouble focus;
        const auto uniform = TileCover::Cover(TileCover::Footprint(view, true, 48, focus), plan.zoom, focus, 100000);
        EXPECT_LE(cover.size() * k.fewerBy, uniform.size()) << cover.size() << " against " << uniform.size();
    }

    // Top-down: the frame's zoom alone, the same addresses as ever.
    CZQMapObject map(800, 480);
    Place(map, {100.4935, 13.749}, 16);
    CZQPointDouble focus;
    const auto flat = zqmap::TilePlan(settings).Make(map.MapView(), false).visible;
    EXPECT_EQ(flat, TileCover::Cover(TileCover::Footprint(map.MapView(), false, 48, focus), 16, focus, 1000));
}

// A host's own decoder reads the tiles: what it decodes is drawn, and what
// it refuses is a broken tile with its reason, the lost features it reports
// events of their own.
TEST(ZqmapTileStore, ADecoderPassedInReadsTheTiles) {
    std::map<TileId, std::string> tiles = {
        {Id(12, 3190, 1890), "good"}, {Id(12, 3191, 1890), "bad"}, {Id(12, 3190, 1891), "lossy"}};
    TileStore::Settings settings;
    settings.loaderThread = false;
    settings.decoder = [](const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error,
                          std::vector<std::string>* lost) {
        if (bytes == "bad") {
            error = "not a tile of mine";
            return false;
        }
        if (bytes == "lossy" && lost) lost->push_back("feature 2 left out");
        tile.id = id;
        tile.layers.resize(1);
        tile.layers[0].name = bytes;
        return true;
    };
    TileStore store(std::unique_ptr<MemoryTileSource>(new MemoryTileSource(tiles)), settings);
    CZQMapObject map(256, 256);
    Place(map, {WebMercator::TileXToLon(3191, 12), WebMercator::TileYToLat(1891, 12)}, 12);
    store.Request(map.MapView(), false);
    store.WaitIdle();
    store.BeginFrame(map.MapView(), false, false);
    std::set<std::string> drawn;
    for (const auto& t : store.Tiles()) drawn.insert(t->layers.at(0).name);
    EXPECT_EQ(drawn, (std::set<std::string>{"good", "lossy"}));
    const std::vector<zqmap::TileEvent> events = store.TakeEvents();
    std::map<int, std::string> problems;
    for (const zqmap::TileEvent& e : events) {
        problems[e.kind] += e.problem;
        EXPECT_FALSE(e.origin.empty());
    }
    EXPECT_EQ(problems, (std::map<int, std::string>{{zqmap::TileEvent::BrokenTile, "not a tile of mine"},
                                                    {zqmap::TileEvent::FeatureLost, "feature 2 left out"}}));
    EXPECT_EQ(store.GetStats().broken, 1u);
}
