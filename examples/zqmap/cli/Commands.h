// zqmap's commands: render, pan, drive, info and demo.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zqmap {

/// The program behind main(): runs `zqmap <command> [options]` and returns
/// the exit status (0 done, 1 data error, 2 usage error). Results go to
/// `out`; warnings, errors and progress bars to `err`. Every error is one
/// line naming the file or option and the problem. Callable from tests.
class Commands {
public:
    static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    /// The tiles used without --tiles: $ZQMAP_TILES, else the sample in
    /// zqmap's data folder (InstallPaths).
    static std::string DefaultTiles();
    /// Where the sample's demo and default views look: the Chao Phraya at
    /// the Grand Palace, used whenever it lies inside the data.
    static const double kSampleLon;
    static const double kSampleLat;
};

}  // namespace zqmap
