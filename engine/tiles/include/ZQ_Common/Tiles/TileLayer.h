// One named layer of a decoded tile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZQ_Common/Tiles/TileFeature.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// A layer as the tile stores it: its name, format version, extent (tile
/// units across the tile) and its features in stored order.
struct ZQ_TILES_API TileLayer {
    std::string name;
    uint32_t version = 1;
    uint32_t extent = 4096;
    std::vector<TileFeature> features;
};

}  // namespace zqmap
