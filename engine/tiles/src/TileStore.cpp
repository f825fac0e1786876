#include "ZQ_Common/Tiles/TileStore.h"

#include <algorithm>
#include <cmath>

#include "TileCover.h"
#include "ZQ_Common/Tiles/MvtDecoder.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRectDouble;

namespace {
enum LoadKind { kLoaded, kAbsent, kBroken };

}  // namespace

TileStore::TileStore(std::unique_ptr<TileSource> source, const Settings& settings)
    : m_source(std::move(source)), m_settings(settings), m_cache(settings.cacheBytes) {
    m_path = m_source->Path();
    m_kind = m_source->Kind();
    m_info = m_source->Info();
    for (int z : m_source->Zooms())
        if (z >= m_settings.minZoom && z <= m_settings.maxZoom) m_zooms.push_back(z);
    if (m_zooms.empty()) {
        if (m_info.maxZoom < 0) throw ZqmapError::AboutFile(m_path, "holds no tiles");
        throw ZqmapError::AboutFile(m_path, "holds no tiles between the style's zooms " +
                                                std::to_string(m_settings.minZoom) + " and " +
                                                std::to_string(m_settings.maxZoom));
    }
    if (m_settings.loaderThread) m_thread = std::thread(&TileStore::LoaderLoop, this);
}

TileStore::~TileStore() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

int TileStore::TileZoom(double viewZoom) const {
    // A view zoom a hair below a whole number is that number: scales carry rounding.
    const double want = std::isfinite(viewZoom) ? std::floor(viewZoom + m_settings.zoomOffset + 1e-6) : 0.0;
    int z = m_zooms.front();
    for (int held : m_zooms)
        if (held <= want) z = held;
    return z;
}

TileStore::Plan TileStore::MakePlan(ZQ_Common::CZQMapView* view, bool mode3D) {
    Plan plan;
    plan.zoom = TileZoom(WebMercator::ZoomForScale(std::fabs(view->ScaleX())));
    CZQPointDouble focus;
    const std::vector<CZQPointDouble> ground = TileCover::Footprint(view, mode3D, m_settings.margin, focus);
    plan.visible = TileCover::Cover(ground, plan.zoom, focus, m_settings.maxTiles);
    CZQPointDouble screenFocus;
    plan.screen = TileCover::Cover(TileCover::Footprint(view, mode3D, 0, screenFocus), plan.zoom, focus,
                                   m_settings.maxTiles);
    // The pan's direction, in tile columns and rows, from the focus's move.
    if (m_hasFocus && std::isfinite(focus.x) && std::isfinite(focus.y)) {
        const double vx = WebMercator::LonToTileX(focus.x, plan.zoom) -
                          WebMercator::LonToTileX(m_lastFocus.x, plan.zoom);
        const double vy = WebMercator::LatToTileY(focus.y, plan.zoom) -
                          WebMercator::LatToTileY(m_lastFocus.y, plan.zoom);
        const double eps = 1e-9;
        if (std::fabs(vx) > eps || std::fabs(vy) > eps) {
            m_moved = true;
            m_dirX = vx > eps ? 1 : vx < -eps ? -1 : 0;
            m_dirY = vy > eps ? 1 : vy < -eps ? -1 : 0;
        }
    }
    m_lastFocus = focus;
    m_hasFocus = std::isfinite(focus.x) && std::isfinite(focus.y);

    const std::set<TileId> visible(plan.visible.begin(), plan.visible.end());
    std::set<TileId> ring;
    const int64_t n = int64_t(1) << plan.zoom;
    for (const TileId& t : plan.visible) {
        for (int k = 1; k <= m_settings.prefetch; ++k) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    // Before the first move all round; then ahead of the pan only.
                    if (m_moved && !((dx == 0 || dx == m_dirX) && (dy == 0 || dy == m_dirY))) continue;
                    TileId r = t;
                    r.x += dx * k;
                    r.y += dy * k;
                    if (r.y < 0 || r.y >= n || r.x < -n || r.x >= 2 * n) continue;
                    if (!visible.count(r)) ring.insert(r);
                }
            }
        }
    }
    plan.ring.assign(ring.begin(), ring.end());
    if (plan.ring.size() > m_settings.maxTiles) plan.ring.resize(m_settings.maxTiles);
    return plan;
}

bool TileStore::Lookup(const TileId& id, FrameTile& tile) {
    if (m_cache.Find(id, tile.tile, &tile.bytes)) return true;
    auto it = m_held.find(id);
    if (it == m_held.end()) return false;
    tile = it->second;
    // The frame kept it after the cache let it go: back in, so that what is
    // drawn is counted (and, in view, held).
    m_cache.Put(id, tile.tile, tile.bytes);
    return true;
}

void TileStore::Queue(const Plan& plan, bool prefetch) {
    // Each frame replaces the queue: addresses the view left are dropped
    // before they cost a read.
    m_queue.clear();
    m_queued.clear();
    const std::vector<TileId> none;
    for (const std::vector<TileId>* list : {&plan.visible, prefetch ? &plan.ring : &none}) {
        for (const TileId& id : *list) {
            if (m_cache.Contains(id) || m_held.count(id) || (m_busy && m_inFlight == id)) continue;
            // A ring tile the cache could not keep would be read again every
            // frame; it is read once it is in view, where it is held.
            if (list == &plan.ring && m_unkept.count(id)) continue;
            if (m_queued.insert(id).second) m_queue.push_back(id);
        }
    }
    m_stats.queued = m_queue.size();
}

void TileStore::Request(ZQ_Common::CZQMapView* view, bool mode3D, bool prefetch) {
    const Plan plan = MakePlan(view, mode3D);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cache.Hold(plan.visible);
        Queue(plan, prefetch);
    }
    m_wake.notify_one();
}

bool TileStore::BeginFrame(ZQ_Common::CZQMapView* view, bool mode3D, bool scrolled) {
    const Plan plan = MakePlan(view, mode3D);
    std::map<TileId, FrameTile> shown;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // What the view needs, loaded or not, stays in the cache whatever
        // the budget; the rest of the cache makes room for it.
        m_cache.Hold(plan.visible);
        for (const TileId& id : plan.visible) {
            FrameTile tile;
            if (Lookup(id, tile)) {
                if (tile.tile) shown[id] = tile;
                continue;
            }
            // Not loaded yet: the nearest cached ancestor stands in.
            for (int z = id.z - 1; z >= m_zooms.front(); --z) {
                const TileId p = TileCover::Parent(id, z);
                if (shown.count(p)) break;
                FrameTile parent;
                if (Lookup(p, parent) && parent.tile) {
                    shown[p] = parent;
                    break;
                }
            }
        }
        // The parents standing in are needed too.
        std::vector<TileId> needed = plan.visible;
        for (const auto& kv : shown) needed.push_back(kv.first);
        m_cache.Hold(needed);
        WarnIfOverBudget();
        // The frame's tiles change only when the view needs a tile the last
        // frame did not have: ring tiles that arrive meanwhile wait until
        // then, and so do tiles the view has left. A steady pan so rebinds
        // the elements once per tile crossed, not once per tile loaded.
        bool change = m_frame.empty() && !shown.empty();
        for (const auto& kv : shown) {
            auto it = m_held.find(kv.first);
            if (it == m_held.end() || it->second.tile != kv.second.tile) change = true;
        }
        if (change) {
            for (const TileId& id : plan.ring) {
                FrameTile tile;
                if (Lookup(id, tile) && tile.tile) shown[id] = tile;
            }
            m_held.swap(shown);
        }
        Queue(plan);
        m_stats.cacheBytes = m_cache.Bytes();
        m_stats.peakCacheBytes = std::max(m_stats.peakCacheBytes, m_cache.Bytes());
        m_stats.cacheTiles = m_cache.Count();
        m_stats.evictions = m_cache.Evictions();
        ++m_stats.frames;
    }
    m_wake.notify_one();
    std::vector<std::shared_ptr<const DecodedTile>> frame;
    for (const auto& kv : m_held) frame.push_back(kv.second.tile);
    const bool changed = frame != m_frame;
    m_needsFull = false;
    if (changed) {
        ++m_generation;
        if (scrolled) {
            // A tile new to this frame over ground that was already on the
            // screen (not only in the margin) shows only in the strips this
            // frame draws.
            std::set<const DecodedTile*> before;
            for (const auto& t : m_frame) before.insert(t.get());
            for (const auto& t : frame) {
                if (before.count(t.get())) continue;
                for (const TileId& id : plan.screen)
                    if (TileCover::Parent(id, t->id.z) == t->id) m_needsFull = true;
            }
        }
        m_frame.swap(frame);
    }
    if (m_needsFull) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_stats.lateFrames;
    }
    return changed;
}

std::shared_ptr<const DecodedTile> TileStore::Load(const TileId& id, std::vector<std::string>& warnings, int& kind) {
    auto tile = std::make_shared<DecodedTile>();
    std::string error;
    // Decoded at the unwrapped address: a world copy east or west of the
    // antimeridian gets its longitudes shifted by 360 degrees.
    std::vector<std::string> lost;
    const TileSource::ReadStatus status = m_source->ReadDecoded(id, *tile, lost, error);
    if (status == TileSource::Absent) {
        kind = kAbsent;
        return nullptr;
    }
    if (status == TileSource::Broken) {
        kind = kBroken;
        warnings.push_back(tile->origin + ": " + error + "; skipped");
        return nullptr;
    }
    for (const std::string& w : lost) warnings.push_back(tile->origin + ": " + w);
    kind = kLoaded;
    return tile;
}

void TileStore::WarnIfOverBudget() {
    if (m_budgetWarned || m_cache.HeldBytes() <= m_cache.Budget()) return;
    // The fewest tiles that alone exceed the budget, largest first. (Known
    // empty addresses alone can pass a tiny budget: no tile to name.)
    const auto held = m_cache.HeldTiles();
    if (held.empty()) return;
    m_budgetWarned = true;
    const size_t shown = 4;
    std::string names;
    size_t sum = 0, named = 0;
    for (const auto& t : held) {
        if (sum > m_cache.Budget()) break;
        if (named < shown) names += (named ? ", " : "") + t.first->origin;
        ++named;
        sum += t.second;
    }
    if (named > shown) names += " and " + std::to_string(named - shown) + " more";
    auto mib = [](size_t bytes) {
        const size_t tenths = (bytes * 10 + (size_t(1) << 19)) >> 20;
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
    };
    m_warnings.push_back(names + (named == 1 ? ": decodes to " : ": decode to ") + mib(sum) +
                         (named == 1 ? "" : " together") + ", more than the tile cache's budget of " +
                         mib(m_cache.Budget()) + "; drawn, and held beyond the budget while in view (a larger "
                         "--cache-mb keeps such tiles cached)");
}

bool TileStore::LoadOne(std::unique_lock<std::mutex>& lock) {
    if (m_queue.empty()) return false;
    const TileId id = m_queue.front();
    m_queue.pop_front();
    m_queued.erase(id);
    m_busy = true;
    m_inFlight = id;
    const uint64_t epoch = m_epoch;
    lock.unlock();
    std::string failure;
    std::vector<std::string> warnings;
    int kind = kAbsent;
    std::shared_ptr<const DecodedTile> tile;
    try {
        tile = Load(id, warnings, kind);
    } catch (const ZqmapError& e) {
        failure = e.what();
        kind = kBroken;
    }
    const size_t bytes = tile ? TileCache::SizeOf(*tile) : 0;
    lock.lock();
    m_busy = false;
    // Read from the data before a Reload: not kept.
    if (epoch != m_epoch) return true;
    if (!failure.empty()) {
        // The source itself failed: nothing more will load.
        if (m_failure.empty()) m_failure = failure;
        m_queue.clear();
        m_queued.clear();
        return true;
    }
    if (m_cache.Put(id, std::move(tile), bytes)) {
        m_unkept.erase(id);
    } else {
        // Out of view by now (or a ring tile) and too big beside the held
        // tiles. The set only spares reads: forgetting it costs one read more.
        if (m_unkept.size() >= 4096) m_unkept.clear();
        m_unkept.insert(id);
    }
    WarnIfOverBudget();
    m_stats.peakCacheBytes = std::max(m_stats.peakCacheBytes, m_cache.Bytes());
    if (kind == kLoaded) ++m_stats.loaded;
    else if (kind == kAbsent) ++m_stats.absent;
    else ++m_stats.broken;
    m_warnings.insert(m_warnings.end(), warnings.begin(), warnings.end());
    return true;
}

void TileStore::LoaderLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        LoadOne(lock);
        if (m_queue.empty()) m_idle.notify_all();
    }
}

void TileStore::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_thread.joinable()) {
        while (LoadOne(lock)) {
        }
        return;
    }
    m_idle.wait(lock, [this] { return (m_queue.empty() && !m_busy) || m_stop; });
}

void TileStore::Reload() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_epoch;
        m_cache.Clear();
        m_unkept.clear();
        m_queue.clear();
        m_queued.clear();
        m_held.clear();
    }
    // The frame's tiles stay alive until the next BeginFrame replaces them
    // (the elements point into them until they are bound again).
}

std::vector<std::string> TileStore::TakeWarnings() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> w;
    w.swap(m_warnings);
    return w;
}

std::string TileStore::Failure() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

TileStore::Stats TileStore::GetStats() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    Stats s = m_stats;
    s.cacheBytes = m_cache.Bytes();
    s.cacheTiles = m_cache.Count();
    s.evictions = m_cache.Evictions();
    return s;
}

}  // namespace zqmap
