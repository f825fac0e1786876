#include "TileLoader.h"

#include "TileCache.h"
#include "TileCover.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

TileLoader::TileLoader(std::unique_ptr<TileSource> source, Decoder decoder, Deliver deliver, bool thread)
    : m_source(std::move(source)), m_decoder(std::move(decoder)), m_deliver(std::move(deliver)) {
    if (thread) m_thread = std::thread(&TileLoader::Loop, this);
}

TileLoader::~TileLoader() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void TileLoader::Queue(const std::vector<TileId>& ids) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
        if (m_failed) return;
        for (const TileId& id : ids)
            if (!(m_busy && m_inFlight == id)) m_queue.push_back(id);
    }
    m_wake.notify_one();
}

TileLoader::Result TileLoader::Load(const TileId& id) {
    Result r;
    r.id = id;
    RawTile raw;
    std::string error;
    if (m_source->Decodes()) {
        // Features cut into tiles by the source itself (GeoJSON).
        auto tile = std::make_shared<DecodedTile>();
        const TileSource::ReadStatus status = m_source->ReadDecoded(id, *tile, error);
        raw.origin = tile->origin;
        if (status == TileSource::Absent) return r;
        if (status == TileSource::Found) {
            r.kind = Result::Loaded;
            r.bytes = TileCache::SizeOf(*tile);
            r.tile = std::move(tile);
            return r;
        }
    }
    auto broken = [&](const std::string& problem) {
        r.kind = Result::Broken;
        TileEvent e;
        e.kind = TileEvent::BrokenTile;
        e.origin = raw.origin;
        e.problem = problem;
        r.events.push_back(e);
        return r;
    };
    if (m_source->Decodes()) return broken(error);
    const TileSource::ReadStatus status = m_source->ReadTile(TileCover::Wrap(id), raw, error);
    if (status == TileSource::Absent) return r;
    if (status == TileSource::Broken) return broken(error);
    auto tile = std::make_shared<DecodedTile>();
    // Decoded at the unwrapped address: a world copy east or west of the
    // antimeridian gets its longitudes shifted by 360 degrees.
    std::vector<std::string> lost;
    if (!m_decoder(raw.bytes, id, *tile, error, &lost)) return broken(error);
    for (const std::string& w : lost) {
        TileEvent e;
        e.kind = TileEvent::FeatureLost;
        e.origin = raw.origin;
        e.problem = w;
        r.events.push_back(e);
    }
    tile->origin = raw.origin;
    r.kind = Result::Loaded;
    r.bytes = TileCache::SizeOf(*tile);
    r.tile = std::move(tile);
    return r;
}

bool TileLoader::LoadOne(std::unique_lock<std::mutex>& lock) {
    if (m_queue.empty()) return false;
    const TileId id = m_queue.front();
    m_queue.pop_front();
    m_busy = true;
    m_inFlight = id;
    const uint64_t epoch = m_epoch;
    lock.unlock();
    Result r;
    try {
        r = Load(id);
    } catch (const ZqmapError& e) {
        r = Result();
        r.id = id;
        r.kind = Result::SourceFailed;
        TileEvent f;
        f.kind = TileEvent::SourceFailed;
        f.origin = m_source->Path();
        f.problem = e.what();
        r.events.push_back(f);
    }
    r.epoch = epoch;
    const bool failed = r.kind == Result::SourceFailed;
    // Delivered while still in flight, so that the owner, which queues under
    // its own lock, never asks for it again in between.
    m_deliver(std::move(r));
    lock.lock();
    m_busy = false;
    if (failed) {
        m_failed = true;
        m_queue.clear();
    }
    return true;
}

uint64_t TileLoader::Restart() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    return ++m_epoch;
}

size_t TileLoader::Pump(std::chrono::microseconds budget, size_t maxTiles) {
    if (Threaded()) return 0;
    const auto until = std::chrono::steady_clock::now() + budget;
    std::unique_lock<std::mutex> lock(m_mutex);
    size_t n = 0;
    while (n < maxTiles && LoadOne(lock)) {
        ++n;
        if (std::chrono::steady_clock::now() >= until) break;
    }
    return n;
}

void TileLoader::Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop) return;
        LoadOne(lock);
        if (m_queue.empty()) m_idle.notify_all();
    }
}

void TileLoader::WaitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!Threaded()) {
        while (LoadOne(lock)) {
        }
        return;
    }
    m_idle.wait(lock, [this] { return (m_queue.empty() && !m_busy) || m_stop; });
}

}  // namespace zqmap
