#include "CommandSupport.h"
#include "TileEventText.h"

#include <sys/stat.h>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "Commands.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

const Option kTiles{"tiles", "PATH",
                    "a folder of {z}-{x}-{y}.mvt[.gz] tiles, one tile, an MBTiles file or a PMTiles archive "
                    "(default: the style's own local source, else $ZQMAP_TILES, else the sample)"};
const Option kCenter{"center", "LON,LAT",
                     "centre in degrees (default: the sample's river, else the centre the data names, else its "
                     "middle; with neither --center nor --zoom, other data opens at the view it names, else whole, "
                     "at a zoom it has)"};
const Option kZoom{"zoom", "Z", "zoom level, 0 to 22"};
const Option kScale{"scale", "DEG", "degrees of longitude per pixel, instead of --zoom"};
const Option kSize{"size", "WxH", "picture size in pixels (default 800x480)"};
const Option kRotate{"rotate", "DEG", "turn the map clockwise by DEG degrees (default 0: north up)"};
const Option kLang{"lang", "CODE", "label language: en, de, es, fr, pt, ru, zh, zh-Hans, ar or local (default en)"};
const Option kCacheMb{"cache-mb", "MB", "memory for decoded tiles, in MiB (default 64)"};
const Option kStyle{"style", "FILE",
                    "a style document (JSON, version 8), or the name of an installed one: day, night, osm-qa, "
                    "bright-v9, basic-v9 (default: day)"};
const Option kAttribution{"attribution", "TEXT|off",
                          "the credit in the picture's corner (default: the attribution the sources state; off: none)"};
const Option kTilt{"tilt", "DEG", "tilt of the perspective view, 20 to 90 degrees (default 30; 90 is flat)"};

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// True for a folder as well as a file, since tiles may be either.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

void PrintWarnings(const MapScene& scene, std::ostream& err) {
    for (const std::string& w : scene.Warnings())
        err << "zqmap: warning: " << scene.Style().File() << ": " << w << "\n";
}

void LoadView(ZQ_Common::CZQMapObject& map, StyleSources& sources, std::ostream& err) {
    for (const StyleSources::Entry& e : sources.Entries()) LoadView(map, *e.store, err);
}

void PrintWarnings(TileStore& store, std::ostream& err) {
    for (const TileEvent& e : store.TakeEvents()) err << "zqmap: warning: " << TileEventText(e) << "\n";
}

void LoadView(ZQ_Common::CZQMapObject& map, TileStore& store, std::ostream& err) {
    map.Update(0, 0);
    // Only what the frame shows: its ring loads behind it.
    store.Request(map.MapView(), map.Render3D(), false);
    store.WaitIdle();
    const std::vector<TileEvent> events = store.TakeEvents();
    const std::string failure = store.Failure();
    if (!failure.empty()) throw ZqmapError(ZqmapError::Data, failure);
    const TileStore::Stats stats = store.GetStats();
    if (stats.loaded == 0 && stats.broken > 0) {
        // Nothing can be drawn: the first broken tile is the error, on its own line.
        for (const TileEvent& e : events)
            if (e.kind == TileEvent::BrokenTile) throw ZqmapError(ZqmapError::Data, e.origin + ": " + e.problem);
    }
    for (const TileEvent& e : events) err << "zqmap: warning: " << TileEventText(e) << "\n";
}

CZQPointDouble DefaultCenter(const SourceInfo& info) {
    const ZQ_Common::CZQRectDouble& b = info.bounds;
    // The bounds are compared with the sample point only when the source states them; otherwise a
    // centre named by the source comes next.
    if (info.hasBounds && Commands::kSampleLon > b.minX && Commands::kSampleLon < b.maxX &&
        Commands::kSampleLat > b.minY && Commands::kSampleLat < b.maxY)
        return CZQPointDouble(Commands::kSampleLon, Commands::kSampleLat);
    if (info.hasCenter) return info.center;
    return CZQPointDouble((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
}

std::string Describe(const ViewSettings& v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(5) << v.center.x << "," << v.center.y << std::setprecision(2) << ", zoom "
      << v.Zoom();
    if (v.rotation != 0) s << ", rotated " << v.rotation << " deg";
    if (v.perspective) s << ", perspective tilt " << v.tilt << " deg";
    return s.str();
}

std::string FramePath(const std::string& dir, size_t k) {
    char name[32];
    // Pads to at least three digits: 7 gives "frame-007.png" and 1000 gives "frame-1000.png", so
    // names sort in frame order up to 999. Even a 20-digit number needs only 31 bytes with the
    // terminator, which fits the buffer.
    std::snprintf(name, sizeof name, "frame-%03zu.png", k);
    return dir + "/" + name;
}

}  // namespace zqmap
