#include "ZQ_Common/Tiles/TileSet.h"

#include <algorithm>

#include "ZQ_Common/Tiles/MvtDecoder.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

void TileSet::Load(TileSource& source, int zoom) {
    if (zoom < 0) {
        const std::vector<int> zooms = source.Zooms();
        if (zooms.empty()) throw ZqmapError::AboutFile(source.Path(), "holds no tiles");
        zoom = zooms.back();
    }
    m_zoom = zoom;
    std::vector<std::string> warnings;
    std::vector<RawTile> raw = source.ReadTiles(zoom, warnings);
    m_warnings.insert(m_warnings.end(), warnings.begin(), warnings.end());
    size_t decoded = 0;
    std::string lastError;
    for (RawTile& r : raw) {
        DecodedTile tile;
        std::string error;
        std::vector<std::string> lost;
        if (!MvtDecoder::Decode(r.bytes, r.id, tile, error, &lost)) {
            lastError = r.origin + ": " + error;
            m_warnings.push_back(lastError + "; skipped");
            continue;
        }
        for (const std::string& w : lost) m_warnings.push_back(r.origin + ": " + w);
        r.bytes.clear();
        r.bytes.shrink_to_fit();
        tile.origin = r.origin;
        Add(std::move(tile));
        ++decoded;
    }
    // Sources list tiles in their own order (MBTiles by TMS row); drawing
    // and label placement must not depend on it.
    std::stable_sort(m_tiles.begin(), m_tiles.end(),
                     [](const DecodedTile& a, const DecodedTile& b) { return a.id < b.id; });
    if (decoded == 0) {
        // A single bad tile is reported as itself, not as an empty set.
        if (raw.size() == 1 && !lastError.empty()) throw ZqmapError(ZqmapError::Data, lastError);
        throw ZqmapError::AboutFile(source.Path(), "no readable tiles at zoom " + std::to_string(zoom));
    }
}

void TileSet::Add(DecodedTile tile) { m_tiles.push_back(std::move(tile)); }

ZQ_Common::CZQRectDouble TileSet::Bounds() const {
    if (m_tiles.empty()) return ZQ_Common::CZQRectDouble();
    ZQ_Common::CZQRectDouble b = m_tiles.front().bounds;
    for (const DecodedTile& t : m_tiles) {
        b.minX = std::min(b.minX, t.bounds.minX);
        b.minY = std::min(b.minY, t.bounds.minY);
        b.maxX = std::max(b.maxX, t.bounds.maxX);
        b.maxY = std::max(b.maxY, t.bounds.maxY);
    }
    return b;
}

std::map<std::string, TileSet::LayerStats> TileSet::Stats() const {
    std::map<std::string, LayerStats> stats;
    for (const DecodedTile& t : m_tiles) {
        for (const TileLayer& l : t.layers) {
            LayerStats& s = stats[l.name];
            for (const TileFeature& f : l.features) {
                if (f.type == TileFeature::Point)
                    ++s.points;
                else if (f.type == TileFeature::Line)
                    ++s.lines;
                else
                    ++s.polygons;
            }
        }
    }
    return stats;
}

}  // namespace zqmap
