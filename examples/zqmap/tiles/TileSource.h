// Where tiles come from: a folder, a single tile file, or an MBTiles file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RawTile.h"

namespace zqmap {

/// A set of vector tiles on disk. Open() picks the kind from the path: a
/// folder of `{z}-{x}-{y}.mvt` / `.mvt.gz` files, one such file, or an
/// MBTiles file (an SQLite database, recognised by its header).
class TileSource {
public:
    virtual ~TileSource();

    /// Throws ZqmapError (data) naming the path when it is missing or of no
    /// known kind.
    static std::unique_ptr<TileSource> Open(const std::string& path);

    const std::string& Path() const { return m_path; }
    /// "folder", "tile" or "MBTiles", for `zqmap info`.
    virtual std::string Kind() const = 0;
    /// The zoom levels that hold tiles, ascending. Throws ZqmapError when the
    /// source cannot be read at all.
    virtual std::vector<int> Zooms() = 0;
    /// Every tile of one zoom level, decompressed. A tile that cannot be read
    /// or decompressed is left out with a line in `warnings`; a source that
    /// cannot be read at all throws ZqmapError.
    virtual std::vector<RawTile> ReadTiles(int zoom, std::vector<std::string>& warnings) = 0;

protected:
    explicit TileSource(const std::string& path);
    /// Decompresses `tile.bytes` in place when they look compressed (or the
    /// name says .gz). False with a reason in `error` when that fails.
    static bool Decompress(RawTile& tile, bool named_gz, std::string& error);

    std::string m_path;
};

}  // namespace zqmap
