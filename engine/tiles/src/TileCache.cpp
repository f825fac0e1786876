#include "TileCache.h"

#include <algorithm>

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
    if (t.image)
        s += Block(sizeof(ZQ_Common::CPixelBuffer)) + Block(static_cast<size_t>(t.image->Stride()) * t.image->Height());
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

bool TileCache::Find(const TileId& id, std::shared_ptr<const DecodedTile>& tile, size_t* bytes) {
    auto it = m_index.find(KeyOf(id));
    if (it == m_index.end()) return false;
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    tile = it->second->tile;
    if (bytes) *bytes = it->second->bytes - kEntryOverhead;
    return true;
}

bool TileCache::Contains(const TileId& id) const { return m_index.count(KeyOf(id)) != 0; }

void TileCache::Erase(std::list<Entry>::iterator it) {
    m_bytes -= it->bytes;
    if (it->held) m_heldBytes -= it->bytes;
    m_index.erase(it->key);
    m_lru.erase(it);
}

void TileCache::Trim(size_t incoming) {
    // Held entries are usually the most recent: walking from the old end
    // meets the evictable ones first.
    auto it = m_lru.end();
    while (m_bytes + incoming > m_budget && it != m_lru.begin()) {
        --it;
        if (it->held) continue;
        auto victim = it++;
        Erase(victim);
        ++m_evictions;
    }
}

bool TileCache::Put(const TileId& id, std::shared_ptr<const DecodedTile> tile, size_t decodedBytes) {
    const Key key = KeyOf(id);
    auto old = m_index.find(key);
    if (old != m_index.end()) Erase(old->second);
    const size_t bytes = kEntryOverhead + decodedBytes;
    const bool held = m_held.count(key) != 0;
    // An evictable tile that cannot fit beside the held ones evicts nothing.
    if (!held && m_heldBytes + bytes > m_budget) return false;
    Trim(bytes);
    m_lru.push_front(Entry{key, std::move(tile), bytes, held});
    m_index[key] = m_lru.begin();
    m_bytes += bytes;
    if (held) m_heldBytes += bytes;
    return true;
}

void TileCache::Hold(const std::vector<TileId>& ids) {
    // Touches only the entries of the old and the new held addresses: a
    // frame's worth, however many the cache holds.
    auto mark = [this](const Key& key, bool held) {
        auto it = m_index.find(key);
        if (it == m_index.end() || it->second->held == held) return;
        it->second->held = held;
        if (held)
            m_heldBytes += it->second->bytes;
        else
            m_heldBytes -= it->second->bytes;
    };
    for (const Key& key : m_held) mark(key, false);
    m_held.clear();
    for (const TileId& id : ids) m_held.insert(KeyOf(id));
    for (const Key& key : m_held) mark(key, true);
    Trim(0);
}

void TileCache::Clear() {
    while (!m_lru.empty()) Erase(m_lru.begin());
}

std::vector<std::pair<std::shared_ptr<const DecodedTile>, size_t>> TileCache::HeldTiles() const {
    std::vector<std::pair<std::shared_ptr<const DecodedTile>, size_t>> held;
    for (const Entry& e : m_lru)
        if (e.held && e.tile) held.emplace_back(e.tile, e.bytes);
    std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return held;
}

}  // namespace zqmap
