// gzip compression of tile data and archive directories.
#pragma once

#include <string>

#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// Compresses into a gzip member with zlib, as archives store tiles and
/// PMTiles stores its directories.
class ZQ_TILES_API Deflater {
public:
    static std::string Gzip(const std::string& data);
};

}  // namespace zqmap
