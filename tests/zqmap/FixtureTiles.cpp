#include "FixtureTiles.h"

#include <algorithm>
#include <vector>

#include "MvtTestTile.h"

namespace zqmaptest {

namespace {

// The shapes in the coordinates of the zoom-14 block: 8192 units across
// its two tiles, y down.
struct Shape {
    const char* layer;
    const char* key;  // one tag: key = value ("" for none)
    const char* value;
    bool line;  // a straight segment x0,y0 → x1,y1; else a box
    int x0, y0, x1, y1;
};

const Shape kShapes[] = {
    {"water", "", "", false, 500, 500, 3500, 3500},
    {"landuse", "class", "park", false, 4600, 600, 7600, 3400},
    {"building", "", "", false, 600, 4700, 1600, 5700},
    {"building", "", "", false, 2000, 4700, 3000, 5700},
    {"road", "class", "primary", true, 0, 6500, 8192, 6500},
    {"road", "class", "secondary", true, 6000, 0, 6000, 8192},
    {"place_label", "name", "Fixton", true, 5000, 5000, 5000, 5000},
};

/// The tile of the block at zoom `z` (13 or 14) whose top-left corner is
/// block point (ox, oy): each shape cut to the tile, in its units.
std::string Tile(int z, int ox, int oy) {
    const int per = z == 14 ? 1 : 2;  // block units per tile unit
    const int size = 4096 * per;
    std::vector<MvtTestTile::Layer> layers;
    for (const Shape& s : kShapes) {
        const int x0 = std::max(s.x0, ox), x1 = std::min(s.x1, ox + size);
        const int y0 = std::max(s.y0, oy), y1 = std::min(s.y1, oy + size);
        const bool point = s.x0 == s.x1 && s.y0 == s.y1;
        if (x0 > x1 || y0 > y1 || (point && (x0 == ox + size || y0 == oy + size))) continue;
        auto at = [&](int v, int o) { return static_cast<int32_t>((v - o) / per); };
        MvtTestTile::Feature f;
        if (point) {
            f.type = 1;
            f.geometry = {MvtTestTile::Command(1, 1), MvtTestTile::ZigZag(at(x0, ox)), MvtTestTile::ZigZag(at(y0, oy))};
        } else if (s.line) {
            f.type = 2;
            f.geometry = MvtTestTile::LineGeometry({at(x0, ox), at(y0, oy), at(x1, ox), at(y1, oy)});
        } else {
            f.type = 3;
            f.geometry = MvtTestTile::RingGeometry(
                {at(x0, ox), at(y0, oy), at(x1, ox), at(y0, oy), at(x1, ox), at(y1, oy), at(x0, ox), at(y1, oy)});
        }
        auto layer =
            std::find_if(layers.begin(), layers.end(), [&](const MvtTestTile::Layer& l) { return l.name == s.layer; });
        if (layer == layers.end()) {
            layers.emplace_back();
            layer = layers.end() - 1;
            layer->name = s.layer;
        }
        if (*s.key) {
            layer->keys.push_back(s.key);
            layer->values.push_back(s.value);
            const uint32_t k = static_cast<uint32_t>(layer->keys.size() - 1);
            f.tags = {k, k};
        }
        layer->features.push_back(f);
    }
    return MvtTestTile::Encode(layers);
}

}  // namespace

std::map<std::string, std::string> FixtureTiles::Files() {
    std::map<std::string, std::string> files;
    files["13-" + std::to_string(kX / 2) + "-" + std::to_string(kY / 2) + ".mvt"] = Tile(13, 0, 0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            files["14-" + std::to_string(kX + i) + "-" + std::to_string(kY + j) + ".mvt"] =
                Tile(14, 4096 * i, 4096 * j);
    return files;
}

std::string FixtureTiles::Folder() { return std::string(ZQMAP_TEST_SOURCE_DIR) + "/data/fixture"; }

std::string FixtureTiles::Style() { return std::string(ZQMAP_TEST_SOURCE_DIR) + "/data/fixture-style.json"; }

}  // namespace zqmaptest
