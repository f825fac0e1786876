#include "FaultyTileSource.h"

#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqfaults {

using zqmap::TileId;

// The base class is built first, so inner is still owned here when its path is read; it must not
// be null.
FaultyTileSource::FaultyTileSource(std::unique_ptr<zqmap::TileSource> inner)
    : TileSource(inner->Path()), m_inner(std::move(inner)) {}

void FaultyTileSource::SetFault(const TileId& id, Fault fault, int times) { m_faults[id] = Plan{fault, times}; }

void FaultyTileSource::ClearFaults() { m_faults.clear(); }

size_t FaultyTileSource::Reads(const TileId& id) const {
    auto it = m_reads.find(id);
    return it == m_reads.end() ? 0 : it->second;
}

std::string FaultyTileSource::Kind() const { return m_inner->Kind(); }

std::vector<int> FaultyTileSource::Zooms() { return m_inner->Zooms(); }

std::vector<TileId> FaultyTileSource::Addresses(int zoom) { return m_inner->Addresses(zoom); }

zqmap::SourceInfo FaultyTileSource::Info() { return m_inner->Info(); }

zqmap::TileSource::ReadStatus FaultyTileSource::ReadTile(const TileId& id, zqmap::RawTile& tile, std::string& error) {
    ++m_reads[id];
    auto it = m_faults.find(id);
    if (it == m_faults.end()) return m_inner->ReadTile(id, tile, error);
    // Copied out because the erase below may destroy the plan.
    const Fault fault = it->second.fault;
    // A count of 0 is never decremented and so never runs out. With 2, the first read leaves 1,
    // the second erases the plan, and the third is an ordinary read.
    if (it->second.times > 0 && --it->second.times == 0) m_faults.erase(it);
    if (fault == Stop) throw zqmap::ZqmapError::AboutFile(m_path, "read error (injected): the source stopped reading");
    const ReadStatus status = m_inner->ReadTile(id, tile, error);
    // Only a tile that was really found is damaged; other results pass through unchanged.
    if (status != Found) return status;
    switch (fault) {
        case Fail:
            tile.bytes.clear();
            error = "read error (injected)";
            return Broken;
        case Short: tile.bytes.resize(tile.bytes.size() / 2); break;
        case Garbage: {
            // The seed depends on the address alone, so a retry of the same tile gets the same
            // noise. Of 9 bytes, indexes 4 to 8 are overwritten.
            unsigned seed = static_cast<unsigned>(id.x) * 73856093u ^ static_cast<unsigned>(id.y) * 19349663u ^
                            static_cast<unsigned>(id.z);
            for (size_t i = tile.bytes.size() / 2; i < tile.bytes.size(); ++i) {
                seed = seed * 1664525u + 1013904223u;
                tile.bytes[i] = static_cast<char>(seed >> 24);
            }
            break;
        }
        case Stop: break;
    }
    return Found;
}

}  // namespace zqfaults
