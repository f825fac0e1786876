#include "ZQ_Common/Scene/StyleSources.h"

#include <algorithm>

#include "ZQ_Common/Tiles/RasterDecoder.h"
#include "ZQ_Common/Tiles/TemplateTileSource.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

namespace {

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

StyleSources::StyleSources(const zqstyle::StyleDocument& style, const Settings& settings)
    : m_directory(style.Directory().empty() ? "." : style.Directory()),
      m_localRoot(settings.localRoot.empty() ? m_directory : settings.localRoot) {
    for (const zqstyle::StyleDocument::Source& s : style.Sources()) {
        if (s.type == "vector" && !settings.vector) continue;
        try {
            Open(s, settings);
        } catch (const ZqmapError& e) {
            m_failed.emplace_back(s.name, m_warnings.size());
            m_warnings.push_back("source '" + s.name + "': " + e.what() + "; its layers are not drawn");
        }
    }
}

StyleSources::StyleSources(std::unique_ptr<TileStore> store) : m_standIn(true) {
    Entry e;
    e.type = "vector";
    e.attribution = PlainText(store->Info().attribution);
    e.store = std::move(store);
    m_entries.push_back(std::move(e));
}

void StyleSources::Fill(std::unique_ptr<TileStore> store, const zqstyle::StyleDocument& style,
                        const std::string& credit) {
    Entry e;
    e.type = "vector";
    std::vector<size_t> forgiven;
    for (const zqstyle::StyleDocument::Source& s : style.Sources()) {
        if (s.type != "vector" || For(s.name)) continue;
        if (e.attribution.empty()) e.attribution = PlainText(s.attribution);
        for (const auto& f : m_failed)
            if (f.first == s.name) forgiven.push_back(f.second);
    }
    if (e.attribution.empty()) e.attribution = PlainText(store->Info().attribution);
    if (e.attribution.empty()) e.attribution = credit;
    // A source the store serves is no longer one whose layers are not drawn.
    std::sort(forgiven.rbegin(), forgiven.rend());
    for (size_t k : forgiven) m_warnings.erase(m_warnings.begin() + static_cast<long>(k));
    m_failed.clear();
    e.store = std::move(store);
    m_entries.push_back(std::move(e));
}

TileStore* StyleSources::Primary() const {
    for (const Entry& e : m_entries)
        if (e.type == "vector") return e.store.get();
    return m_entries.empty() ? nullptr : m_entries.front().store.get();
}

bool StyleSources::HasVector() const {
    for (const Entry& e : m_entries)
        if (e.type == "vector") return true;
    return false;
}

std::string StyleSources::Resolve(const std::string& url) const {
    std::string path = url;
    if (StartsWith(url, "local://")) return m_localRoot + "/" + url.substr(8);
    if (StartsWith(url, "mbtiles://") || StartsWith(url, "pmtiles://"))
        path = url.substr(10);
    else if (StartsWith(url, "file://"))
        path = url.substr(7);
    else if (url.find("://") != std::string::npos)
        return "";
    if (path.empty()) return "";
    return path[0] == '/' ? path : m_directory + "/" + path;
}

void StyleSources::Open(const zqstyle::StyleDocument::Source& s, const Settings& settings) {
    TileStore::Settings st = settings.store;
    st.minZoom = s.minZoom;
    st.maxZoom = s.maxZoom;
    Entry e;
    e.name = s.name;
    e.type = s.type;
    std::unique_ptr<TileSource> source;
    if (s.type == "vector" || s.type == "raster") {
        // A style's vector tiles are 512 pixels across; raster tiles are
        // `tileSize` (512 unless the source says 256).
        st.zoomOffset = s.type == "raster" && s.tileSize <= 256 ? 0 : -1;
        if (s.type == "raster") st.decoder = &RasterDecoder::Decode;
        if (!s.url.empty()) {
            const std::string path = Resolve(s.url);
            if (path.empty())
                throw ZqmapError(ZqmapError::Data, "'" + s.url + "' is no local file (remote sources are not read)");
            source = TileSource::Open(path);
        } else if (!s.tiles.empty()) {
            const std::string path = Resolve(s.tiles.front());
            if (path.empty())
                throw ZqmapError(ZqmapError::Data,
                                 "'" + s.tiles.front() + "' is no local file (remote tiles are not read)");
            source.reset(new TemplateTileSource(path, s.scheme == "tms", s.minZoom, s.maxZoom));
        } else {
            throw ZqmapError(ZqmapError::Data, "names neither a url nor tiles");
        }
    } else if (s.type == "geojson") {
        st.zoomOffset = -1;
        GeoJsonTileSource::Settings g;
        g.maxZoom = s.maxZoom;
        g.buffer = s.buffer;
        g.tolerance = s.tolerance;
        st.maxZoom = s.maxZoom;
        st.minZoom = 0;
        std::unique_ptr<GeoJsonTileSource> geo;
        if (s.dataInline) {
            geo.reset(new GeoJsonTileSource("source '" + s.name + "' data", g));
            geo->SetData(s.data);
        } else if (!s.data.empty()) {
            const std::string path = Resolve(s.data);
            if (path.empty())
                throw ZqmapError(ZqmapError::Data, "'" + s.data + "' is no local file (remote data is not read)");
            geo = GeoJsonTileSource::FromFile(path, g);
        } else {
            // No data yet: a host fills it in later (SetData).
            geo.reset(new GeoJsonTileSource("source '" + s.name + "'", g));
        }
        for (const std::string& w : geo->Warnings()) m_warnings.push_back("source '" + s.name + "': " + w);
        e.geojson = geo.get();
        source = std::move(geo);
    } else {
        throw ZqmapError(ZqmapError::Data, "sources of type '" + s.type + "' are not drawn");
    }
    e.store.reset(new TileStore(std::move(source), st));
    e.attribution = PlainText(s.attribution.empty() ? e.store->Info().attribution : s.attribution);
    m_entries.push_back(std::move(e));
}

TileStore* StyleSources::For(const std::string& source) const {
    if (m_standIn) return m_entries.front().store.get();
    for (const Entry& e : m_entries)
        if (!e.name.empty() && e.name == source) return e.store.get();
    // Fill's store serves every source not opened (a style switched to
    // later names its own sources).
    for (const Entry& e : m_entries)
        if (e.name.empty()) return e.store.get();
    return nullptr;
}

bool StyleSources::IsGeoJson(const std::string& source) const { return GeoJson(source) != nullptr; }

GeoJsonTileSource* StyleSources::GeoJson(const std::string& source) const {
    if (m_standIn) return nullptr;
    for (const Entry& e : m_entries)
        if (e.name == source) return e.geojson;
    return nullptr;
}

void StyleSources::SetGeoJson(const std::string& source, const std::string& geojson) {
    for (Entry& e : m_entries)
        if (e.geojson && e.name == source) {
            e.geojson->SetData(geojson);
            e.store->Reload();
            return;
        }
    throw ZqmapError(ZqmapError::Usage, "the style has no GeoJSON source '" + source + "'");
}

void StyleSources::SetFeatures(const std::string& source, std::vector<TileFeature> features) {
    for (Entry& e : m_entries)
        if (e.geojson && e.name == source) {
            e.geojson->SetFeatures(std::move(features));
            e.store->Reload();
            return;
        }
    throw ZqmapError(ZqmapError::Usage, "the style has no GeoJSON source '" + source + "'");
}

std::vector<std::string> StyleSources::Attributions() const {
    std::vector<std::string> out;
    for (const Entry& e : m_entries)
        if (!e.attribution.empty() && std::find(out.begin(), out.end(), e.attribution) == out.end())
            out.push_back(e.attribution);
    return out;
}

std::string StyleSources::Credit() const {
    if (m_creditSet) return m_credit;
    std::string joined;
    for (const std::string& a : Attributions()) joined += (joined.empty() ? "" : " | ") + a;
    return joined;
}

void StyleSources::SetCredit(const std::string& credit) {
    m_creditSet = true;
    m_credit = credit;
}

std::string StyleSources::PlainText(const std::string& html) {
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    const std::pair<const char*, const char*> entities[] = {{"&copy;", "\u00A9"}, {"&amp;", "&"},   {"&lt;", "<"},
                                                            {"&gt;", ">"},        {"&quot;", "\""}, {"&nbsp;", " "}};
    for (const auto& en : entities) {
        const std::string from = en.first, to = en.second;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    // Runs of white space as one blank, none at the ends.
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace zqmap
