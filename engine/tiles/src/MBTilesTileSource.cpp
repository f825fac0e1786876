#include "MBTilesTileSource.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "HtmlText.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

namespace {
// Frees a statement however the function leaves.
typedef std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> Statement;
}  // namespace

MBTilesTileSource::MBTilesTileSource(const std::string& path) : TileSource(path), m_db(nullptr) {}

MBTilesTileSource::~MBTilesTileSource() {
    sqlite3_finalize(m_read);
    if (m_db) sqlite3_close(m_db);
}

std::string MBTilesTileSource::Kind() const { return "MBTiles"; }

void MBTilesTileSource::Fail(const std::string& what) { throw ZqmapError::AboutFile(m_path, what); }

int MBTilesTileSource::Progress(void* self) {
    MBTilesTileSource& s = *static_cast<MBTilesTileSource*>(self);
    return ++s.m_steps > s.m_stepLimit ? 1 : 0;
}

void MBTilesTileSource::Begin() { m_steps = 0; }

std::string MBTilesTileSource::Failure() const {
    if (m_steps > m_stepLimit)
        return "the tiles table asks for more work than a file of " + std::to_string(m_fileSize) +
               " bytes can hold (a view without end?)";
    return std::string("cannot read the tiles table (") + sqlite3_errmsg(m_db) + ")";
}

std::string MBTilesTileSource::Row(sqlite3_stmt* st, int zoomColumn) {
    auto value = [&](int c) -> std::string {
        if (c < 0) return "?";
        switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(st, c));
            case SQLITE_NULL: return "NULL";
            case SQLITE_BLOB: return "a blob";
            case SQLITE_FLOAT: return reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            default: {
                const unsigned char* t = sqlite3_column_text(st, c);
                std::string text = t ? reinterpret_cast<const char*>(t) : "";
                if (text.size() > 20) text = text.substr(0, 20) + "...";
                return "'" + text + "'";
            }
        }
    };
    return "tiles row (zoom_level " + value(zoomColumn) + ", tile_column " + value(zoomColumn + 1) + ", tile_row " +
           value(zoomColumn + 2) + ")";
}

const char* MBTilesTileSource::TypeName(int type) {
    switch (type) {
        case SQLITE_FLOAT: return "a real";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "a blob";
        case SQLITE_NULL: return "NULL";
        default: return "an integer";
    }
}

void MBTilesTileSource::Open() {
    if (m_db) return;
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const std::string msg = m_db ? sqlite3_errmsg(m_db) : "cannot open";
        sqlite3_close(m_db);
        m_db = nullptr;
        Fail("cannot open as SQLite (" + msg + ")");
    }
    sqlite3_stmt* raw = nullptr;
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
    // Every statement is bounded by the work a file of this size can need:
    // a `tiles` view may be a query without end.
    struct stat st {};
    m_fileSize = ::stat(m_path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    m_stepLimit = kBaseSteps + m_fileSize / kBytesPerStep;
    sqlite3_progress_handler(m_db, kInstructionsPerStep, &MBTilesTileSource::Progress, this);
}

sqlite3_stmt* MBTilesTileSource::Prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        Fail(std::string("cannot read the tiles table (") + sqlite3_errmsg(m_db) + ")");
    }
    return raw;
}

std::vector<int> MBTilesTileSource::Zooms() {
    Open();
    // One index probe per zoom level rather than a scan of every row: an
    // archive of a country holds millions.
    // SQLite orders every real, text and blob after the integers below them, and
    // gives the other columns of the row that holds the minimum: a zoom level
    // of the wrong type is met and named, not read as the integer before it.
    Statement st(Prepare("SELECT MIN(zoom_level), tile_column, tile_row FROM tiles WHERE zoom_level > ?1"),
                 &sqlite3_finalize);
    Begin();
    std::vector<int> zooms;
    sqlite3_int64 last = -1;
    for (;;) {
        sqlite3_reset(st.get());
        sqlite3_bind_int64(st.get(), 1, last);
        const int rc = sqlite3_step(st.get());
        if (rc != SQLITE_ROW) Fail(Failure());
        const int type = sqlite3_column_type(st.get(), 0);
        if (type == SQLITE_NULL) break;
        if (type != SQLITE_INTEGER) Fail(Row(st.get(), 0) + ": zoom_level is " + TypeName(type) + ", not an integer");
        const sqlite3_int64 z = sqlite3_column_int64(st.get(), 0);
        if (z > 24) break;
        if (z >= 0) zooms.push_back(static_cast<int>(z));
        last = z;
    }
    return zooms;
}

std::vector<TileId> MBTilesTileSource::Addresses(int zoom) {
    Open();
    Statement st(Prepare("SELECT zoom_level, tile_column, tile_row FROM tiles WHERE zoom_level = ?1"),
                 &sqlite3_finalize);
    sqlite3_bind_int(st.get(), 1, zoom);
    Begin();
    std::vector<TileId> ids;
    const sqlite3_int64 n = sqlite3_int64(1) << zoom;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        for (int c = 1; c <= 2; ++c) {
            const int type = sqlite3_column_type(st.get(), c);
            if (type != SQLITE_INTEGER)
                Fail(Row(st.get(), 0) + ": " + (c == 1 ? "tile_column" : "tile_row") + " is " + TypeName(type) +
                     ", not an integer");
        }
        if (ids.size() >= kMaxRows)
            Fail("more than " + std::to_string(kMaxRows) + " rows at zoom " + std::to_string(zoom));
        const sqlite3_int64 col = sqlite3_column_int64(st.get(), 1);
        // MBTiles counts rows from the south (TMS).
        const sqlite3_int64 row = sqlite3_column_int64(st.get(), 2);
        if (row < 0 || row >= n) continue;
        const sqlite3_int64 y = n - 1 - row;
        if (col < 0 || col >= n || y < 0 || y >= n) continue;
        TileId id;
        id.z = zoom;
        id.x = static_cast<int>(col);
        id.y = static_cast<int>(y);
        ids.push_back(id);
    }
    if (rc != SQLITE_DONE) Fail(Failure());
    // A view may list an address more than once; each is read once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

TileSource::ReadStatus MBTilesTileSource::ReadTile(const TileId& id, RawTile& tile, std::string& error) {
    Open();
    if (!id.Valid()) return Absent;
    if (!m_read)
        m_read = Prepare("SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3");
    const sqlite3_int64 row = (sqlite3_int64(1) << id.z) - 1 - id.y;
    sqlite3_reset(m_read);
    sqlite3_bind_int(m_read, 1, id.z);
    sqlite3_bind_int(m_read, 2, id.x);
    sqlite3_bind_int64(m_read, 3, row);
    tile.id = id;
    tile.origin = m_path + " tile " + std::to_string(id.z) + "/" + std::to_string(id.x) + "/" + std::to_string(row);
    Begin();
    const int rc = sqlite3_step(m_read);
    if (rc == SQLITE_DONE) return Absent;
    if (rc != SQLITE_ROW) {
        error = m_steps > m_stepLimit ? Failure() : std::string("cannot be read (") + sqlite3_errmsg(m_db) + ")";
        sqlite3_reset(m_read);
        return Broken;
    }
    if (sqlite3_column_type(m_read, 0) == SQLITE_NULL) {
        error = "its tile_data is NULL, not a tile";
        sqlite3_reset(m_read);
        return Broken;
    }
    const void* blob = sqlite3_column_blob(m_read, 0);
    const int size = sqlite3_column_bytes(m_read, 0);
    tile.bytes.clear();
    if (blob && size > 0) tile.bytes.assign(static_cast<const char*>(blob), static_cast<size_t>(size));
    sqlite3_reset(m_read);
    if (!Decompress(tile, false, error)) return Broken;
    return Found;
}

namespace {

/// Up to `n` comma-separated numbers; false unless exactly `n` are there.
bool Numbers(const std::string& text, double* out, int n) {
    const char* p = text.c_str();
    for (int k = 0; k < n; ++k) {
        char* end = nullptr;
        out[k] = std::strtod(p, &end);
        if (end == p || !std::isfinite(out[k])) return false;
        p = end;
        while (*p == ' ') ++p;
        if (k + 1 < n) {
            if (*p != ',') return false;
            ++p;
        }
    }
    return *p == '\0';
}

}  // namespace

SourceInfo MBTilesTileSource::Info() {
    SourceInfo info = ZoomRange();
    Begin();
    sqlite3_stmt* raw = nullptr;
    // The metadata table is optional; a file without one keeps what the tiles tell.
    if (sqlite3_prepare_v2(m_db, "SELECT name, value FROM metadata", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        BoundsFromTiles(info);
        return info;
    }
    Statement st(raw, &sqlite3_finalize);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const unsigned char* n = sqlite3_column_text(st.get(), 0);
        const unsigned char* v = sqlite3_column_text(st.get(), 1);
        if (!n || !v) continue;
        const std::string name(reinterpret_cast<const char*>(n));
        const std::string value(reinterpret_cast<const char*>(v));
        double d[4];
        if (name == "bounds" && Numbers(value, d, 4) && d[0] < d[2] && d[1] < d[3]) {
            info.hasBounds = true;
            info.bounds = ZQ_Common::CZQRectDouble(d[0], d[1], d[2], d[3]);
        } else if (name == "center" && (Numbers(value, d, 3) || Numbers(value, d, 2))) {
            info.hasCenter = std::fabs(d[0]) <= 180 && std::fabs(d[1]) <= 90;
            info.center = ZQ_Common::CZQPointDouble(d[0], d[1]);
            if (Numbers(value, d, 3) && d[2] >= 0 && d[2] <= 24) info.centerZoom = d[2];
        } else if (name == "attribution") {
            info.attribution = HtmlText::WithoutTags(value);
        } else if (name == "name") {
            info.name = value;
        }
        // minzoom and maxzoom are not taken on trust: the tiles tell, and
        // finding them costs one index probe per level.
    }
    if (!info.hasBounds) BoundsFromTiles(info);
    return info;
}

}  // namespace zqmap
