// Where the tests find the sample tiles.
#pragma once

#include <string>

#include "ZQ_Common/Style/StyleDocument.h"

namespace zqmaptest {

/// The Bangkok sample: $ZQMAP_TILES when set, else the cache folder the
/// fetch script fills. Tests that need it call Require().
class SampleTiles {
public:
    static std::string Path();
    /// The path; true when the tiles are there, else the test is marked
    /// skipped with the reason and how to fetch them (the caller returns).
    static bool Require(std::string& path);
    /// styles/day.json of the source tree, loaded once.
    static const zqstyle::StyleDocument& DayStyle();
    /// A style of the source tree's styles/ folder by name ("night").
    static std::string StylePath(const std::string& name);
};

}  // namespace zqmaptest
