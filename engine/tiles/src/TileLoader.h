// Reads and decodes queued tiles, on a thread of its own or when pumped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/TileEvent.h"
#include "ZQ_Common/Tiles/TileSource.h"

namespace zqmap {

/// The loading half of a tile store: a queue of addresses, a source and a
/// decoder. Each address taken off the queue is read, decoded and handed,
/// with what went wrong, to the `deliver` function.
///
/// With a thread, the loader's own thread waits for work and loads it; the
/// source, the decoder and `deliver` are then called on that thread (deliver
/// must take the owner's lock). Without one nothing loads until the owner
/// calls Pump or WaitIdle, on its own thread: a host that runs one thread
/// loads between frames that way.
///
/// A source that throws has stopped reading: the loader delivers that
/// failure once and loads nothing more.
class TileLoader {
public:
    /// Turns a tile's bytes into features (MvtDecoder::Decode's contract).
    typedef std::function<bool(const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error,
                               std::vector<std::string>* lost)>
        Decoder;
    /// What became of one address.
    struct Result {
        enum Kind { Loaded, Absent, Broken, SourceFailed };
        TileId id;
        Kind kind = Absent;
        /// Loaded: the tile and what it decodes to (TileCache::SizeOf).
        std::shared_ptr<const DecodedTile> tile;
        size_t bytes = 0;
        /// Broken and lost features of a loaded tile; the failure.
        std::vector<TileEvent> events;
        /// Restart's count when the tile was taken off the queue.
        uint64_t epoch = 0;
    };
    typedef std::function<void(Result&&)> Deliver;

    TileLoader(std::unique_ptr<TileSource> source, Decoder decoder, Deliver deliver, bool thread);
    /// Stops the thread after the tile it is loading.
    ~TileLoader();
    TileLoader(const TileLoader&) = delete;
    TileLoader& operator=(const TileLoader&) = delete;

    /// Replaces the queue (what the view left is dropped before it costs a
    /// read); the one being loaded is left out. Nearest first.
    void Queue(const std::vector<TileId>& ids);
    /// Loads queued tiles on the calling thread until the queue is empty,
    /// `maxTiles` are loaded or `budget` is spent (one at least when any is
    /// queued). Returns how many were loaded; 0 with a thread.
    size_t Pump(std::chrono::microseconds budget, size_t maxTiles);
    /// Returns when everything queued is loaded (without a thread: loads it).
    void WaitIdle();
    /// Empties the queue and counts a restart, which the results of tiles
    /// taken off the queue from then on carry (Result::epoch): the owner
    /// drops what was read before. Returns the new count.
    uint64_t Restart();
    bool Threaded() const { return m_thread.joinable(); }

private:
    /// Loads the queue's first tile and delivers it; false when the queue is
    /// empty. The lock is held on entry and on return, not while loading.
    bool LoadOne(std::unique_lock<std::mutex>& lock);
    Result Load(const TileId& id);
    void Loop();

    std::unique_ptr<TileSource> m_source;
    Decoder m_decoder;
    Deliver m_deliver;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // the thread: work or stop
    std::condition_variable m_idle;  // WaitIdle: queue drained
    std::deque<TileId> m_queue;
    bool m_busy = false;
    TileId m_inFlight;
    bool m_failed = false;
    uint64_t m_epoch = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace zqmap
