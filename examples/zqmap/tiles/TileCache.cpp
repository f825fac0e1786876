#include "TileCache.h"

namespace zqmap {

namespace {

/// What malloc adds to every block it hands out (size word and rounding).
const size_t kBlockOverhead = 16;

size_t Block(size_t bytes) { return bytes ? bytes + kBlockOverhead : 0; }

/// Heap bytes of a string: none while it fits the string's own buffer.
size_t Heap(const std::string& s) { return s.capacity() > 15 ? Block(s.capacity() + 1) : 0; }

template <class T>
size_t Heap(const std::vector<T>& v) {
    return Block(v.capacity() * sizeof(T));
}

/// Bookkeeping of one cache entry: the list node, the index node and the
/// shared pointer's control block.
const size_t kEntryOverhead = 3 * kBlockOverhead + 96;

}  // namespace

TileCache::TileCache(size_t budgetBytes) : m_budget(budgetBytes) {}

size_t TileCache::SizeOf(const DecodedTile& t) {
    size_t s = Block(sizeof(DecodedTile)) + Heap(t.origin) + Heap(t.layers);
    for (const TileLayer& l : t.layers) {
        s += Heap(l.name) + Heap(l.features);
        for (const TileFeature& f : l.features) {
            s += Heap(f.properties) + Heap(f.parts) + Heap(f.fills);
            for (const auto& kv : f.properties) s += Heap(kv.first) + Heap(kv.second);
            for (const TileFeature::Path& p : f.parts) s += Heap(p);
            for (const TileFeature::Path& p : f.fills) s += Heap(p);
        }
    }
    return s;
}

bool TileCache::Find(const TileId& id, std::shared_ptr<const DecodedTile>& tile) {
    auto it = m_index.find(KeyOf(id));
    if (it == m_index.end()) return false;
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    tile = it->second->tile;
    return true;
}

bool TileCache::Contains(const TileId& id) const { return m_index.count(KeyOf(id)) != 0; }

void TileCache::Erase(std::list<Entry>::iterator it) {
    m_bytes -= it->bytes;
    m_index.erase(it->key);
    m_lru.erase(it);
}

void TileCache::Put(const TileId& id, std::shared_ptr<const DecodedTile> tile, size_t decodedBytes) {
    const Key key = KeyOf(id);
    auto old = m_index.find(key);
    if (old != m_index.end()) Erase(old->second);
    const size_t bytes = kEntryOverhead + decodedBytes;
    if (bytes > m_budget) return;
    while (m_bytes + bytes > m_budget && !m_lru.empty()) {
        Erase(std::prev(m_lru.end()));
        ++m_evictions;
    }
    m_lru.push_front(Entry{key, std::move(tile), bytes});
    m_index[key] = m_lru.begin();
    m_bytes += bytes;
}

}  // namespace zqmap
