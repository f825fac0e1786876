#include "SampleTiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

namespace zqmaptest {

std::string SampleTiles::Path() {
    const char* env = std::getenv("ZQMAP_TILES");
    if (env && *env) return env;
    return ZQMAP_SAMPLE_TILES;
}

bool SampleTiles::Require(std::string& path) {
    path = Path();
    struct stat st {};
    if (::stat((path + "/12-3191-1889.mvt").c_str(), &st) == 0) return true;
    ADD_FAILURE() << "the sample tiles are missing at " << path
                  << ": run scripts/fetch-sample-data.sh (or set ZQMAP_TILES) before the tests";
    return false;
}

}  // namespace zqmaptest
