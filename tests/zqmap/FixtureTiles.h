// The small tile set committed under tests/zqmap/data/fixture/.
#pragma once

#include <map>
#include <string>

namespace zqmaptest {

/// A made-up town in five vector tiles, one at zoom 13 and the four under
/// it at zoom 14, built with MvtTestTile from shapes written here: a lake
/// (layer water), a park (landuse, class park), two buildings, a primary
/// road west to east and a secondary road north to south (road), and a
/// town's name (place_label). Committed so that styled drawing is tested
/// on a clone without fetched data; `zqmap_fixture_tiles DIR` writes them
/// again and a test checks the committed files are these.
class FixtureTiles {
public:
    /// The zoom-14 block's first column and row; the zoom-13 tile is
    /// (kX / 2, kY / 2).
    static const int kX = 8800, kY = 5600;
    /// File name ("14-8800-5600.mvt") to tile bytes.
    static std::map<std::string, std::string> Files();
    /// tests/zqmap/data/fixture in the source tree.
    static std::string Folder();
    /// tests/zqmap/data/fixture-style.json: one plain colour per layer.
    static std::string Style();
};

}  // namespace zqmaptest
