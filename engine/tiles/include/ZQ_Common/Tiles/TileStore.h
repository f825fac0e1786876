// Tiles read by view: what the elements draw, loaded on a thread of its own or between frames.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZQMap.h"
#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/SourceInfo.h"
#include "ZQ_Common/Tiles/TileEvent.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// Stands between a tile source and the display elements. For every frame
/// it works out the tile addresses the view needs (the screen's footprint,
/// in perspective the ground the tilted view shows, plus a ring of prefetch
/// beyond it in the direction of the pan), hands the elements the tiles of
/// those addresses that are decoded, and queues the others for loading. A
/// frame never waits for the disk: what is not decoded yet is drawn by its
/// parent when the cache holds that, or not at all.
///
/// Loading. With `loaderThread` (the default) a thread of the store's own
/// reads and decodes the queue while the host draws: pick it where the host
/// may run a second thread, since frames then never pay for a read. Without
/// it the store starts no thread and nothing loads until the host calls
/// Pump between frames (or WaitIdle): pick it on a device whose host runs
/// one thread, or where a frame's tiles must be exactly the same run after
/// run (tests, pictures written to files).
///
/// Tile zoom: the highest zoom the source holds at or below the view's zoom
/// (within the style's minZoom and maxZoom); past the source's highest the
/// tiles are magnified (overzoom); below its lowest the lowest is used, as
/// many tiles as `maxTiles` allows. In perspective that is the zoom of the
/// nearest ground: farther off the ground is seen at lower zooms (each row
/// magnifies the flat map less), and its tiles come from the zoom it is
/// seen at, the highest held at or below it, without overlapping (a tile is
/// split into the next zoom's where part of it is seen at that zoom). The
/// ground above the perspective renderer's top cut row, under the sky,
/// takes no tiles beyond the margin.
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
/// Memory: decoded tiles live in a cache of `cacheBytes`. The tiles the
/// view needs (its addresses and the parents standing in) are held in the
/// cache while the view needs them, loaded or still queued, so that a view
/// needing more than the budget still draws: everything else is evicted
/// first, and the cache is back within its budget as soon as the view moves
/// off them. The first time the held tiles alone exceed the budget, an
/// OverBudget event names them, once for the store's life. The frame also
/// keeps its own tiles (and the ring's), until its tiles next change.
///
/// Messages for the user come back as events (TakeEvents): a broken tile,
/// a lost feature, the budget passed, a source that stopped reading. The
/// host words them.
///
/// Threads: every call belongs to the drawing thread; the loader thread
/// touches only the source, the decoder and, under the store's lock, the
/// cache and the queue.
class ZQ_TILES_API TileStore {
public:
    /// Turns a tile's bytes into features, as MvtDecoder::Decode does: true
    /// with `tile` filled (and a line in `lost` per feature left out), or
    /// false with the reason in `error`.
    typedef std::function<bool(const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error,
                               std::vector<std::string>* lost)>
        Decoder;
    struct Settings {
        size_t cacheBytes = size_t(64) << 20;
        /// False: no thread; tiles load in Pump and WaitIdle.
        bool loaderThread = true;
        /// Tiles of prefetch beyond the view, in the direction of the pan
        /// (all round before the first move).
        int prefetch = 1;
        /// The style's limits for the source.
        int minZoom = 0, maxZoom = 24;
        /// Most tiles one view takes (the nearest ones).
        size_t maxTiles = 128;
        /// Pixels beyond the screen that still count as visible.
        int margin = 48;
        /// Added to the view's zoom before the tile zoom is chosen: −1 for a
        /// source of 512-pixel tiles (a style's vector and GeoJSON sources),
        /// whose tile of zoom z covers what 256-pixel tiles of zoom z + 1 do.
        int zoomOffset = 0;
        /// Empty: Mapbox Vector Tiles (MvtDecoder). Called on the loader
        /// thread when there is one.
        Decoder decoder;
    };
    struct Stats {
        size_t loaded = 0, absent = 0, broken = 0;
        size_t frames = 0, lateFrames = 0;
        size_t cacheBytes = 0, peakCacheBytes = 0, cacheTiles = 0, evictions = 0;
        /// The addresses the last frame (or Request) queued.
        size_t queued = 0;
    };

    /// Reads the source's zooms and description on the calling thread (so
    /// an unreadable source throws ZqmapError here), then starts the loader.
    TileStore(std::unique_ptr<TileSource> source, const Settings& settings);
    ~TileStore();
    TileStore(const TileStore&) = delete;
    TileStore& operator=(const TileStore&) = delete;

    const std::string& Path() const;
    const std::string& Kind() const;
    const SourceInfo& Info() const;
    /// The zooms the store reads from (the source's, within the style's limits).
    const std::vector<int>& Zooms() const;
    const Settings& GetSettings() const;
    int TileZoom(double viewZoom) const;

    /// Called at the start of every frame with the view whose matrices are
    /// current: queues what the view needs, takes in what is loaded and
    /// sets the frame's tiles. `scrolled`: the frame is a top-down scroll
    /// (partial redraw). True when the frame's tiles differ from the
    /// previous frame's.
    bool BeginFrame(ZQ_Common::CZQMapView* view, bool mode3D, bool scrolled);
    /// The frame's tiles in address order (parents standing in first).
    const std::vector<std::shared_ptr<const DecodedTile>>& Tiles() const;
    /// Grows whenever the frame's tiles change. They change only when the
    /// view needs a tile the last frame lacked (a tile that came into the
    /// view, or arrived for it, or a child that replaces its parent); ring
    /// tiles that arrive meanwhile, and tiles the view has left, wait for
    /// that, so that a steady pan changes them once per tile it crosses.
    uint64_t Generation() const;
    /// The last frame was a scroll and a tile joined it over ground already
    /// on screen: draw the next frame in full.
    bool NeedsFullFrame() const;

    /// Queues the view's tiles without drawing (a host that wants a
    /// complete first frame calls it, then WaitIdle). `prefetch` false
    /// leaves the ring out: the first frame then waits only for what it
    /// shows, and its own BeginFrame queues the ring behind it.
    void Request(ZQ_Common::CZQMapView* view, bool mode3D, bool prefetch = true);
    /// Without the loader thread: reads and decodes queued tiles, nearest
    /// the view first, until none is left, `maxTiles` are loaded or `budget`
    /// is spent (one tile at least when any is queued, so that every call
    /// makes progress). Returns how many it loaded; 0 with the thread. A
    /// host calls it between frames with the time a frame leaves over.
    size_t Pump(std::chrono::microseconds budget, size_t maxTiles = SIZE_MAX);
    /// Returns when everything queued is loaded (without the thread: loads it).
    void WaitIdle();
    /// The source's data changed (a GeoJSON source given new data): every
    /// tile is read again, the frame's own ones included, and a tile being
    /// read of the old data is not kept. The next BeginFrame queues the
    /// view's tiles; until they are there, nothing of the source is drawn.
    void Reload();
    /// The events since the last call, in the order they happened.
    std::vector<TileEvent> TakeEvents();
    /// The first failure of the source as a whole (it could not be read at
    /// all), or "".
    std::string Failure() const;
    Stats GetStats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace zqmap
