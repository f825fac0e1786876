// One tile as read from its source, before decoding.
#pragma once

#include <string>

#include "TileId.h"

namespace zqmap {

/// The tile's address, where it was read from (for messages) and its
/// bytes, already decompressed.
struct RawTile {
    TileId id;
    std::string origin;
    std::string bytes;
};

}  // namespace zqmap
