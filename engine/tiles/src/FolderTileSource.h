// Tiles stored as files named after their address.
#pragma once

#include "ZQ_Common/Tiles/TileSource.h"

namespace zqmap {

/// A folder of `{z}-{x}-{y}.mvt` or `{z}-{x}-{y}.mvt.gz` files (other files
/// are ignored), or a single such file. A name whose column or row lies
/// outside its zoom's grid is skipped. The folder is listed once, when
/// the source is first asked for its zooms or a tile.
class FolderTileSource : public TileSource {
public:
    /// `single`: the path is one tile file rather than a folder.
    FolderTileSource(const std::string& path, bool single);

    std::string Kind() const override;
    std::vector<int> Zooms() override;
    std::vector<TileId> Addresses(int zoom) override;
    ReadStatus ReadTile(const TileId& id, RawTile& tile, std::string& error) override;

    /// Parses a file name of the form {z}-{x}-{y}.mvt[.gz]; false when the
    /// name has another form. `gz` tells whether it ends in .gz.
    static bool ParseName(const std::string& name, TileId& id, bool& gz);

private:
    /// A tile file found by its name.
    struct Entry {
        TileId id;
        std::string path;
        bool gz;
    };
    /// Lists the folder once; later calls return the same list.
    const std::vector<Entry>& List();
    /// The first file for the address (a second one is skipped with a
    /// warning by ReadTiles), or null.
    const Entry* Find(const TileId& id);

    bool m_single;
    bool m_listed = false;
    std::vector<Entry> m_entries;
};

}  // namespace zqmap
