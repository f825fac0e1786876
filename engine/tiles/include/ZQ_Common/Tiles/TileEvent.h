// Something a tile store tells its host: a tile left out, a budget passed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zqmap {

/// One message of a tile store for the user, as data: the host words it
/// (and may suggest its own remedy, such as a larger cache).
struct TileEvent {
    enum Kind {
        /// A tile that cannot be read or decoded: left out, not read again.
        BrokenTile,
        /// A feature or layer of a tile that decoded: left out, the rest kept.
        FeatureLost,
        /// The tiles the view needs decode to more than the cache's budget on
        /// their own: drawn, and held beyond the budget while in view. Said
        /// once for the store's life.
        OverBudget,
        /// The source as a whole stopped reading: nothing more loads.
        SourceFailed,
    };
    Kind kind = BrokenTile;
    /// BrokenTile, FeatureLost: the tile ("file.mbtiles z/x/y" or its file).
    /// SourceFailed: the source's path.
    std::string origin;
    /// BrokenTile, FeatureLost, SourceFailed: the problem in words (for a
    /// lost feature "layer 'road': feature 3: ...; feature left out"; for a
    /// failed source the whole message, naming the file).
    std::string problem;
    /// OverBudget: the origins of the largest tiles (at most four), largest
    /// first, and how many tiles it takes in all to pass the budget.
    std::vector<std::string> tiles;
    size_t tileCount = 0;
    /// OverBudget: what those tiles decode to, and the budget, in bytes.
    size_t bytes = 0, budget = 0;
};

}  // namespace zqmap
