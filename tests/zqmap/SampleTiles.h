// Where the tests find the sample tiles.
#pragma once

#include <string>

namespace zqmaptest {

/// The Bangkok sample: $ZQMAP_TILES when set, else the cache folder the
/// fetch script fills. Tests that need it call Require().
class SampleTiles {
public:
    static std::string Path();
    /// The path, or a test failure telling how to fetch the tiles; true
    /// when the tiles are there.
    static bool Require(std::string& path);
};

}  // namespace zqmaptest
