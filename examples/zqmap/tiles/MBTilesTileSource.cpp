#include "MBTilesTileSource.h"

#include <sqlite3.h>

#include <memory>

#include "ZqmapError.h"

namespace zqmap {

namespace {
// Frees a statement however the function leaves.
typedef std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> Statement;
}  // namespace

MBTilesTileSource::MBTilesTileSource(const std::string& path) : TileSource(path), m_db(nullptr) {}

MBTilesTileSource::~MBTilesTileSource() {
    if (m_db) sqlite3_close(m_db);
}

std::string MBTilesTileSource::Kind() const { return "MBTiles"; }

void MBTilesTileSource::Fail(const std::string& what) { throw ZqmapError::AboutFile(m_path, what); }

void MBTilesTileSource::Open() {
    if (m_db) return;
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the close.
        const std::string msg = m_db ? sqlite3_errmsg(m_db) : "cannot open";
        sqlite3_close(m_db);
        m_db = nullptr;
        Fail("cannot open as SQLite (" + msg + ")");
    }
    sqlite3_stmt* raw = nullptr;
    // Preparing is enough to make SQLite resolve the table and column names; the statement is
    // never stepped. This is also where a file that is no database shows up, since sqlite3_open_v2
    // does not read the content.
    if (sqlite3_prepare_v2(m_db, "SELECT zoom_level, tile_column, tile_row, tile_data FROM tiles LIMIT 0", -1, &raw,
                           nullptr) != SQLITE_OK) {
        const std::string msg = sqlite3_errmsg(m_db);
        sqlite3_finalize(raw);
        if (msg.find("no such table") != std::string::npos) Fail("not an MBTiles file: it lacks the tiles table");
        if (msg.find("no such column") != std::string::npos)
            Fail("not an MBTiles file: its tiles table lacks a column (" + msg + ")");
        Fail("not a readable MBTiles file (" + msg + ")");
    }
    sqlite3_finalize(raw);
}

std::vector<int> MBTilesTileSource::Zooms() {
    Open();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT DISTINCT zoom_level FROM tiles ORDER BY zoom_level", -1, &raw, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(raw);
        Fail(std::string("cannot read the tiles table (") + sqlite3_errmsg(m_db) + ")");
    }
    Statement st(raw, &sqlite3_finalize);
    std::vector<int> zooms;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const sqlite3_int64 z = sqlite3_column_int64(st.get(), 0);
        if (z >= 0 && z <= 24) zooms.push_back(static_cast<int>(z));
    }
    if (rc != SQLITE_DONE) Fail(std::string("cannot read the tiles table (") + sqlite3_errmsg(m_db) + ")");
    return zooms;
}

std::vector<RawTile> MBTilesTileSource::ReadTiles(int zoom, std::vector<std::string>& warnings) {
    Open();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT tile_column, tile_row, tile_data FROM tiles WHERE zoom_level = ?1 "
                           "ORDER BY tile_column, tile_row",
                           -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        Fail(std::string("cannot read the tiles table (") + sqlite3_errmsg(m_db) + ")");
    }
    Statement st(raw, &sqlite3_finalize);
    sqlite3_bind_int(st.get(), 1, zoom);
    std::vector<RawTile> tiles;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const sqlite3_int64 col = sqlite3_column_int64(st.get(), 0);
        const sqlite3_int64 row = sqlite3_column_int64(st.get(), 1);
        RawTile t;
        t.id.z = zoom;
        const sqlite3_int64 n = sqlite3_int64(1) << zoom;
        // MBTiles counts rows from the south (TMS).
        const sqlite3_int64 y = n - 1 - row;
        t.origin = m_path + " tile " + std::to_string(zoom) + "/" + std::to_string(col) + "/" + std::to_string(row);
        if (col < 0 || col >= n || y < 0 || y >= n) {
            warnings.push_back(t.origin + ": tile address outside the tile grid; skipped");
            continue;
        }
        t.id.x = static_cast<int>(col);
        t.id.y = static_cast<int>(y);
        const void* blob = sqlite3_column_blob(st.get(), 2);
        const int size = sqlite3_column_bytes(st.get(), 2);
        if (blob && size > 0) t.bytes.assign(static_cast<const char*>(blob), static_cast<size_t>(size));
        std::string error;
        if (!Decompress(t, false, error)) {
            warnings.push_back(t.origin + ": " + error + "; skipped");
            continue;
        }
        tiles.push_back(std::move(t));
    }
    if (rc != SQLITE_DONE) Fail(std::string("cannot read the tiles table (") + sqlite3_errmsg(m_db) + ")");
    return tiles;
}

}  // namespace zqmap
