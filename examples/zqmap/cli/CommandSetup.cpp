#include "CommandSetup.h"

#include <algorithm>
#include <cmath>

#include "CommandSupport.h"
#include "Commands.h"
#include "InstallPaths.h"
#include "OutputPath.h"
#include "ZQ_Common/Scene/MapScene.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;

namespace {

const char* const kLanguages[] = {"en", "de", "es", "fr", "pt", "ru", "zh", "zh-Hans", "ar", "local"};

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
        if (url.compare(0, 10, "mbtiles://") == 0)
            url = url.substr(10);
        else if (url.compare(0, 7, "file://") == 0)
            url = url.substr(7);
        else if (url.find("://") != std::string::npos)
            continue;
        if (url.empty()) continue;
        return url[0] == '/' ? url : style.Directory() + "/" + url;
    }
    return "";
}

bool HoldsSample(const SourceInfo& info) {
    const ZQ_Common::CZQRectDouble& b = info.bounds;
    return info.hasBounds && Commands::kSampleLon > b.minX && Commands::kSampleLon < b.maxX &&
           Commands::kSampleLat > b.minY && Commands::kSampleLat < b.maxY;
}

}  // namespace

CommandSetup::CommandSetup(const std::string& command, const std::string& summary,
                           const std::vector<CommandLine::Option>& options, const std::vector<std::string>& args,
                           std::ostream& out) {
    if (WantsHelp(args)) {
        out << CommandLine::Help(command, summary, options);
        return;
    }
    m_line.emplace(command, options, args);
}

void CommandSetup::ReadSize(int width, int height) {
    m_width = width;
    m_height = height;
    m_line->Size("size", m_width, m_height, 64, 4096);
}

const std::string& CommandSetup::ReadLanguage() {
    m_lang = m_line->Text("lang", "en");
    for (const char* l : kLanguages)
        if (m_lang == l) return m_lang;
    m_line->Fail("unknown --lang '" + m_lang + "' (one of en, de, es, fr, pt, ru, zh, zh-Hans, ar, local)");
}

std::string CommandSetup::OutputFile(const std::string& fallback) const {
    const std::string path = m_line->Text("out", fallback);
    OutputPath::File(path, m_line->Has("out"));
    return path;
}

std::string CommandSetup::OutputFolder(const std::string& fallback) const {
    const std::string path = m_line->Text("out", fallback);
    OutputPath::Folder(path, m_line->Has("out"));
    return path;
}

void CommandSetup::ReadView(double defaultZoom) {
    const CommandLine& cl = *m_line;
    ViewSettings& v = m_view;
    double lon, lat;
    m_hasCenter = cl.Pair("center", lon, lat);
    if (m_hasCenter) {
        if (lon < -180 || lon > 180) cl.Fail("--center longitude " + cl.Text("center", "") + " is outside -180 to 180");
        if (std::fabs(lat) > WebMercator::MaxLatitude()) cl.Fail("--center latitude is outside -85.05 to 85.05");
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
    m_viewRead = true;
}

const zqstyle::StyleDocument& CommandSetup::LoadStyle(std::ostream& err) {
    const CommandLine& cl = *m_line;
    const std::string name = cl.Text("style", "");
    const std::string path = cl.Has("style") ? InstallPaths::Style(name) : InstallPaths::DefaultStyle();
    if (!cl.Has("style") && !Exists(path))
        throw ZqmapError::AboutFile(path,
                                    "no default style here; set $ZQMAP_DATA to zqmap's data folder or pass --style");
    // A name that names no style is a usage error: say which names there are
    // rather than the data folder's path the name was looked for under.
    if (cl.Has("style") && InstallPaths::IsStyleName(name) && !Exists(path)) {
        std::string known;
        for (const std::string& n : InstallPaths::StyleNames()) known += (known.empty() ? "" : ", ") + n;
        cl.Fail("no style named '" + name + "' (" +
                (known.empty() ? std::string("no styles found; set $ZQMAP_DATA") : "known: " + known) +
                (InstallPaths::ThirdPartyFetched() ? ""
                                                   : "; the third-party styles are not fetched: run "
                                                     "scripts/fetch-sample-data.sh") +
                "; or give a style file's path)");
    }
    try {
        m_style.emplace(zqstyle::StyleDocument::Load(path, MapScene::StyleOptions()));
    } catch (const zqstyle::StyleError& e) {
        throw ZqmapError(ZqmapError::Data, e.what());
    }
    for (const std::string& w : m_style->Warnings()) err << "zqmap: warning: " << path << ": " << w << "\n";
    return *m_style;
}

std::string CommandSetup::TilesPath() const {
    if (m_line->Has("tiles")) return m_line->Text("tiles", "");
    const std::string own = m_style ? StyleSourcePath(*m_style) : "";
    if (!own.empty()) {
        // Not the sample: the fetch script would not bring these.
        if (!Exists(own))
            throw ZqmapError::AboutFile(
                own, "no such file or folder (the tiles the source of " + m_style->File() + " names; or pass --tiles)");
        return own;
    }
    const std::string sample = Commands::DefaultTiles();
    if (!Exists(sample))
        throw ZqmapError::AboutFile(sample,
                                    "no such file or folder; run scripts/fetch-sample-data.sh to fetch the "
                                    "sample tiles, or pass --tiles");
    return sample;
}

TileStore& CommandSetup::OpenStore(bool loaderThread) {
    const std::string path = TilesPath();
    TileStore::Settings settings;
    settings.cacheBytes = static_cast<size_t>(m_line->Integer("cache-mb", 64, 1, 65536)) << 20;
    settings.loaderThread = loaderThread;
    // The style's vector source says which zooms it has tiles for.
    if (m_style)
        for (const zqstyle::StyleDocument::Source& s : m_style->Sources())
            if (s.type == "vector" && s.minZoom <= s.maxZoom) {
                settings.minZoom = s.minZoom;
                settings.maxZoom = s.maxZoom;
                break;
            }
    m_store.reset(new TileStore(TileSource::Open(path), settings));
    m_primary = m_store.get();
    if (m_viewRead) CompleteView();
    return *m_store;
}

StyleSources& CommandSetup::OpenSources(bool loaderThread) {
    StyleSources::Settings settings;
    settings.store.cacheBytes = static_cast<size_t>(m_line->Integer("cache-mb", 64, 1, 65536)) << 20;
    settings.store.loaderThread = loaderThread;
    settings.vector = !m_line->Has("tiles");
    m_sources.reset(new StyleSources(*m_style, settings));
    bool unserved = m_sources->Entries().empty() || m_line->Has("tiles");
    for (const zqstyle::StyleLayer& l : m_style->Layers())
        for (const zqstyle::StyleDocument::Source& s : m_style->Sources())
            if (s.name == l.source && s.type == "vector" && !m_sources->For(s.name)) unserved = true;
    if (unserved) {
        OpenStore(loaderThread);
        // zqmap's own sample states no credit in its files; its data is OpenStreetMap's.
        const std::string sample = InstallPaths::DataDirectory() + "/sample/";
        const bool isSample = m_store->Path().compare(0, sample.size(), sample) == 0;
        m_sources->Fill(std::move(m_store), *m_style, isSample ? "\u00A9 OpenStreetMap contributors" : "");
    } else {
        m_primary = m_sources->Primary();
        if (m_viewRead) CompleteView();
    }
    if (m_line->Has("attribution")) {
        const std::string credit = m_line->Text("attribution", "");
        m_sources->SetCredit(credit == "off" ? "" : credit);
    }
    return *m_sources;
}

void CommandSetup::LoadTiles(TileSet& tiles, std::ostream& err) const {
    std::unique_ptr<TileSource> source = TileSource::Open(TilesPath());
    tiles.Load(*source);
    for (const std::string& w : tiles.Warnings()) err << "zqmap: warning: " << w << "\n";
}

ViewSettings CommandSetup::FitBounds(const ZQ_Common::CZQRectDouble& b, const std::vector<int>& zooms, int width,
                                     int height) {
    ViewSettings v;
    v.center = CZQPointDouble((b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2);
    // The view is linear in degrees: a pixel is `scale` of longitude and
    // scale · cos(latitude) of latitude at the centre.
    const double across = (b.maxX - b.minX) / width;
    const double down = (b.maxY - b.minY) / (height * std::cos(v.center.y * 3.14159265358979323846 / 180));
    const double fits = WebMercator::ZoomForScale(std::max(std::max(across, down), 1e-12));
    std::vector<int> ascending = zooms;
    std::sort(ascending.begin(), ascending.end());
    int zoom = ascending.empty() ? 0 : ascending.front();
    for (int z : ascending)
        if (z <= fits) zoom = z;
    v.scale = WebMercator::ScaleForZoom(zoom);
    return v;
}

void CommandSetup::CompleteView() {
    const CommandLine& cl = *m_line;
    const SourceInfo& info = m_primary->Info();
    const bool hasZoom = cl.Has("zoom") || cl.Has("scale");
    const bool namesView = info.hasCenter && info.centerZoom >= 0;
    if (!m_hasCenter && !hasZoom && !HoldsSample(info) && !namesView && info.hasBounds) {
        const ViewSettings fit = FitBounds(info.bounds, m_primary->Zooms(), m_width, m_height);
        m_view.center = fit.center;
        m_view.scale = fit.scale;
    } else {
        if (!m_hasCenter) m_view.center = DefaultCenter(info);
        if (!hasZoom && info.centerZoom >= 0) m_view.scale = WebMercator::ScaleForZoom(info.centerZoom);
    }
    // The view's pixel coordinates of the centre must stay far inside the
    // int32 range the view converts into.
    const double far = std::max(std::fabs(m_view.center.x), std::fabs(m_view.center.y)) + 1.0;
    if (far / WebMercator::LatitudeScale(m_view.scale, m_view.center.y) > 1.0e9)
        cl.Fail("--scale " + cl.Text("scale", "") + " is too small: pixel coordinates would overflow");
}

}  // namespace zqmap
