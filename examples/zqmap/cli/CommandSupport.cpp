#include "CommandSupport.h"
#include "TileEventText.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "CommandLine.h"
#include "InstallPaths.h"
#include "RouteFinder.h"
#include "ViewSettings.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/TileSet.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"
#include "output/ContactSheet.h"
#include "output/FrameCompare.h"
#include "output/FrameWriter.h"
#include "output/ProgressBar.h"

#include "Commands.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

namespace {
const char* const kLanguages[] = {"en", "de", "es", "fr", "pt", "ru", "zh", "zh-Hans", "ar", "local"};
}  // namespace

const Option kTiles{"tiles", "PATH",
                    "a folder of {z}-{x}-{y}.mvt[.gz] tiles, one tile, an MBTiles file or a PMTiles archive "
                    "(default: the style's own local source, else $ZQMAP_TILES, else the sample)"};
const Option kCenter{"center", "LON,LAT", "centre in degrees (default: the sample's river, else the data's middle)"};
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

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

namespace {

/// The local tiles a style's vector source names, or "".
std::string StyleSourcePath(const zqstyle::StyleDocument& style) {
    for (const zqstyle::StyleDocument::Source& s : style.Sources()) {
        if (s.type != "vector") continue;
        std::string url = s.url;
        if (url.empty() && !s.tiles.empty()) {
            // A tile template "dir/{z}-{x}-{y}.mvt" names its folder.
            url = s.tiles.front();
            const size_t brace = url.find('{');
            const size_t slash = brace == std::string::npos ? std::string::npos : url.rfind('/', brace);
            url = slash == std::string::npos ? "" : url.substr(0, slash);
        }
        if (url.compare(0, 10, "mbtiles://") == 0) url = url.substr(10);
        else if (url.compare(0, 7, "file://") == 0) url = url.substr(7);
        else if (url.find("://") != std::string::npos) continue;
        if (url.empty()) continue;
        return url[0] == '/' ? url : style.Directory() + "/" + url;
    }
    return "";
}

}  // namespace

/// Opens and decodes --tiles, printing a warning line per skipped tile.
void LoadTiles(const CommandLine& cl, TileSet& tiles, std::ostream& err, const zqstyle::StyleDocument* style) {
    const std::string own = style ? StyleSourcePath(*style) : "";
    const std::string fallback = own.empty() ? Commands::DefaultTiles() : own;
    const std::string path = cl.Text("tiles", fallback);
    if (!cl.Has("tiles") && !Exists(path))
        throw ZqmapError::AboutFile(path, "no such file or folder; run scripts/fetch-sample-data.sh to fetch the "
                                          "sample tiles, or pass --tiles");
    std::unique_ptr<TileSource> source = TileSource::Open(path);
    tiles.Load(*source);
    for (const std::string& w : tiles.Warnings()) err << "zqmap: warning: " << w << "\n";
}


zqstyle::StyleDocument LoadStyle(const CommandLine& cl, std::ostream& err) {
    const std::string path = cl.Has("style") ? InstallPaths::Style(cl.Text("style", "")) : InstallPaths::DefaultStyle();
    if (!cl.Has("style") && !Exists(path))
        throw ZqmapError::AboutFile(path, "no default style here; set $ZQMAP_DATA to zqmap's data folder or pass --style");
    // A name that names no style is a usage error: say which names there are
    // rather than the data folder's path the name was looked for under.
    if (cl.Has("style") && InstallPaths::IsStyleName(cl.Text("style", "")) && !Exists(path)) {
        std::string known;
        for (const std::string& n : InstallPaths::StyleNames()) known += (known.empty() ? "" : ", ") + n;
        cl.Fail("no style named '" + cl.Text("style", "") + "' (" +
                (known.empty() ? std::string("no styles found; set $ZQMAP_DATA") : "known: " + known) +
                "; or give a style file's path)");
    }
    try {
        zqstyle::StyleDocument style = zqstyle::StyleDocument::Load(path, MapScene::StyleOptions());
        for (const std::string& w : style.Warnings()) err << "zqmap: warning: " << path << ": " << w << "\n";
        return style;
    } catch (const zqstyle::StyleError& e) {
        throw ZqmapError(ZqmapError::Data, e.what());
    }
}

void PrintWarnings(const MapScene& scene, std::ostream& err) {
    for (const std::string& w : scene.Warnings()) err << "zqmap: warning: " << scene.Style().File() << ": " << w << "\n";
}

std::unique_ptr<TileStore> OpenStore(const CommandLine& cl, bool loaderThread, const zqstyle::StyleDocument* style) {
    const std::string own = style ? StyleSourcePath(*style) : "";
    const std::string fallback = own.empty() ? Commands::DefaultTiles() : own;
    const std::string path = cl.Text("tiles", fallback);
    if (!cl.Has("tiles") && !Exists(path))
        throw ZqmapError::AboutFile(path, "no such file or folder; run scripts/fetch-sample-data.sh to fetch the "
                                          "sample tiles, or pass --tiles");
    TileStore::Settings settings;
    settings.cacheBytes = static_cast<size_t>(cl.Integer("cache-mb", 64, 1, 65536)) << 20;
    settings.loaderThread = loaderThread;
    // The style's vector source says which zooms it has tiles for.
    if (style)
        for (const zqstyle::StyleDocument::Source& s : style->Sources())
            if (s.type == "vector" && s.minZoom <= s.maxZoom) {
                settings.minZoom = s.minZoom;
                settings.maxZoom = s.maxZoom;
                break;
            }
    return std::unique_ptr<TileStore>(new TileStore(TileSource::Open(path), settings));
}

std::unique_ptr<StyleSources> OpenSources(const CommandLine& cl, bool loaderThread, const zqstyle::StyleDocument& style) {
    StyleSources::Settings settings;
    settings.store.cacheBytes = static_cast<size_t>(cl.Integer("cache-mb", 64, 1, 65536)) << 20;
    settings.store.loaderThread = loaderThread;
    settings.vector = !cl.Has("tiles");
    std::unique_ptr<StyleSources> sources(new StyleSources(style, settings));
    // The tiles of --tiles (or the default ones) are opened when a layer
    // reads a vector source that is not, or the style opens none at all.
    bool unserved = sources->Entries().empty() || cl.Has("tiles");
    for (const zqstyle::StyleLayer& l : style.Layers())
        for (const zqstyle::StyleDocument::Source& s : style.Sources())
            if (s.name == l.source && s.type == "vector" && !sources->For(s.name)) unserved = true;
    if (unserved) {
        std::unique_ptr<TileStore> store = OpenStore(cl, loaderThread, &style);
        // zqmap's own sample states no credit in its files; its data is OpenStreetMap's.
        const std::string sample = InstallPaths::DataDirectory() + "/sample/";
        const bool isSample = store->Path().compare(0, sample.size(), sample) == 0;
        sources->Fill(std::move(store), style, isSample ? "\u00A9 OpenStreetMap contributors" : "");
    }
    if (cl.Has("attribution")) {
        const std::string credit = cl.Text("attribution", "");
        sources->SetCredit(credit == "off" ? "" : credit);
    }
    return sources;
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

std::string Language(const CommandLine& cl) {
    const std::string lang = cl.Text("lang", "en");
    for (const char* l : kLanguages)
        if (lang == l) return lang;
    cl.Fail("unknown --lang '" + lang + "' (one of en, de, es, fr, pt, ru, zh, zh-Hans, ar, local)");
}

void PictureSize(const CommandLine& cl, int& w, int& h) {
    w = 800;
    h = 480;
    cl.Size("size", w, h, 64, 4096);
}

CZQPointDouble DefaultCenter(const TileSet& tiles) {
    const ZQ_Common::CZQRectDouble b = tiles.Bounds();
    if (Commands::kSampleLon > b.minX && Commands::kSampleLon < b.maxX && Commands::kSampleLat > b.minY &&
        Commands::kSampleLat < b.maxY)
        return CZQPointDouble(Commands::kSampleLon, Commands::kSampleLat);
    return CZQPointDouble((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
}

CZQPointDouble DefaultCenter(const SourceInfo& info) {
    const ZQ_Common::CZQRectDouble& b = info.bounds;
    if (info.hasBounds && Commands::kSampleLon > b.minX && Commands::kSampleLon < b.maxX &&
        Commands::kSampleLat > b.minY && Commands::kSampleLat < b.maxY)
        return CZQPointDouble(Commands::kSampleLon, Commands::kSampleLat);
    if (info.hasCenter) return info.center;
    return CZQPointDouble((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
}

/// Centre, scale, rotation and perspective from the options, checked
/// before any tile is read. Without --center, `hasCenter` is false and the
/// caller takes the data's default centre (then calls CheckScale).
ViewSettings ReadView(const CommandLine& cl, double defaultZoom, bool& hasCenter) {
    ViewSettings v;
    double lon, lat;
    hasCenter = cl.Pair("center", lon, lat);
    if (hasCenter) {
        if (lon < -180 || lon > 180) cl.Fail("--center longitude " + cl.Text("center", "") + " is outside -180 to 180");
        if (std::fabs(lat) > WebMercator::MaxLatitude())
            cl.Fail("--center latitude is outside -85.05 to 85.05");
        v.center = CZQPointDouble(lon, lat);
    }
    if (cl.Has("zoom") && cl.Has("scale")) cl.Fail("give --zoom or --scale, not both");
    v.scale = WebMercator::ScaleForZoom(cl.Number("zoom", defaultZoom, 0, 22));
    if (cl.Has("scale")) {
        v.scale = cl.Number("scale", 0, 0, 10);
        if (!(v.scale > 0)) cl.Fail("--scale must be above 0");
    }
    v.rotation = cl.Number("rotate", 0, -360, 360);
    v.perspective = cl.Has("3d");
    if (cl.Has("tilt") && !v.perspective) cl.Fail("--tilt needs --3d");
    v.tilt = cl.Number("tilt", 30, 20, 90);
    return v;
}

/// The view's pixel coordinates of the centre must stay far inside the
/// int32 range the view converts into.
void CheckScale(const CommandLine& cl, const ViewSettings& v) {
    const double far = std::max(std::fabs(v.center.x), std::fabs(v.center.y)) + 1.0;
    if (far / WebMercator::LatitudeScale(v.scale, v.center.y) > 1.0e9)
        cl.Fail("--scale " + cl.Text("scale", "") + " is too small: pixel coordinates would overflow");
}

/// The centre when --center is not given, and the scale check.
void Complete(const CommandLine& cl, const TileSet& tiles, bool hasCenter, ViewSettings& v) {
    if (!hasCenter) v.center = DefaultCenter(tiles);
    CheckScale(cl, v);
}

void Complete(const CommandLine& cl, const TileStore& store, bool hasCenter, ViewSettings& v) {
    if (!hasCenter) v.center = DefaultCenter(store.Info());
    if (!cl.Has("zoom") && !cl.Has("scale") && store.Info().centerZoom >= 0)
        v.scale = WebMercator::ScaleForZoom(store.Info().centerZoom);
    CheckScale(cl, v);
}

std::string Describe(const ViewSettings& v) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(5) << v.center.x << "," << v.center.y << std::setprecision(2)
      << ", zoom " << v.Zoom();
    if (v.rotation != 0) s << ", rotated " << v.rotation << " deg";
    if (v.perspective) s << ", perspective tilt " << v.tilt << " deg";
    return s.str();
}

std::string FramePath(const std::string& dir, size_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03zu.png", k);
    return dir + "/" + name;
}


}  // namespace zqmap
