// The address of one tile in the tile pyramid.
#pragma once

#include <string>

#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// Zoom level, column and row of a Web Mercator tile, rows counted from the
/// north (the {z}/{x}/{y} convention, not the TMS one MBTiles stores).
struct ZQ_TILES_API TileId {
    int z = 0;
    int x = 0;
    int y = 0;

    /// "z-x-y", as the tile's file name without its extension.
    std::string ToString() const { return std::to_string(z) + "-" + std::to_string(x) + "-" + std::to_string(y); }
    /// True when x and y lie inside the 2^z × 2^z grid of a supported zoom (0 … 24).
    bool Valid() const {
        if (z < 0 || z > 24) return false;
        const long long n = 1LL << z;
        return x >= 0 && y >= 0 && x < n && y < n;
    }
};

inline bool operator<(const TileId& a, const TileId& b) {
    if (a.z != b.z) return a.z < b.z;
    if (a.x != b.x) return a.x < b.x;
    return a.y < b.y;
}
inline bool operator==(const TileId& a, const TileId& b) { return a.z == b.z && a.x == b.x && a.y == b.y; }

}  // namespace zqmap
