// Tiles stored in an MBTiles (SQLite) file.
#pragma once

#include "TileSource.h"

struct sqlite3;

namespace zqmap {

/// An MBTiles file: the `tiles` table (zoom_level, tile_column, tile_row,
/// tile_data), rows counted from the south as MBTiles does, blobs usually
/// gzip-compressed. Opened read-only. A file that SQLite cannot read, or
/// that lacks the table or its columns, is reported with the file's name.
class MBTilesTileSource : public TileSource {
public:
    explicit MBTilesTileSource(const std::string& path);
    ~MBTilesTileSource() override;
    MBTilesTileSource(const MBTilesTileSource&) = delete;
    MBTilesTileSource& operator=(const MBTilesTileSource&) = delete;

    std::string Kind() const override;
    std::vector<int> Zooms() override;
    std::vector<RawTile> ReadTiles(int zoom, std::vector<std::string>& warnings) override;

private:
    void Open();
    [[noreturn]] void Fail(const std::string& what);

    sqlite3* m_db;
};

}  // namespace zqmap
