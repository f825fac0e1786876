// A tile source that wraps a real one and makes chosen reads go wrong.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ZQ_Common/Tiles/TileSource.h"

namespace zqfaults {

/// Passes everything to the wrapped source, except reads of the addresses
/// given a fault:
/// - Fail: the read returns Broken, "read error (injected)", as a card that
///   returns an error for the tile's sectors;
/// - Short: the tile's bytes end half-way, as a read cut off;
/// - Garbage: the second half of the bytes is overwritten with noise, as a
///   card that returns wrong data;
/// - Stop: the read throws ZqmapError naming the source, as a card that
///   stops reading altogether.
/// A fault holds for the next `times` reads of its address (0: for every
/// read), so a test can model a transient error and a retry. Counts reads
/// per address. Used by one thread at a time, like every source.
class FaultyTileSource : public zqmap::TileSource {
public:
    enum Fault { Fail, Short, Garbage, Stop };

    explicit FaultyTileSource(std::unique_ptr<zqmap::TileSource> inner);

    void SetFault(const zqmap::TileId& id, Fault fault, int times = 0);
    void ClearFaults();
    size_t Reads(const zqmap::TileId& id) const;

    std::string Kind() const override;
    std::vector<int> Zooms() override;
    std::vector<zqmap::TileId> Addresses(int zoom) override;
    ReadStatus ReadTile(const zqmap::TileId& id, zqmap::RawTile& tile, std::string& error) override;
    zqmap::SourceInfo Info() override;

private:
    struct Plan {
        Fault fault;
        int times;
    };
    std::unique_ptr<zqmap::TileSource> m_inner;
    std::map<zqmap::TileId, Plan> m_faults;
    std::map<zqmap::TileId, size_t> m_reads;
};

}  // namespace zqfaults
