// Tiles named by a URL template of local files: "tiles/{z}-{x}-{y}.mvt".
#pragma once

#include <string>
#include <vector>

#include "ZQ_Common/Tiles/TileSource.h"
#include "ZQ_Common/Tiles/ZQTilesExport.h"

namespace zqmap {

/// The tiles of a style source's `tiles` template whose URL names local
/// files: the path with `{z}`, `{x}` and `{y}` (rows from the north, or
/// from the south when `tms`) replaced by the tile's address. The zooms and
/// addresses are those of the files in the template's folder whose names
/// fit the template; a template without placeholders names one file that
/// stands for every tile from `minZoom` to `maxZoom`.
class ZQ_TILES_API TemplateTileSource : public TileSource {
public:
    TemplateTileSource(const std::string& pathTemplate, bool tms, int minZoom, int maxZoom);

    std::string Kind() const override;
    std::vector<int> Zooms() override;
    std::vector<TileId> Addresses(int zoom) override;
    ReadStatus ReadTile(const TileId& id, RawTile& tile, std::string& error) override;

    /// The template's path of one tile.
    std::string PathOf(const TileId& id) const;

private:
    /// Lists the folder once.
    const std::vector<TileId>& List();

    bool m_tms;
    int m_minZoom, m_maxZoom;
    bool m_listed = false;
    std::vector<TileId> m_ids;
};

}  // namespace zqmap
