// Tiles stored in an MBTiles (SQLite) file.
#pragma once

#include "ZQ_Common/Tiles/TileSource.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zqmap {

/// An MBTiles file: the `tiles` table (zoom_level, tile_column, tile_row,
/// tile_data), or the `tiles` view over the deduplicating `map` and `images`
/// tables, which reads the same; rows counted from the south as MBTiles
/// does, blobs usually gzip-compressed. Opened read-only. A file that SQLite cannot read, or
/// that lacks the table or its columns, is reported with the file's name.
class MBTilesTileSource : public TileSource {
public:
    explicit MBTilesTileSource(const std::string& path);
    ~MBTilesTileSource() override;
    MBTilesTileSource(const MBTilesTileSource&) = delete;
    MBTilesTileSource& operator=(const MBTilesTileSource&) = delete;

    std::string Kind() const override;
    std::vector<int> Zooms() override;
    std::vector<TileId> Addresses(int zoom) override;
    ReadStatus ReadTile(const TileId& id, RawTile& tile, std::string& error) override;
    /// From the `metadata` table (bounds, center, minzoom, maxzoom,
    /// attribution, name); what it lacks comes from the tiles.
    SourceInfo Info() override;

private:
    void Open();
    [[noreturn]] void Fail(const std::string& what);
    /// The statement for `sql`, or a failure naming the file.
    sqlite3_stmt* Prepare(const char* sql);

    sqlite3* m_db;
    /// The one-tile query, prepared once: the loader asks for tiles one by one.
    sqlite3_stmt* m_read = nullptr;
};

}  // namespace zqmap
