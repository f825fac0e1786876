// Raster tiles: PNG and JPEG pictures decoded for a tile store.
#pragma once

#include <string>
#include <vector>

#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/TileId.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// Decodes a raster tile, a PNG picture (with cairo) or a JPEG one (with
/// libjpeg; grey or colour, opaque), into DecodedTile's image; a tile store
/// of raster tiles takes Decode as its decoder. A WebP tile, a CMYK JPEG, a
/// JPEG over 8192 pixels a side, a broken picture or bytes that are neither
/// format are refused with the reason.
class ZQ_TILES_API RasterDecoder {
public:
    /// TileStore::Decoder's contract: true with `tile` filled (id, bounds,
    /// image), or false with the reason in `error`. `lost` is not used.
    static bool Decode(const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error,
                       std::vector<std::string>* lost);
};

}  // namespace zqmap
