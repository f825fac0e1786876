// Decoded tiles kept within a byte budget, least recently used out first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ZQ_Common/Tiles/DecodedTile.h"

namespace zqmap {

/// An LRU cache of decoded tiles with a budget in bytes, counted from the
/// decoded data's real size (SizeOf: every vector, string and feature the
/// tile holds, by capacity, plus the allocator's overhead per block). Raw
/// tile bytes are never kept. An address may also be cached as empty (the
/// source holds no tile there, or it is broken), so that it is not asked
/// for again; such an entry costs a few dozen bytes.
///
/// Held addresses (Hold: the tiles the current frame needs) are never
/// evicted, and Put keeps a tile at a held address whatever its size: a
/// view is drawn even when its own tiles alone exceed the budget. Every
/// other entry is evictable: Put evicts the least recently used evictable
/// entries until the total is within the budget again, and does not keep
/// an evictable tile that would not fit beside the held ones. So the
/// evictable entries never take the total past the budget:
/// Bytes() <= max(Budget(), HeldBytes()), and once the held tiles are
/// released (the next Hold) the cache is back within Budget().
/// Not thread-safe: the tile store guards it with its lock.
class TileCache {
public:
    explicit TileCache(size_t budgetBytes);

    /// True when the address is cached (`tile` may then be null: known
    /// empty); marks it most recently used. `bytes`: the size it was put with.
    bool Find(const TileId& id, std::shared_ptr<const DecodedTile>& tile, size_t* bytes = nullptr);
    /// True when cached, without changing the order.
    bool Contains(const TileId& id) const;
    /// Keeps `tile` (null: known empty) under `id`, replacing what was
    /// there; `bytes` is SizeOf(*tile), or 0 for an empty entry (worked out
    /// by the caller, outside any lock). False when the tile was not kept:
    /// it is evictable and does not fit the budget beside the held tiles.
    bool Put(const TileId& id, std::shared_ptr<const DecodedTile> tile, size_t bytes);
    /// Replaces the held addresses with `ids` (cached or not yet), then
    /// evicts what no longer fits the budget.
    void Hold(const std::vector<TileId>& ids);
    /// Forgets every entry (the held addresses stay held).
    void Clear();

    size_t Bytes() const { return m_bytes; }
    /// Bytes of the cached entries at held addresses.
    size_t HeldBytes() const { return m_heldBytes; }
    size_t Budget() const { return m_budget; }
    size_t Count() const { return m_lru.size(); }
    size_t Evictions() const { return m_evictions; }
    /// The cached tiles at held addresses with their bytes, largest first.
    std::vector<std::pair<std::shared_ptr<const DecodedTile>, size_t>> HeldTiles() const;

    /// Bytes a decoded tile occupies in memory.
    static size_t SizeOf(const DecodedTile& tile);

private:
    struct Key {
        int z, x, y;
        bool operator==(const Key& o) const { return z == o.z && x == o.x && y == o.y; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()((static_cast<uint64_t>(static_cast<uint32_t>(k.x)) << 32) ^
                                         (static_cast<uint64_t>(static_cast<uint32_t>(k.y)) << 5) ^
                                         static_cast<uint64_t>(k.z));
        }
    };
    struct Entry {
        Key key;
        std::shared_ptr<const DecodedTile> tile;
        size_t bytes;
        bool held;
    };
    static Key KeyOf(const TileId& id) { return Key{id.z, id.x, id.y}; }
    void Erase(std::list<Entry>::iterator it);
    /// Evicts evictable entries, least recently used first, while the
    /// total plus `incoming` exceeds the budget and there are any.
    void Trim(size_t incoming);

    size_t m_budget;
    size_t m_bytes = 0;
    size_t m_heldBytes = 0;
    size_t m_evictions = 0;
    std::list<Entry> m_lru;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_index;
    std::unordered_set<Key, KeyHash> m_held;
};

}  // namespace zqmap
