// Writes an MBTiles file in the deduplicating layout.
#pragma once

#include <set>
#include <utility>

#include "ZQ_Common/Tiles/TileArchiveWriter.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zqmap {

/// An MBTiles file with identical tiles stored once: the `map` table of
/// addresses (rows counted from the south) names a content in the `images`
/// table, and a `tiles` view joins the two, so readers of the plain layout
/// read it unchanged. Blobs are gzip-compressed. `metadata` carries name,
/// format, bounds, center, minzoom, maxzoom and attribution. Written in one
/// transaction; an unfinished file is removed.
class MBTilesWriter : public TileArchiveWriter {
public:
    explicit MBTilesWriter(const std::string& path);
    ~MBTilesWriter() override;
    void Add(const TileId& id, const std::string& gzipBytes, uint64_t key1, uint64_t key2) override;
    void Finish(const SourceInfo& info) override;

private:
    void Exec(const char* sql);
    [[noreturn]] void Fail(const std::string& what);

    std::string m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_map = nullptr;
    sqlite3_stmt* m_image = nullptr;
    std::set<std::pair<uint64_t, uint64_t>> m_stored;
    bool m_finished = false;
    int m_minZoom = 99, m_maxZoom = -1;
};

}  // namespace zqmap
