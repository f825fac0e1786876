// gzip compression of tile data and archive directories.
#pragma once

#include <string>

namespace zqmap {

/// Compresses into a gzip member with zlib, as archives store tiles and
/// PMTiles stores its directories.
class Deflater {
public:
    static std::string Gzip(const std::string& data);
};

}  // namespace zqmap
