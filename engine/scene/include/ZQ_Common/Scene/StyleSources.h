// The sources a style names, opened as tile stores.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZQ_Common/Scene/ZQSceneExport.h"
#include "ZQ_Common/Style/StyleDocument.h"
#include "ZQ_Common/Tiles/GeoJsonTileSource.h"
#include "ZQ_Common/Tiles/TileStore.h"

namespace zqmap {

/// Opens the `sources` of a style document that name local data, each in a
/// tile store of its own:
/// - `vector` sources by `url` (a folder of tiles, one tile, an MBTiles file
///   or a PMTiles archive; `mbtiles://`, `pmtiles://` and `file://` URLs
///   name the file) or by a `tiles` template of local files
///   (TemplateTileSource, `scheme` "tms" read);
/// - `raster` sources the same ways, of PNG tiles (RasterDecoder), of
///   `tileSize` pixels (512 unless the source says 256);
/// - `geojson` sources from inline `data` or a file (GeoJsonTileSource,
///   with the source's `maxzoom`, `buffer` and `tolerance`).
/// A style's vector and GeoJSON tiles are 512 pixels across: their stores
/// choose the tile zoom one below the map's (TileStore::Settings::zoomOffset).
/// Paths are relative to the style's folder; `local://NAME` names NAME
/// under the local root (the style's folder unless the host names another).
/// A source that cannot be opened (a remote URL, a missing file, a type
/// the engine does not draw) is a warning, and the layers reading it draw
/// nothing.
///
/// A host with tiles of its own (zqmap's --tiles) leaves the vector sources
/// closed (Settings::vector false) and hands its store to Fill, which then
/// serves every vector source not opened; GeoJSON sources keep their data.
/// A store made into sources on its own stands in for every source.
class ZQ_SCENE_API StyleSources {
public:
    struct Settings {
        /// Cache and loader thread of every store (zoom limits are the
        /// source's own).
        TileStore::Settings store;
        /// Where `local://` names are looked for; "" for the style's folder.
        std::string localRoot;
        /// False: the style's vector sources are not opened (Fill serves them).
        bool vector = true;
    };
    struct Entry {
        std::string name;
        std::string type;
        std::unique_ptr<TileStore> store;
        /// The credit the source states (its style entry's, else the data's own), as text.
        std::string attribution;
        /// Null unless the source is GeoJSON.
        GeoJsonTileSource* geojson = nullptr;
    };

    StyleSources(const zqstyle::StyleDocument& style, const Settings& settings);
    /// One store for every source, credited with the store's own attribution.
    explicit StyleSources(std::unique_ptr<TileStore> store);
    /// Gives `store` the sources that were not opened: it serves their
    /// layers (those of a style switched to later included) and carries the
    /// credit the style's vector sources not opened state, else its own,
    /// else `credit` (what the host knows of the data). Those that failed to
    /// open are no longer warned of.
    void Fill(std::unique_ptr<TileStore> store, const zqstyle::StyleDocument& style, const std::string& credit = "");

    /// The store of a source: the stand-in when there is one, else the
    /// source's own, or null when it was not opened.
    TileStore* For(const std::string& source) const;
    /// True when the source's tiles are GeoJSON cut into tiles (one layer named "").
    bool IsGeoJson(const std::string& source) const;
    /// The GeoJSON source of that name, or null.
    GeoJsonTileSource* GeoJson(const std::string& source) const;
    /// Replaces the data of a GeoJSON source (a route or markers a host
    /// adds at run time) and has its store read its tiles again: the next
    /// frame drawn in full shows it. Throws ZqmapError (usage) when the
    /// style has no GeoJSON source of that name, (data) when the text is
    /// no GeoJSON; the old data stays then.
    void SetGeoJson(const std::string& source, const std::string& geojson);
    /// The same with features the host built (GeoJsonTileSource::SetFeatures).
    void SetFeatures(const std::string& source, std::vector<TileFeature> features);
    const std::vector<Entry>& Entries() const { return m_entries; }
    /// True when one store stands in for every source.
    bool StandIn() const { return m_standIn; }
    /// The first vector store (opened or filled in), else the first store, or null.
    TileStore* Primary() const;
    /// True when some vector source of the style is served.
    bool HasVector() const;
    /// One line per source not opened, with the reason.
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    /// The credits of the opened sources, each once, in the style's order.
    std::vector<std::string> Attributions() const;
    /// The credit a picture of these sources carries: the attributions
    /// joined by " | ", or what the host set instead ("" for none: a host
    /// that draws its own, or a test).
    std::string Credit() const;
    void SetCredit(const std::string& credit);
    /// A source or sprite URL as a local path: "" for a URL of a remote
    /// scheme (http, https and the like).
    std::string Resolve(const std::string& url) const;

    /// An attribution as plain text: tags removed, the common entities decoded.
    static std::string PlainText(const std::string& html);

private:
    void Open(const zqstyle::StyleDocument::Source& s, const Settings& settings);

    std::string m_directory;
    std::string m_localRoot;
    bool m_standIn = false;
    std::vector<Entry> m_entries;
    /// Sources that failed to open, with their warning's index.
    std::vector<std::pair<std::string, size_t>> m_failed;
    std::vector<std::string> m_warnings;
    bool m_creditSet = false;
    std::string m_credit;
};

}  // namespace zqmap
