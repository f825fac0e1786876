// Decoded tiles kept within a byte budget, least recently used out first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "DecodedTile.h"

namespace zqmap {

/// An LRU cache of decoded tiles with a budget in bytes, counted from the
/// decoded data's real size (SizeOf: every vector, string and feature the
/// tile holds, by capacity, plus the allocator's overhead per block). Raw
/// tile bytes are never kept. An address may also be cached as empty (the
/// source holds no tile there, or it is broken), so that it is not asked
/// for again; such an entry costs a few dozen bytes.
///
/// Put evicts the least recently used entries until the total is within
/// the budget again; an entry larger than the whole budget is not kept.
/// Bytes() never exceeds Budget(). Not thread-safe: the tile store guards
/// it with its lock.
class TileCache {
public:
    explicit TileCache(size_t budgetBytes);

    /// True when the address is cached (`tile` may then be null: known
    /// empty); marks it most recently used.
    bool Find(const TileId& id, std::shared_ptr<const DecodedTile>& tile);
    /// True when cached, without changing the order.
    bool Contains(const TileId& id) const;
    /// Keeps `tile` (null: known empty) under `id`, replacing what was
    /// there; `bytes` is SizeOf(*tile), or 0 for an empty entry (worked out
    /// by the caller, outside any lock).
    void Put(const TileId& id, std::shared_ptr<const DecodedTile> tile, size_t bytes);

    size_t Bytes() const { return m_bytes; }
    size_t Budget() const { return m_budget; }
    size_t Count() const { return m_lru.size(); }
    size_t Evictions() const { return m_evictions; }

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
    };
    static Key KeyOf(const TileId& id) { return Key{id.z, id.x, id.y}; }
    void Erase(std::list<Entry>::iterator it);

    size_t m_budget;
    size_t m_bytes = 0;
    size_t m_evictions = 0;
    std::list<Entry> m_lru;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_index;
};

}  // namespace zqmap
