// A tile source held in memory, for tests of what reads tiles.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "ZQ_Common/Tiles/TileSource.h"

namespace zqmaptest {

/// Tiles by address, as bytes. Counts its reads (from any thread).
class MemoryTileSource : public zqmap::TileSource {
public:
    explicit MemoryTileSource(std::map<zqmap::TileId, std::string> tiles)
        : TileSource("memory"), m_tiles(std::move(tiles)) {}
    std::string Kind() const override { return "memory"; }
    std::vector<int> Zooms() override;
    std::vector<zqmap::TileId> Addresses(int zoom) override;
    ReadStatus ReadTile(const zqmap::TileId& id, zqmap::RawTile& tile, std::string& error) override;
    size_t Reads() const { return m_reads; }

private:
    std::map<zqmap::TileId, std::string> m_tiles;
    std::atomic<size_t> m_reads{0};
};

}  // namespace zqmaptest
