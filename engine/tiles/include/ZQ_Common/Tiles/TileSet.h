// All decoded tiles of one zoom level of a tile source.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// The map data a host draws: every tile of one zoom level of a source,
/// decoded once at load and kept in address order (column, then row), so
/// that what is drawn does not depend on how the source lists its tiles.
/// A tile that fails to decode is left out with a warning naming its file (a
/// defect inside one feature loses only that feature, see MvtDecoder);
/// when no tile at all is usable, Load throws.
class ZQ_TILES_API TileSet {
public:
    /// Per layer: how many features of each geometry type.
    struct LayerStats {
        size_t points = 0;
        size_t lines = 0;
        size_t polygons = 0;
        size_t Total() const { return points + lines + polygons; }
    };

    /// Reads and decodes the tiles of `zoom` from `source`; −1 takes the
    /// highest zoom the source holds. Throws ZqmapError (data) when the
    /// source holds no tile there or none of them decodes.
    void Load(TileSource& source, int zoom = -1);
    /// Adds an already decoded tile (for hosts that build data in memory).
    void Add(DecodedTile tile);

    const std::vector<DecodedTile>& Tiles() const { return m_tiles; }
    /// "path: problem; skipped" lines for the tiles left out, and
    /// "path: layer 'l': feature n: problem; feature left out" lines for the
    /// features and layers a tile lost while the rest of it was kept.
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    int Zoom() const { return m_zoom; }
    /// Union of the tiles' rectangles; all zero when empty.
    ZQ_Common::CZQRectDouble Bounds() const;
    /// Layer name to feature counts, over all tiles.
    std::map<std::string, LayerStats> Stats() const;

private:
    std::vector<DecodedTile> m_tiles;
    std::vector<std::string> m_warnings;
    int m_zoom = -1;
};

}  // namespace zqmap
