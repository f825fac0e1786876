#include "ZQ_Common/Tiles/TileSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "FolderTileSource.h"
#include "Inflater.h"
#include "MBTilesTileSource.h"
#include "PMTilesTileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

TileSource::TileSource(const std::string& path) : m_path(path) {}

TileSource::~TileSource() {}

TileSource::ReadStatus TileSource::ReadDecoded(const TileId&, DecodedTile& tile, std::string&) {
    tile.origin = m_path;
    return Absent;
}

std::unique_ptr<TileSource> TileSource::Open(const std::string& path) {
    if (path.empty()) throw ZqmapError(ZqmapError::Usage, "no tile path given");
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw ZqmapError::AboutFile(path, "no such file or folder");
    if (S_ISDIR(st.st_mode)) return std::unique_ptr<TileSource>(new FolderTileSource(path, false));
    if (!S_ISREG(st.st_mode)) throw ZqmapError::AboutFile(path, "not a regular file or folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ZqmapError::AboutFile(path, "cannot be read");
    char head[16] = {};
    in.read(head, sizeof head);
    const std::string magic(head, static_cast<size_t>(in.gcount()));
    if (magic == std::string("SQLite format 3\0", 16)) return std::unique_ptr<TileSource>(new MBTilesTileSource(path));
    if (magic.compare(0, 7, "PMTiles") == 0) return std::unique_ptr<TileSource>(new PMTilesTileSource(path));
    const std::string lower = [&] {
        std::string s = path;
        for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return s;
    }();
    if (lower.size() >= 8 && lower.compare(lower.size() - 8, 8, ".mbtiles") == 0)
        throw ZqmapError::AboutFile(path, "not an SQLite database, so not an MBTiles file");
    if (lower.size() >= 8 && lower.compare(lower.size() - 8, 8, ".pmtiles") == 0)
        throw ZqmapError::AboutFile(path, "no PMTiles header (the file does not start with \"PMTiles\")");
    return std::unique_ptr<TileSource>(new FolderTileSource(path, true));
}

SourceInfo TileSource::Info() {
    SourceInfo info = ZoomRange();
    BoundsFromTiles(info);
    return info;
}

SourceInfo TileSource::ZoomRange() {
    SourceInfo info;
    const std::vector<int> zooms = Zooms();
    if (zooms.empty()) return info;
    info.minZoom = zooms.front();
    info.maxZoom = zooms.back();
    return info;
}

void TileSource::BoundsFromTiles(SourceInfo& info) {
    if (info.maxZoom < 0) return;
    for (const TileId& id : Addresses(info.maxZoom)) {
        const ZQ_Common::CZQRectDouble b = WebMercator::TileBounds(id);
        if (!info.hasBounds) {
            info.bounds = b;
            info.hasBounds = true;
            continue;
        }
        info.bounds.minX = std::min(info.bounds.minX, b.minX);
        info.bounds.minY = std::min(info.bounds.minY, b.minY);
        info.bounds.maxX = std::max(info.bounds.maxX, b.maxX);
        info.bounds.maxY = std::max(info.bounds.maxY, b.maxY);
    }
}

std::vector<RawTile> TileSource::ReadTiles(int zoom, std::vector<std::string>& warnings) {
    std::vector<RawTile> tiles;
    for (const TileId& id : Addresses(zoom)) {
        RawTile t;
        std::string error;
        const ReadStatus status = ReadTile(id, t, error);
        if (status == Found)
            tiles.push_back(std::move(t));
        else if (status == Broken)
            warnings.push_back(t.origin + ": " + error + "; skipped");
    }
    return tiles;
}

bool TileSource::Decompress(RawTile& tile, bool named_gz, std::string& error) {
    if (!named_gz && !Inflater::LooksCompressed(tile.bytes)) return true;
    std::string plain;
    if (!Inflater::Inflate(tile.bytes, plain, error)) return false;
    tile.bytes.swap(plain);
    return true;
}

}  // namespace zqmap
