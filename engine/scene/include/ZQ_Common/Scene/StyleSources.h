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
/// - `geojson` sources from inline `data` or a file (GeoJsonTileSource,
///   with the source's `maxzoom`, `buffer` and `tolerance`).
/// Paths are relative to the style's folder; `local://NAME` names NAME
/// under the local root (the style's folder unless the host names another).
/// A source that cannot be opened (a remote URL, a missing file, a type
/// the engine does not draw) is a warning, and the layers reading it draw
/// nothing.
///
/// A host with tiles of its own (zqmap's --tiles) makes the sources from
/// one store, which then stands in for every source of the style.
class ZQ_SCENE_API StyleSources {
public:
    struct Settings {
        /// Cache and loader thread of every store (zoom limits are the
        /// source's own).
        TileStore::Settings store;
        /// Where `local://` names are looked for; "" for the style's folder.
        std::string localRoot;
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
    /// One store for every source. `attribution`: the credit to show for it
    /// ("" to take the store's own).
    explicit StyleSources(std::unique_ptr<TileStore> store, const std::string& attribution = "");

    /// The store of a source: the stand-in when there is one, else the
    /// source's own, or null when it was not opened.
    TileStore* For(const std::string& source) const;
    /// True when the source's tiles are GeoJSON cut into tiles (one layer named "").
    bool IsGeoJson(const std::string& source) const;
    /// The GeoJSON source of that name, for a host that replaces its data
    /// (then calls its store's Reload), or null.
    GeoJsonTileSource* GeoJson(const std::string& source) const;
    const std::vector<Entry>& Entries() const { return m_entries; }
    /// True when one store stands in for every source.
    bool StandIn() const { return m_standIn; }
    /// The first store opened, or null when none was.
    TileStore* Primary() const { return m_entries.empty() ? nullptr : m_entries.front().store.get(); }
    /// One line per source not opened, with the reason.
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    /// The credits of the opened sources, each once, in the style's order.
    std::vector<std::string> Attributions() const;
    /// A source or sprite URL as a local path: "" for a URL of a remote
    /// scheme (http, https, mapbox, …).
    std::string Resolve(const std::string& url) const;

    /// An attribution as plain text: tags removed, the common entities decoded.
    static std::string PlainText(const std::string& html);

private:
    void Open(const zqstyle::StyleDocument::Source& s, const Settings& settings);

    std::string m_directory;
    std::string m_localRoot;
    bool m_standIn = false;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_warnings;
};

}  // namespace zqmap
