// Map data given as GeoJSON, cut into tiles when the view asks for them.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ZQ_Common/Tiles/DecodedTile.h"
#include "ZQ_Common/Tiles/TileFeature.h"
#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// A source of features read from GeoJSON (a FeatureCollection, a Feature
/// or a bare geometry; points, lines, polygons, their multi forms and
/// geometry collections; properties of every JSON kind, objects and arrays
/// as their JSON text) and cut into tiles as vector tiles are: each tile
/// read holds one layer, named "", of the features that reach into the
/// tile and its buffer, clipped to it and simplified for the tile's zoom.
/// Tiles exist for zooms 0 to `maxZoom`; past it the tiles of `maxZoom`
/// are magnified like any source's.
///
/// The data can be replaced at any time (SetData, SetFeatures) from the
/// drawing thread while the loader cuts tiles of the old data: a tile is
/// cut from one version of the data whole. A tile store holding tiles of
/// the old data takes the new one with TileStore::Reload.
class ZQ_TILES_API GeoJsonTileSource : public TileSource {
public:
    struct Settings {
        int maxZoom = 18;
        /// How far beyond the tile the features reach, in pixels of a 512-pixel tile.
        double buffer = 128;
        /// Douglas–Peucker tolerance, in pixels of a 512-pixel tile.
        double tolerance = 0.375;
    };

    /// `origin` names the data in messages (a file, or "style.json: source 'x'").
    GeoJsonTileSource(const std::string& origin, const Settings& settings);
    /// Reads a GeoJSON file; throws ZqmapError (data) naming the file when it
    /// cannot be read or is no GeoJSON.
    static std::unique_ptr<GeoJsonTileSource> FromFile(const std::string& path, const Settings& settings);

    /// Replaces the data with a GeoJSON text. Throws ZqmapError (data)
    /// naming the origin, the line and column of malformed JSON or the
    /// first object that is no GeoJSON; the old data stays then.
    void SetData(const std::string& geojson);
    /// Replaces the data with features a host built (coordinates in
    /// degrees, polygons as rings with the outer ring first).
    void SetFeatures(std::vector<TileFeature> features);
    /// Features of the data skipped as unreadable (a geometry of an unknown
    /// type, a coordinate that is no number pair), one line each.
    std::vector<std::string> Warnings() const;

    std::string Kind() const override;
    std::vector<int> Zooms() override;
    /// The tiles of that zoom the data's bounds meet (none above 65536 of them).
    std::vector<TileId> Addresses(int zoom) override;
    /// GeoJSON has no encoded tiles: always Broken (ReadDecoded cuts them).
    ReadStatus ReadTile(const TileId& id, RawTile& tile, std::string& error) override;
    bool Decodes() const override { return true; }
    ReadStatus ReadDecoded(const TileId& id, DecodedTile& tile, std::string& error) override;
    SourceInfo Info() override;

    /// Cuts one tile out of `features` (what ReadDecoded does, without a source).
    static void Cut(const std::vector<TileFeature>& features, const TileId& id, const Settings& settings,
                    DecodedTile& tile);

private:
    struct Data {
        std::vector<TileFeature> features;
        std::vector<std::string> warnings;
        ZQ_Common::CZQRectDouble bounds;
        bool empty = true;
    };
    std::shared_ptr<const Data> Current() const;
    void Replace(std::shared_ptr<Data> data);

    Settings m_settings;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Data> m_data;
};

}  // namespace zqmap
