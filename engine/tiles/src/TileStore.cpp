#include "ZQ_Common/Tiles/TileStore.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "TileCache.h"
#include "TileLoader.h"
#include "TilePlan.h"
#include "ZQ_Common/Tiles/MvtDecoder.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

// The library's own: none of it is exported with the class it serves.
struct __attribute__((visibility("hidden"))) TileStore::Impl {
    Settings settings;
    std::string path, kind;
    SourceInfo info;
    std::vector<int> zooms;

    // Drawing thread only.
    std::unique_ptr<TilePlan> plan;

    // Under the lock: the loader thread delivers into them.
    mutable std::mutex mutex;
    TileCache cache;
    /// Loaded tiles the cache did not keep (out of view and too big):
    /// prefetch leaves them until they are in view.
    std::set<TileId> unkept;
    bool budgetSaid = false;
    std::vector<TileEvent> events;
    std::string failure;
    Stats stats;
    /// Reloads so far: what the loader read before the last one is dropped.
    uint64_t epoch = 0;

    // Last: stopped (and its thread joined) before the rest goes.
    std::unique_ptr<TileLoader> loader;

    explicit Impl(const Settings& s) : settings(s), cache(s.cacheBytes) {}

    /// A cached tile or the frame's own; the lock is held.
    bool Lookup(const TileId& id, TilePlan::Tile& tile);
    /// Queues the plan's addresses that are neither cached nor kept by the
    /// frame; the lock is held.
    void Queue(const TilePlan::Addresses& a, bool prefetch);
    /// Takes in one loaded address (on the loader's thread, or the pump's).
    void Deliver(TileLoader::Result&& r);
    /// The event of held tiles over the budget, the first time; the lock is held.
    void SayIfOverBudget();
};

bool TileStore::Impl::Lookup(const TileId& id, TilePlan::Tile& tile) {
    if (cache.Find(id, tile.tile, &tile.bytes)) return true;
    auto it = plan->Kept().find(id);
    if (it == plan->Kept().end()) return false;
    tile = it->second;
    // The frame kept it after the cache let it go: back in, so that what is
    // drawn is counted (and, in view, held).
    cache.Put(id, tile.tile, tile.bytes);
    return true;
}

void TileStore::Impl::Queue(const TilePlan::Addresses& a, bool prefetch) {
    std::vector<TileId> ids;
    std::set<TileId> seen;
    const std::vector<TileId> none;
    for (const std::vector<TileId>* list : {&a.visible, prefetch ? &a.ring : &none}) {
        for (const TileId& id : *list) {
            if (cache.Contains(id) || plan->Kept().count(id)) continue;
            // A ring tile the cache could not keep would be read again every
            // frame; it is read once it is in view, where it is held.
            if (list == &a.ring && unkept.count(id)) continue;
            if (seen.insert(id).second) ids.push_back(id);
        }
    }
    stats.queued = ids.size();
    loader->Queue(ids);
}

void TileStore::Impl::Deliver(TileLoader::Result&& r) {
    std::lock_guard<std::mutex> lock(mutex);
    if (r.epoch != epoch) return;  // read before a Reload
    events.insert(events.end(), r.events.begin(), r.events.end());
    if (r.kind == TileLoader::Result::SourceFailed) {
        // The source itself failed: nothing more will load.
        if (failure.empty() && !r.events.empty()) failure = r.events.front().problem;
        return;
    }
    if (cache.Put(r.id, std::move(r.tile), r.bytes)) {
        unkept.erase(r.id);
    } else {
        // Out of view by now (or a ring tile) and too big beside the held
        // tiles. The set only spares reads: forgetting it costs one read more.
        if (unkept.size() >= 4096) unkept.clear();
        unkept.insert(r.id);
    }
    SayIfOverBudget();
    stats.peakCacheBytes = std::max(stats.peakCacheBytes, cache.Bytes());
    if (r.kind == TileLoader::Result::Loaded)
        ++stats.loaded;
    else if (r.kind == TileLoader::Result::Absent)
        ++stats.absent;
    else
        ++stats.broken;
}

void TileStore::Impl::SayIfOverBudget() {
    if (budgetSaid || cache.HeldBytes() <= cache.Budget()) return;
    // The fewest tiles that alone exceed the budget, largest first. (Known
    // empty addresses alone can pass a tiny budget: no tile to name.)
    const auto held = cache.HeldTiles();
    if (held.empty()) return;
    budgetSaid = true;
    TileEvent e;
    e.kind = TileEvent::OverBudget;
    e.budget = cache.Budget();
    for (const auto& t : held) {
        if (e.bytes > e.budget) break;
        if (e.tiles.size() < 4) e.tiles.push_back(t.first->origin);
        ++e.tileCount;
        e.bytes += t.second;
    }
    events.push_back(e);
}

TileStore::TileStore(std::unique_ptr<TileSource> source, const Settings& settings) : m_impl(new Impl(settings)) {
    Impl& s = *m_impl;
    s.path = source->Path();
    s.kind = source->Kind();
    s.info = source->Info();
    for (int z : source->Zooms())
        if (z >= settings.minZoom && z <= settings.maxZoom) s.zooms.push_back(z);
    if (s.zooms.empty()) {
        if (s.info.maxZoom < 0) throw ZqmapError::AboutFile(s.path, "holds no tiles");
        throw ZqmapError::AboutFile(s.path, "holds no tiles between the style's zooms " +
                                                std::to_string(settings.minZoom) + " and " +
                                                std::to_string(settings.maxZoom));
    }
    TilePlan::Settings p;
    p.zooms = s.zooms;
    p.prefetch = settings.prefetch;
    p.maxTiles = settings.maxTiles;
    p.margin = settings.margin;
    p.zoomOffset = settings.zoomOffset;
    s.plan.reset(new TilePlan(p));
    TileLoader::Decoder decoder = settings.decoder;
    if (!decoder)
        decoder = [](const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error,
                     std::vector<std::string>* lost) { return MvtDecoder::Decode(bytes, id, tile, error, lost); };
    Impl* impl = m_impl.get();
    s.loader.reset(new TileLoader(
        std::move(source), decoder, [impl](TileLoader::Result&& r) { impl->Deliver(std::move(r)); },
        settings.loaderThread));
}

TileStore::~TileStore() { m_impl->loader.reset(); }

const std::string& TileStore::Path() const { return m_impl->path; }
const std::string& TileStore::Kind() const { return m_impl->kind; }
const SourceInfo& TileStore::Info() const { return m_impl->info; }
const std::vector<int>& TileStore::Zooms() const { return m_impl->zooms; }
const TileStore::Settings& TileStore::GetSettings() const { return m_impl->settings; }
int TileStore::TileZoom(double viewZoom) const { return m_impl->plan->TileZoom(viewZoom); }
const std::vector<std::shared_ptr<const DecodedTile>>& TileStore::Tiles() const { return m_impl->plan->Tiles(); }
uint64_t TileStore::Generation() const { return m_impl->plan->Generation(); }
bool TileStore::NeedsFullFrame() const { return m_impl->plan->NeedsFullFrame(); }

void TileStore::Request(ZQ_Common::CZQMapView* view, bool mode3D, bool prefetch) {
    Impl& s = *m_impl;
    const TilePlan::Addresses a = s.plan->Make(view, mode3D);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cache.Hold(a.visible);
    s.Queue(a, prefetch);
}

bool TileStore::BeginFrame(ZQ_Common::CZQMapView* view, bool mode3D, bool scrolled) {
    Impl& s = *m_impl;
    const TilePlan::Addresses a = s.plan->Make(view, mode3D);
    std::lock_guard<std::mutex> lock(s.mutex);
    const TilePlan::Lookup lookup = [&s](const TileId& id, TilePlan::Tile& tile) { return s.Lookup(id, tile); };
    // What the view needs, loaded or not, stays in the cache whatever the
    // budget; the rest of the cache makes room for it.
    s.cache.Hold(a.visible);
    std::map<TileId, TilePlan::Tile> shown = s.plan->Shown(a, lookup);
    // The parents standing in are needed too.
    std::vector<TileId> needed = a.visible;
    for (const auto& kv : shown) needed.push_back(kv.first);
    s.cache.Hold(needed);
    s.SayIfOverBudget();
    const bool changed = s.plan->Commit(a, std::move(shown), lookup, scrolled);
    s.Queue(a, true);
    s.stats.peakCacheBytes = std::max(s.stats.peakCacheBytes, s.cache.Bytes());
    ++s.stats.frames;
    if (s.plan->NeedsFullFrame()) ++s.stats.lateFrames;
    return changed;
}

size_t TileStore::Pump(std::chrono::microseconds budget, size_t maxTiles) {
    return m_impl->loader->Pump(budget, maxTiles);
}

void TileStore::WaitIdle() { m_impl->loader->WaitIdle(); }

void TileStore::Reload() {
    Impl& s = *m_impl;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.epoch = s.loader->Restart();
        s.cache.Clear();
        s.unkept.clear();
    }
    // The frame's tiles stay alive until the next BeginFrame replaces them
    // (the elements point into them until they are bound again).
    s.plan->Forget();
}

std::vector<TileEvent> TileStore::TakeEvents() {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::vector<TileEvent> e;
    e.swap(m_impl->events);
    return e;
}

std::string TileStore::Failure() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->failure;
}

TileStore::Stats TileStore::GetStats() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Stats s = m_impl->stats;
    s.cacheBytes = m_impl->cache.Bytes();
    s.cacheTiles = m_impl->cache.Count();
    s.evictions = m_impl->cache.Evictions();
    return s;
}

}  // namespace zqmap
