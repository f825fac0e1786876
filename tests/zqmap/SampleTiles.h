// Where the tests find the sample tiles.
#pragma once

#include <string>

namespace zqmaptest {

/// The Bangkok sample: $ZQMAP_TILES when set, else the cache folder the
/// fetch script fills. Tests that need it call Require().
class SampleTiles {
public:
    static std::string Path();
    /// The path; true when the tiles are there, else the test is marked
    /// skipped with the reason and how to fetch them (the caller returns).
    static bool Require(std::string& path);
};

}  // namespace zqmaptest
