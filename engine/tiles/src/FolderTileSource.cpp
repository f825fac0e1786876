#include "FolderTileSource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

namespace fs = std::filesystem;

FolderTileSource::FolderTileSource(const std::string& path, bool single) : TileSource(path), m_single(single) {}

std::string FolderTileSource::Kind() const { return m_single ? "tile" : "folder"; }

bool FolderTileSource::ParseName(const std::string& name, TileId& id, bool& gz) {
    std::string stem;
    if (name.size() > 7 && name.compare(name.size() - 7, 7, ".mvt.gz") == 0) {
        stem = name.substr(0, name.size() - 7);
        gz = true;
    } else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mvt") == 0) {
        stem = name.substr(0, name.size() - 4);
        gz = false;
    } else {
        return false;
    }
    long long v[3] = {0, 0, 0};
    size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        const size_t start = pos;
        while (pos < stem.size() && std::isdigit(static_cast<unsigned char>(stem[pos])) && pos - start < 9)
            v[k] = v[k] * 10 + (stem[pos++] - '0');
        if (pos == start) return false;
        if (k < 2) {
            if (pos >= stem.size() || stem[pos] != '-') return false;
            ++pos;
        }
    }
    if (pos != stem.size()) return false;
    id.z = static_cast<int>(v[0]);
    id.x = static_cast<int>(v[1]);
    id.y = static_cast<int>(v[2]);
    return true;
}

const std::vector<FolderTileSource::Entry>& FolderTileSource::List() {
    if (m_listed) return m_entries;
    std::vector<Entry> entries;
    if (m_single) {
        Entry e;
        const std::string name = fs::path(m_path).filename().string();
        if (!ParseName(name, e.id, e.gz))
            throw ZqmapError::AboutFile(m_path,
                                        "cannot tell the tile's zoom, column and row from its name "
                                        "(expected {z}-{x}-{y}.mvt or .mvt.gz)");
        if (!e.id.Valid()) throw ZqmapError::AboutFile(m_path, "tile address outside the tile grid");
        e.path = m_path;
        entries.push_back(e);
    } else {
        std::error_code ec;
        fs::directory_iterator it(m_path, ec);
        if (ec) throw ZqmapError::AboutFile(m_path, "cannot list the folder (" + ec.message() + ")");
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) throw ZqmapError::AboutFile(m_path, "cannot list the folder (" + ec.message() + ")");
            Entry e;
            if (!ParseName(it->path().filename().string(), e.id, e.gz)) continue;
            if (!e.id.Valid()) continue;
            e.path = it->path().string();
            entries.push_back(e);
        }
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.id < b.id || (a.id == b.id && a.path < b.path); });
        if (entries.empty()) throw ZqmapError::AboutFile(m_path, "no {z}-{x}-{y}.mvt or .mvt.gz tiles in the folder");
    }
    m_entries.swap(entries);
    m_listed = true;
    return m_entries;
}

const FolderTileSource::Entry* FolderTileSource::Find(const TileId& id) {
    const std::vector<Entry>& entries = List();
    auto it =
        std::lower_bound(entries.begin(), entries.end(), id, [](const Entry& e, const TileId& k) { return e.id < k; });
    return it != entries.end() && it->id == id ? &*it : nullptr;
}

std::vector<int> FolderTileSource::Zooms() {
    std::set<int> zooms;
    for (const Entry& e : List()) zooms.insert(e.id.z);
    return std::vector<int>(zooms.begin(), zooms.end());
}

std::vector<TileId> FolderTileSource::Addresses(int zoom) {
    std::vector<TileId> ids;
    for (const Entry& e : List())
        if (e.id.z == zoom && (ids.empty() || !(ids.back() == e.id))) ids.push_back(e.id);
    return ids;
}

TileSource::ReadStatus FolderTileSource::ReadTile(const TileId& id, RawTile& tile, std::string& error) {
    const Entry* e = Find(id);
    if (!e) return Absent;
    tile.id = id;
    tile.origin = e->path;
    std::ifstream in(e->path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return Broken;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    tile.bytes = buf.str();
    if (!Decompress(tile, e->gz, error)) return Broken;
    return Found;
}

}  // namespace zqmap
