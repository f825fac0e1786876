// gzip and zlib decompression of tile data.
#pragma once

#include <cstddef>
#include <string>

namespace zqmap {

/// Undoes the compression vector tiles usually travel in: gzip for `.mvt.gz`
/// files and MBTiles blobs, occasionally a bare zlib stream. Uses zlib.
class Inflater {
public:
    /// True when the data starts like a gzip member or a zlib stream.
    static bool LooksCompressed(const std::string& data);
    /// Decompresses a gzip or zlib stream into `out`. Returns false with a
    /// one-line reason when the stream is corrupt, truncated, or would grow
    /// beyond `limit` bytes (a bomb rather than a tile).
    static bool Inflate(const std::string& data, std::string& out, std::string& error, size_t limit = 256u << 20);
};

}  // namespace zqmap
