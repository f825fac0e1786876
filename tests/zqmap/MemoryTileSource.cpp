/*
 * Serves tiles from a map fixed at construction, sending the bytes through the base class's
 * Decompress on each read.
 */
#include "MemoryTileSource.h"

#include <set>

namespace zqmaptest {

std::vector<int> MemoryTileSource::Zooms() {
    // Many tiles share a zoom; the set drops the repeats and yields the zooms in ascending order.
    std::set<int> z;
    for (const auto& kv : m_tiles) z.insert(kv.first.z);
    return std::vector<int>(z.begin(), z.end());
}

std::vector<zqmap::TileId> MemoryTileSource::Addresses(int zoom) {
    std::vector<zqmap::TileId> ids;
    for (const auto& kv : m_tiles)
        if (kv.first.z == zoom) ids.push_back(kv.first);
    return ids;
}

zqmap::TileSource::ReadStatus MemoryTileSource::ReadTile(const zqmap::TileId& id, zqmap::RawTile& tile,
                                                         std::string& error) {
    // Counted before the lookup, so absent and broken tiles count as reads too.
    ++m_reads;
    auto it = m_tiles.find(id);
    if (it == m_tiles.end()) return Absent;
    tile.id = id;
    tile.origin = "memory " + id.ToString();
    tile.bytes = it->second;
    if (!Decompress(tile, false, error)) return Broken;
    return Found;
}

}  // namespace zqmaptest
