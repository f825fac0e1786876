// Tiles read by view: what the elements draw, loaded on a thread of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/SourceInfo.h"
#include "ZQ_Common/Tiles/TileCache.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// Stands between a tile source and the display elements. For every frame
/// it works out the tile addresses the view needs (TileCover: the screen's
/// footprint, in perspective the ground the tilted view shows, plus a ring
/// of prefetch beyond it in the direction of the pan), hands the elements
/// the tiles of those addresses that are decoded, and queues the others
/// for its loader thread, which reads and decodes them. A frame never waits
/// for the disk: what is not decoded yet is drawn by its parent when the
/// cache holds that, or not at all.
///
/// Tile zoom: the highest zoom the source holds at or below the view's zoom
/// (within the style's minZoom and maxZoom); past the source's highest the
/// tiles are magnified (overzoom); below its lowest the lowest is used, as
/// many tiles as `maxTiles` allows.
///
/// A late tile. A scrolled frame draws only the strips the scroll exposed
/// and copies the rest from the previous frame, so a tile that arrives
/// after its area was drawn would show in the strips only, cut off along
/// their edges. When a tile joins the frame's set over the part of the
/// ground already on screen, NeedsFullFrame() says so, and the host draws
/// the next frame in full. The prefetch ring exists so that a steady pan
/// never needs that: the tiles next in the pan's way are loaded while the
/// screen is still a tile away from them.
///
/// Memory: decoded tiles live in a TileCache of `cacheBytes`. The tiles
/// the view needs (its addresses and the parents standing in) are held in
/// the cache while the view needs them, loaded or still queued, so that a
/// view needing more than the budget still draws: everything else is
/// evicted first, and the cache is back within its budget as soon as the
/// view moves off them. The first time the held tiles alone exceed the
/// budget, a warning (TakeWarnings) names them and the budget, once for
/// the store's life. The frame also keeps its own tiles (and the ring's),
/// until its tiles next change.
///
/// Threads: BeginFrame, Tiles, Request and the other calls belong to the
/// drawing thread; the loader thread touches only the source, the decoder
/// and, under the store's lock, the cache and the queue. With
/// `loaderThread` false nothing loads until WaitIdle (for tests that must
/// be deterministic).
class ZQ_TILES_API TileStore {
public:
    struct Settings {
        size_t cacheBytes = size_t(64) << 20;
        bool loaderThread = true;
        /// Tiles of prefetch beyond the view, in the direction of the pan
        /// (all round before the first move).
        int prefetch = 1;
        /// The style's limits for the source.
        int minZoom = 0, maxZoom = 24;
        /// Added to the view's zoom before the tile zoom is chosen: −1 for a
        /// source of 512-pixel tiles (a style's vector and GeoJSON sources),
        /// whose tile of zoom z covers what 256-pixel tiles of zoom z + 1 do.
        int zoomOffset = 0;
        /// Most tiles one view takes (the nearest ones).
        size_t maxTiles = 128;
        /// Pixels beyond the screen that still count as visible.
        int margin = 48;
    };
    struct Stats {
        size_t loaded = 0, absent = 0, broken = 0;
        size_t frames = 0, lateFrames = 0;
        size_t cacheBytes = 0, peakCacheBytes = 0, cacheTiles = 0, evictions = 0;
        size_t queued = 0;
    };

    /// Reads the source's zooms and description on the calling thread (so
    /// an unreadable source throws ZqmapError here), then starts the loader.
    TileStore(std::unique_ptr<TileSource> source, const Settings& settings);
    ~TileStore();
    TileStore(const TileStore&) = delete;
    TileStore& operator=(const TileStore&) = delete;

    const std::string& Path() const { return m_path; }
    const std::string& Kind() const { return m_kind; }
    const SourceInfo& Info() const { return m_info; }
    /// The zooms the store reads from (the source's, within the style's limits).
    const std::vector<int>& Zooms() const { return m_zooms; }
    const Settings& GetSettings() const { return m_settings; }
    int TileZoom(double viewZoom) const;

    /// Called at the start of every frame with the view whose matrices are
    /// current: queues what the view needs, takes in what the loader has
    /// finished and sets the frame's tiles. `scrolled`: the frame is a
    /// top-down scroll (partial redraw). True when the frame's tiles differ
    /// from the previous frame's.
    bool BeginFrame(ZQ_Common::CZQMapView* view, bool mode3D, bool scrolled);
    /// The frame's tiles in address order (parents standing in first).
    const std::vector<std::shared_ptr<const DecodedTile>>& Tiles() const { return m_frame; }
    /// Grows whenever the frame's tiles change. They change only when the
    /// view needs a tile the last frame lacked (a tile that came into the
    /// view, or arrived for it, or a child that replaces its parent); ring
    /// tiles that arrive meanwhile, and tiles the view has left, wait for
    /// that, so that a steady pan changes them once per tile it crosses.
    uint64_t Generation() const { return m_generation; }
    /// The last frame was a scroll and a tile joined it over ground already
    /// on screen: draw the next frame in full.
    bool NeedsFullFrame() const { return m_needsFull; }

    /// Queues the view's tiles without drawing (a host that wants a
    /// complete first frame calls it, then WaitIdle). `prefetch` false
    /// leaves the ring out: the first frame then waits only for what it
    /// shows, and its own BeginFrame queues the ring behind it.
    void Request(ZQ_Common::CZQMapView* view, bool mode3D, bool prefetch = true);
    /// Waits until the loader has finished everything queued.
    void WaitIdle();
    /// The source's data changed (a GeoJSON source given new data): every
    /// tile is read again, the frame's own ones included, and a tile the
    /// loader was reading of the old data is not kept. The next BeginFrame
    /// queues the view's tiles; until they are there, nothing of the
    /// source is drawn.
    void Reload();
    /// The source, for a host that changes its data (GeoJsonTileSource).
    TileSource& Source() { return *m_source; }
    /// "origin: problem; skipped" lines of the tiles that failed since the last call.
    std::vector<std::string> TakeWarnings();
    /// The first failure of the source as a whole (it could not be read at
    /// all), or "".
    std::string Failure() const;
    Stats GetStats() const;

private:
    struct Plan {
        int zoom = 0;
        std::vector<TileId> visible;
        std::vector<TileId> ring;
        /// The tiles under the screen itself, without the margin.
        std::vector<TileId> screen;
    };
    Plan MakePlan(ZQ_Common::CZQMapView* view, bool mode3D);
    /// Queues the plan's addresses that are neither cached nor held by the
    /// frame; the lock is held.
    void Queue(const Plan& plan, bool prefetch = true);
    /// A tile of the frame, with its SizeOf.
    struct FrameTile {
        std::shared_ptr<const DecodedTile> tile;
        size_t bytes = 0;
    };
    /// A cached tile or the frame's own; the lock is held.
    bool Lookup(const TileId& id, FrameTile& tile);
    void LoaderLoop();
    /// Reads and decodes one tile (no lock held).
    std::shared_ptr<const DecodedTile> Load(const TileId& id, std::vector<std::string>& warnings, int& kind);
    /// The warning of held tiles over the budget, the first time; the lock is held.
    void WarnIfOverBudget();
    /// Loads one queued tile and stores it; false when the queue is empty.
    bool LoadOne(std::unique_lock<std::mutex>& lock);

    std::unique_ptr<TileSource> m_source;
    Settings m_settings;
    std::string m_path, m_kind;
    SourceInfo m_info;
    std::vector<int> m_zooms;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;   // the loader: work or stop
    std::condition_variable m_idle;   // WaitIdle: queue drained
    std::deque<TileId> m_queue;
    std::set<TileId> m_queued;
    bool m_busy = false;
    /// Counts Reload calls: a tile read under an older count is dropped.
    uint64_t m_epoch = 0;
    TileId m_inFlight;
    bool m_stop = false;
    TileCache m_cache;
    /// Loaded tiles the cache did not keep (out of view and too big):
    /// prefetch leaves them until they are in view.
    std::set<TileId> m_unkept;
    bool m_budgetWarned = false;
    std::vector<std::string> m_warnings;
    std::string m_failure;
    Stats m_stats;
    std::thread m_thread;

    // Drawing thread only.
    std::vector<std::shared_ptr<const DecodedTile>> m_frame;
    std::map<TileId, FrameTile> m_held;
    uint64_t m_generation = 0;
    bool m_needsFull = false;
    bool m_moved = false;
    int m_dirX = 0, m_dirY = 0;
    bool m_hasFocus = false;
    ZQ_Common::CZQPointDouble m_lastFocus;
};

}  // namespace zqmap
