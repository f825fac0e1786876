// One tile as read from its source, before decoding.
#pragma once

#include <string>

#include "ZQ_Common/Tiles/TileId.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// The tile's address, where it was read from (for messages) and its
/// bytes, already decompressed.
struct ZQ_TILES_API RawTile {
    TileId id;
    std::string origin;
    std::string bytes;
};

}  // namespace zqmap
