// Tiles stored in an MBTiles (SQLite) file.
#pragma once

#include <cstdint>

#include "ZQ_Common/Tiles/TileSource.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zqmap {

/// An MBTiles file: the `tiles` table (zoom_level, tile_column, tile_row,
/// tile_data), or the `tiles` view over the deduplicating `map` and `images`
/// tables, which reads the same; rows counted from the south as MBTiles
/// does, blobs usually gzip-compressed. Opened read-only. A file that SQLite cannot read, or
/// that lacks the table or its columns, is reported with the file's name.
///
/// Bounded against crafted files: every statement may run at most the work
/// a file of its size can need (kBaseSteps, plus one step a kBytesPerStep
/// bytes of file; a step is kInstructionsPerStep of SQLite's instructions),
/// so a `tiles` view without end is stopped with an error; a zoom_level,
/// tile_column or tile_row that is not an integer is refused naming the
/// row; an address a view lists twice is read once; a NULL tile_data is a
/// broken tile (one warning), not an empty one.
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

    static constexpr int kInstructionsPerStep = 1000;
    static constexpr uint64_t kBaseSteps = 20000;
    static constexpr uint64_t kBytesPerStep = 16;
    /// Rows of one zoom that Addresses() will take.
    static constexpr size_t kMaxRows = 1u << 22;

private:
    static int Progress(void* self);
    /// Starts an operation's work count.
    void Begin();
    /// Why the last statement failed: the work bound, or SQLite's words.
    std::string Failure() const;
    /// The row `st` stands on, named by its three address columns from `zoomColumn`.
    static std::string Row(sqlite3_stmt* st, int zoomColumn);
    static const char* TypeName(int type);
    void Open();
    [[noreturn]] void Fail(const std::string& what);
    /// The statement for `sql`, or a failure naming the file.
    sqlite3_stmt* Prepare(const char* sql);

    sqlite3* m_db;
    /// The one-tile query, prepared once: the loader asks for tiles one by one.
    sqlite3_stmt* m_read = nullptr;
    uint64_t m_fileSize = 0;
    uint64_t m_steps = 0;
    uint64_t m_stepLimit = 0;
};

}  // namespace zqmap
