#include "SampleTiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "ZQ_Common/Scene/MapScene.h"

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
    // Skipped, not failed: a build by hand without the download is a build
    // that works. CI fetches the tiles first, so there nothing is skipped.
    [&path] {
        GTEST_SKIP() << "sample tiles not fetched: run scripts/fetch-sample-data.sh (looked in " << path << ")";
    }();
    return false;
}

std::string SampleTiles::StylePath(const std::string& name) {
    return std::string(ZQ_STYLES_DIR) + "/" + name + ".json";
}

const zqstyle::StyleDocument& SampleTiles::DayStyle() {
    static const zqstyle::StyleDocument* day =
        new zqstyle::StyleDocument(zqstyle::StyleDocument::Load(StylePath("day"), zqmap::MapScene::StyleOptions()));
    return *day;
}

}  // namespace zqmaptest
