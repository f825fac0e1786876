// Raster tiles: PNG pictures decoded for a tile store.
#pragma once

#include <string>
#include <vector>

#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/TileId.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// Decodes a raster tile, a PNG picture (with cairo), into DecodedTile's
/// image; a tile store of raster tiles takes Decode as its decoder. A JPEG
/// or WebP tile, or bytes that are no PNG, are refused with the reason.
class ZQ_TILES_API RasterDecoder {
public:
    /// TileStore::Decoder's contract: true with `tile` filled (id, bounds,
    /// image), or false with the reason in `error`. `lost` is not used.
    static bool Decode(const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error,
                       std::vector<std::string>* lost);
};

}  // namespace zqmap
