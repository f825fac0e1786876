// The PMTiles version 3 archive format: header, directories, tile ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZQ_Common/Tiles/TileId.h"

namespace zqmap {

/// The pieces of a PMTiles v3 archive that a reader and a writer share.
///
/// An archive is a 127-byte header, a root directory, metadata (JSON),
/// leaf directories and tile data. A directory lists entries sorted by
/// tile id; an entry either points at tile data (a run of `runLength`
/// consecutive tile ids sharing one content) or, with run length 0, at a
/// leaf directory. Tile ids number the tiles of all zooms along one
/// Hilbert curve per zoom, zoom 0 first.
///
/// Parsing trusts nothing: every count is checked against the bytes that
/// hold it before anything is reserved.
class PMTilesFormat {
public:
    static constexpr size_t kHeaderSize = 127;
    /// Compression codes of the header.
    enum Compression { Unknown = 0, None = 1, Gzip = 2, Brotli = 3, Zstd = 4 };

    struct Header {
        uint64_t rootOffset = 0, rootLength = 0;
        uint64_t metadataOffset = 0, metadataLength = 0;
        uint64_t leafOffset = 0, leafLength = 0;
        uint64_t dataOffset = 0, dataLength = 0;
        uint64_t addressedTiles = 0, tileEntries = 0, tileContents = 0;
        bool clustered = false;
        uint8_t internalCompression = None;
        uint8_t tileCompression = None;
        /// 1: vector tiles (MVT).
        uint8_t tileType = 1;
        uint8_t minZoom = 0, maxZoom = 0;
        /// Degrees times 10,000,000.
        int32_t minLonE7 = 0, minLatE7 = 0, maxLonE7 = 0, maxLatE7 = 0;
        uint8_t centerZoom = 0;
        int32_t centerLonE7 = 0, centerLatE7 = 0;
    };

    struct Entry {
        uint64_t tileId = 0;
        uint64_t offset = 0;
        uint32_t length = 0;
        /// 0: the entry points at a leaf directory.
        uint32_t runLength = 0;
    };

    /// Reads the header from the file's first bytes; false with a reason
    /// when they are too few, lack the magic or are of another version.
    static bool ReadHeader(const std::string& bytes, Header& header, std::string& error);
    static std::string WriteHeader(const Header& header);

    /// Parses an uncompressed directory; false with a reason (a truncated or
    /// overlong varint, a count larger than the bytes can hold, tile ids out
    /// of order or beyond the largest zoom, an empty tile entry) otherwise.
    static bool ParseDirectory(const std::string& bytes, std::vector<Entry>& entries, std::string& error);
    static std::string WriteDirectory(const std::vector<Entry>& entries);

    /// The tile id of an address (zoom 0 … 26); the address of a tile id.
    static uint64_t ZxyToTileId(const TileId& id);
    static TileId TileIdToZxy(uint64_t tileId);
    /// The first tile id of zoom z: the number of tiles of all lower zooms.
    static uint64_t FirstIdOfZoom(int z);

    /// The last entry whose tile id is at most `tileId`, or null.
    static const Entry* FindEntry(const std::vector<Entry>& entries, uint64_t tileId);
};

}  // namespace zqmap
