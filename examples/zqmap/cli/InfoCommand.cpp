#include "InfoCommand.h"

#include <iomanip>
#include <map>
#include <memory>
#include <sstream>

#include "CommandSetup.h"
#include "ZQ_Common/Tiles/MvtDecoder.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

const std::vector<Option>& InfoOptions() {
    static const std::vector<Option> o = {kTiles};
    return o;
}

int Info(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandSetup setup("info", "Lists the layers, feature counts and bounds of a tile set.", InfoOptions(), args, out);
    if (setup.HelpShown()) return 0;
    const std::string path = setup.TilesPath();
    std::unique_ptr<TileSource> source = TileSource::Open(path);
    const std::vector<int> zooms = source->Zooms();
    if (zooms.empty()) throw ZqmapError::AboutFile(path, "holds no tiles");
    const SourceInfo info = source->Info();
    // Tile by tile, each dropped once counted: memory stays that of one
    // tile, and an archive of a country is summed over its first tiles only.
    const size_t kMostTiles = 1000;
    const int zoom = zooms.back();
    const std::vector<TileId> ids = source->Addresses(zoom);
    std::map<std::string, TileSet::LayerStats> stats;
    size_t loaded = 0, skipped = 0, read = 0;
    std::string lastError;
    std::vector<std::string> warnings;
    for (const TileId& id : ids) {
        if (read++ == kMostTiles) break;
        RawTile raw;
        std::string error;
        const TileSource::ReadStatus status = source->ReadTile(id, raw, error);
        if (status == TileSource::Absent) continue;
        DecodedTile tile;
        std::vector<std::string> lost;
        if (status == TileSource::Broken || !MvtDecoder::Decode(raw.bytes, id, tile, error, &lost)) {
            lastError = raw.origin + ": " + error;
            warnings.push_back(lastError + "; skipped");
            ++skipped;
            continue;
        }
        for (const std::string& w : lost) warnings.push_back(raw.origin + ": " + w);
        ++loaded;
        for (const TileLayer& l : tile.layers) {
            TileSet::LayerStats& st = stats[l.name];
            for (const TileFeature& f : l.features) {
                if (f.type == TileFeature::Point)
                    ++st.points;
                else if (f.type == TileFeature::Line)
                    ++st.lines;
                else
                    ++st.polygons;
            }
        }
    }
    if (loaded == 0) {
        if (skipped == 1 && !lastError.empty()) throw ZqmapError(ZqmapError::Data, lastError);
        throw ZqmapError::AboutFile(path, "no readable tiles at zoom " + std::to_string(zoom));
    }
    for (const std::string& w : warnings) err << "zqmap: warning: " << w << "\n";
    const ZQ_Common::CZQRectDouble b = info.bounds;
    out << "tiles:   " << path << " (" << source->Kind() << ")\n";
    out << "zooms:  ";
    for (int z : zooms) out << " " << z;
    out << "\n";
    out << "loaded:  " << loaded << " tiles at zoom " << zoom;
    if (skipped) out << ", " << skipped << " skipped";
    if (ids.size() > kMostTiles) out << " (the first " << kMostTiles << " of " << ids.size() << ")";
    out << "\n" << std::fixed << std::setprecision(6);
    out << "bounds:  " << b.minX << "," << b.minY << " .. " << b.maxX << "," << b.maxY << " (lon,lat)\n";
    if (!info.attribution.empty()) out << "credit:  " << info.attribution << "\n";
    out << "layers:\n";
    for (const auto& kv : stats) {
        std::ostringstream kinds;
        const TileSet::LayerStats& s = kv.second;
        const char* sep = "";
        if (s.points) {
            kinds << s.points << " points";
            sep = ", ";
        }
        if (s.lines) {
            kinds << sep << s.lines << " lines";
            sep = ", ";
        }
        if (s.polygons) kinds << sep << s.polygons << " polygons";
        out << "  " << std::left << std::setw(20) << kv.first << std::right << std::setw(7) << s.Total() << "  ("
            << kinds.str() << ")\n";
    }
    return 0;
}

}  // namespace zqmap
