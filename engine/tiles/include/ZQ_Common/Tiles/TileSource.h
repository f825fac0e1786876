// Where tiles come from: a folder, a single tile file, an MBTiles file or a PMTiles archive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/RawTile.h"
#include "ZQ_Common/Tiles/SourceInfo.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// A set of vector tiles on disk, read tile by tile. Open() picks the kind
/// from the path: a folder of `{z}-{x}-{y}.mvt` / `.mvt.gz` files, one such
/// file, an MBTiles file (an SQLite database, recognised by its header) or
/// a PMTiles v3 archive (recognised by its magic).
///
/// A source is used by one thread at a time (a tile store's loader thread,
/// once the store has started it). Everything a source reads is bounded by
/// what the file holds: no length or count the file claims is allocated
/// before it has been checked against the file's size, and the work one
/// listing can ask for is bounded too (see the MBTiles and PMTiles sources).
///
/// What the operations throw: ZqmapError naming the file when the source
/// cannot be listed (a broken archive, a limit passed), std::bad_alloc when
/// memory runs out; nothing else. A tile that cannot be read is not thrown:
/// ReadTile answers Broken with the reason.
///
/// The operations are virtual so that a source can be wrapped (a test source
/// that injects read faults passes everything else through).
class ZQ_TILES_API TileSource {
public:
    /// What ReadTile found.
    enum ReadStatus {
        Found,   ///< `tile` holds the decompressed bytes
        Absent,  ///< the source holds no tile at that address
        Broken,  ///< the tile is there but cannot be read; `error` says why
    };

    virtual ~TileSource();

    /// Throws ZqmapError (data) naming the path when it is missing or of no
    /// known kind.
    static std::unique_ptr<TileSource> Open(const std::string& path);

    const std::string& Path() const { return m_path; }
    /// "folder", "tile", "MBTiles" or "PMTiles".
    virtual std::string Kind() const = 0;
    /// The zoom levels that hold tiles, ascending. Throws ZqmapError when the
    /// source cannot be read at all.
    virtual std::vector<int> Zooms() = 0;
    /// The addresses of every tile of one zoom level, in address order
    /// (column, then row). Throws ZqmapError when the source cannot be read.
    virtual std::vector<TileId> Addresses(int zoom) = 0;
    /// Reads and decompresses one tile. A source that cannot be read at all
    /// throws ZqmapError; a bad tile is Broken.
    virtual ReadStatus ReadTile(const TileId& id, RawTile& tile, std::string& error) = 0;
    /// True for a source of features rather than of encoded tiles
    /// (GeoJSON): a tile store asks it for ReadDecoded instead of ReadTile
    /// and a decoder.
    virtual bool Decodes() const { return false; }
    /// The tile of address `id` cut from the source's features, `origin`
    /// set (sources that Decode; the others have none: Absent).
    virtual ReadStatus ReadDecoded(const TileId& id, DecodedTile& tile, std::string& error);
    /// The source's description. The default takes the zooms from Zooms()
    /// and the bounds from the addresses of the highest zoom.
    virtual SourceInfo Info();

    /// Every tile of one zoom level, decompressed, in address order. A tile
    /// that cannot be read or decompressed is left out with a line in
    /// `warnings`; a source that cannot be read at all throws ZqmapError.
    std::vector<RawTile> ReadTiles(int zoom, std::vector<std::string>& warnings);

protected:
    explicit TileSource(const std::string& path);
    /// Decompresses `tile.bytes` in place when they look compressed (or the
    /// name says .gz). False with a reason in `error` when that fails.
    static bool Decompress(RawTile& tile, bool named_gz, std::string& error);
    /// An info with only the zoom range from Zooms().
    SourceInfo ZoomRange();
    /// Sets the bounds to the union of the highest zoom's tiles.
    void BoundsFromTiles(SourceInfo& info);

    std::string m_path;
};

}  // namespace zqmap
