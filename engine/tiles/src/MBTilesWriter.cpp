#include "MBTilesWriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

namespace {

std::string Hex(uint64_t a, uint64_t b) {
    char s[40];
    std::snprintf(s, sizeof s, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return s;
}

}  // namespace

MBTilesWriter::MBTilesWriter(const std::string& path) : m_path(path) {
    std::remove(path.c_str());
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        Fail("cannot be created");
    Exec("PRAGMA journal_mode = OFF");
    Exec("PRAGMA synchronous = OFF");
    Exec("BEGIN");
    Exec("CREATE TABLE metadata (name TEXT, value TEXT)");
    Exec("CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_id TEXT)");
    Exec("CREATE TABLE images (tile_data BLOB, tile_id TEXT)");
    Exec(
        "CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level, map.tile_column AS tile_column, "
        "map.tile_row AS tile_row, images.tile_data AS tile_data FROM map JOIN images ON images.tile_id = map.tile_id");
    if (sqlite3_prepare_v2(m_db, "INSERT INTO map VALUES (?1, ?2, ?3, ?4)", -1, &m_map, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "INSERT INTO images VALUES (?1, ?2)", -1, &m_image, nullptr) != SQLITE_OK)
        Fail(std::string("cannot be written (") + sqlite3_errmsg(m_db) + ")");
}

MBTilesWriter::~MBTilesWriter() {
    sqlite3_finalize(m_map);
    sqlite3_finalize(m_image);
    if (m_db) sqlite3_close(m_db);
    if (!m_finished) std::remove(m_path.c_str());
}

void MBTilesWriter::Fail(const std::string& what) { throw ZqmapError::AboutFile(m_path, what); }

void MBTilesWriter::Exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        const std::string text = msg ? msg : "error";
        sqlite3_free(msg);
        Fail("cannot be written (" + text + ")");
    }
}

void MBTilesWriter::Add(const TileId& id, const std::string& gz, uint64_t key1, uint64_t key2) {
    const std::string key = Hex(key1, key2);
    if (m_stored.insert({key1, key2}).second) {
        sqlite3_reset(m_image);
        sqlite3_bind_blob(m_image, 1, gz.data(), static_cast<int>(gz.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_image, 2, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(m_image) != SQLITE_DONE) Fail(std::string("cannot be written (") + sqlite3_errmsg(m_db) + ")");
        ++m_contents;
    }
    sqlite3_reset(m_map);
    sqlite3_bind_int(m_map, 1, id.z);
    sqlite3_bind_int(m_map, 2, id.x);
    sqlite3_bind_int64(m_map, 3, (sqlite3_int64(1) << id.z) - 1 - id.y);
    sqlite3_bind_text(m_map, 4, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(m_map) != SQLITE_DONE) Fail(std::string("cannot be written (") + sqlite3_errmsg(m_db) + ")");
    m_minZoom = std::min(m_minZoom, id.z);
    m_maxZoom = std::max(m_maxZoom, id.z);
    ++m_addressed;
}

void MBTilesWriter::Finish(const SourceInfo& info) {
    if (m_addressed == 0) Fail("no tiles to write");
    Exec("CREATE UNIQUE INDEX map_index ON map (zoom_level, tile_column, tile_row)");
    Exec("CREATE UNIQUE INDEX images_id ON images (tile_id)");
    std::vector<std::pair<std::string, std::string>> meta = {{"name", info.name.empty() ? "zqmap" : info.name},
                                                             {"format", "pbf"},
                                                             {"minzoom", std::to_string(m_minZoom)},
                                                             {"maxzoom", std::to_string(m_maxZoom)},
                                                             {"attribution", info.attribution}};
    std::ostringstream s;
    s.precision(10);
    if (info.hasBounds) {
        s << info.bounds.minX << "," << info.bounds.minY << "," << info.bounds.maxX << "," << info.bounds.maxY;
        meta.emplace_back("bounds", s.str());
    }
    if (info.hasCenter) {
        std::ostringstream c;
        c.precision(10);
        c << info.center.x << "," << info.center.y << "," << (info.centerZoom >= 0 ? info.centerZoom : m_maxZoom);
        meta.emplace_back("center", c.str());
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(m_db, "INSERT INTO metadata VALUES (?1, ?2)", -1, &st, nullptr);
    for (const auto& kv : meta) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, kv.first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, kv.second.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    Exec("COMMIT");
    m_finished = true;
}

}  // namespace zqmap
