#include "ZQ_Common/Tiles/TemplateTileSource.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

namespace {

bool HasPlaceholders(const std::string& s) {
    return s.find("{z}") != std::string::npos || s.find("{x}") != std::string::npos ||
           s.find("{y}") != std::string::npos;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

TemplateTileSource::TemplateTileSource(const std::string& pathTemplate, bool tms, int minZoom, int maxZoom)
    : TileSource(pathTemplate), m_tms(tms), m_minZoom(std::max(0, minZoom)), m_maxZoom(std::min(24, maxZoom)) {}

std::string TemplateTileSource::Kind() const { return "template"; }

std::string TemplateTileSource::PathOf(const TileId& id) const {
    std::string p = m_path;
    const int row = m_tms ? (1 << id.z) - 1 - id.y : id.y;
    ReplaceAll(p, "{z}", std::to_string(id.z));
    ReplaceAll(p, "{x}", std::to_string(id.x));
    ReplaceAll(p, "{y}", std::to_string(row));
    return p;
}

const std::vector<TileId>& TemplateTileSource::List() {
    if (m_listed) return m_ids;
    m_listed = true;
    const std::filesystem::path tpl(m_path);
    const std::string folder = tpl.parent_path().string(), name = tpl.filename().string();
    if (HasPlaceholders(folder))
        throw ZqmapError::AboutFile(m_path, "placeholders are read in the file name only, not in its folders");
    // The name as a pattern: each placeholder a number, everything else itself.
    std::string pattern;
    std::vector<char> order;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 3, "{z}") == 0 || name.compare(i, 3, "{x}") == 0 || name.compare(i, 3, "{y}") == 0) {
            order.push_back(name[i + 1]);
            pattern += "([0-9]+)";
            i += 2;
            continue;
        }
        const char c = name[i];
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    const std::regex re(pattern);
    std::error_code ec;
    std::set<TileId> ids;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::smatch m;
        const std::string file = it->path().filename().string();
        if (!std::regex_match(file, m, re)) continue;
        TileId id;
        bool ok = true;
        for (size_t k = 0; k < order.size(); ++k) {
            const std::string digits = m[k + 1].str();
            if (digits.size() > 8) ok = false;
            const int v = ok ? std::stoi(digits) : 0;
            (order[k] == 'z' ? id.z : order[k] == 'x' ? id.x : id.y) = v;
        }
        if (!ok) continue;
        if (m_tms && id.z >= 0 && id.z <= 24) id.y = (1 << id.z) - 1 - id.y;
        if (id.Valid() && id.z >= m_minZoom && id.z <= m_maxZoom) ids.insert(id);
    }
    if (ec) throw ZqmapError::AboutFile(folder, "cannot list the folder (" + ec.message() + ")");
    m_ids.assign(ids.begin(), ids.end());
    return m_ids;
}

std::vector<int> TemplateTileSource::Zooms() {
    std::vector<int> zooms;
    if (!HasPlaceholders(m_path)) {
        if (!std::filesystem::is_regular_file(m_path)) throw ZqmapError::AboutFile(m_path, "no such file");
        for (int z = m_minZoom; z <= m_maxZoom; ++z) zooms.push_back(z);
        return zooms;
    }
    for (const TileId& id : List())
        if (zooms.empty() || zooms.back() != id.z) zooms.push_back(id.z);
    if (zooms.empty()) throw ZqmapError::AboutFile(m_path, "no file fits the tile template");
    return zooms;
}

std::vector<TileId> TemplateTileSource::Addresses(int zoom) {
    std::vector<TileId> out;
    if (!HasPlaceholders(m_path)) {
        if (zoom == 0) out.push_back(TileId{0, 0, 0});
        return out;
    }
    for (const TileId& id : List())
        if (id.z == zoom) out.push_back(id);
    return out;
}

TileSource::ReadStatus TemplateTileSource::ReadTile(const TileId& id, RawTile& tile, std::string& error) {
    tile.id = id;
    tile.origin = PathOf(id);
    std::ifstream in(tile.origin, std::ios::binary);
    if (!in) return Absent;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    tile.bytes = bytes.str();
    const bool gz = tile.origin.size() > 3 && tile.origin.compare(tile.origin.size() - 3, 3, ".gz") == 0;
    if (!Decompress(tile, gz, error)) return Broken;
    return Found;
}

}  // namespace zqmap
