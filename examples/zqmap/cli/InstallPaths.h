// Where zqmap finds its styles and sample data.
#pragma once

#include <string>
#include <vector>

namespace zqmap {

/// zqmap's data folder holds `styles/` (day, night and OSM QA, and the
/// third-party styles the set-up fetched, under `styles/third-party/`) and
/// `sample/bangkok/`. It is found, in this order:
/// 1. `$ZQMAP_DATA`;
/// 2. `<folder of the program>/../share/zqmap`, where `cmake --install`
///    puts it beside `bin/zqmap`, so an installed prefix can be copied
///    anywhere;
/// 3. `<folder of the program>/share/zqmap`, which the build lays out
///    beside the program in the build tree.
/// No path is compiled in.
class InstallPaths {
public:
    /// The data folder, or "" when none of the three exists.
    static std::string DataDirectory();
    /// The default style: `<data>/styles/day.json`.
    static std::string DefaultStyle();
    /// The tiles used without --tiles: `$ZQMAP_TILES`, else `<data>/sample/bangkok`.
    static std::string DefaultTiles();
    /// A --style value: a path as given, or the name of a style in the data
    /// folder ("night", "bright-v9": styles/NAME.json, else
    /// styles/third-party/NAME/style.json).
    static std::string Style(const std::string& nameOrPath);
    /// True when a --style value is a style's name rather than a path.
    static bool IsStyleName(const std::string& nameOrPath);
    /// The names of the styles in the data folder, own ones first, sorted.
    static std::vector<std::string> StyleNames();
    /// False in a build tree whose link to the fetched third-party styles
    /// leads nowhere: scripts/fetch-sample-data.sh has not run. True
    /// elsewhere (an installed prefix has what it was installed with).
    static bool ThirdPartyFetched();
};

}  // namespace zqmap
