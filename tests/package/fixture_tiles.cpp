// zq_fixture_tiles FOLDER: writes a small made-up town as a folder of vector
// tiles ({z}-{x}-{y}.mvt, 2 × 2 tiles of zoom 14), for the package tests
// that run hosts on an archive without the fetched sample: water, a park,
// buildings, named roads that cross the tiles' edges, and a place.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "MvtTestTile.h"

using zqmaptest::MvtTestTile;

namespace {

// Round 100.4935°E, 13.749°N, where the README's host looks.
const int kZoom = 14, kX = 12764, kY = 7559;

// A layer whose features carry their own values, key by key.
MvtTestTile::Layer MakeLayer(const std::string& name, const std::vector<std::string>& keys) {
    MvtTestTile::Layer l;
    l.name = name;
    l.keys = keys;
    return l;
}

void Add(MvtTestTile::Layer& l, uint32_t type, const std::vector<std::string>& values, std::vector<uint32_t> geometry) {
    MvtTestTile::Feature f;
    f.type = type;
    for (size_t k = 0; k < values.size(); ++k) {
        f.tags.push_back(static_cast<uint32_t>(k));
        f.tags.push_back(static_cast<uint32_t>(l.values.size()));
        l.values.push_back(values[k]);
    }
    f.geometry = std::move(geometry);
    l.features.push_back(f);
}

// Clips the segment to the rectangle (Liang–Barsky); false when it misses.
bool Clip(double& x0, double& y0, double& x1, double& y1, double lo, double hi) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0 - lo, hi - x0, y0 - lo, hi - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0 && t > t0) t0 = t;
        if (p[i] > 0 && t < t1) t1 = t;
    }
    if (t0 > t1) return false;
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx, y1 = y0 + t1 * dy, x0 = ax, y0 = ay;
    return true;
}

// Tile (dx, dy) of the 2 × 2: one town drawn in coordinates of the whole
// 8192 × 8192 square. Each tile holds what lies on it, as real tiles do:
// a road clipped to the tile and a buffer of 64 units round it, each
// polygon and the place in the one tile it lies in.
std::string Tile(int dx, int dy) {
    const int ox = dx * 4096, oy = dy * 4096;
    auto inTile = [&](const std::vector<int32_t>& xy) {
        for (size_t i = 0; i < xy.size(); i += 2)
            if (xy[i] < ox || xy[i] > ox + 4096 || xy[i + 1] < oy || xy[i + 1] > oy + 4096) return false;
        return true;
    };
    auto ring = [&](std::vector<int32_t> xy) {
        for (size_t i = 0; i < xy.size(); ++i) xy[i] -= (i % 2 == 0) ? ox : oy;
        return MvtTestTile::RingGeometry(xy);
    };
    MvtTestTile::Layer water = MakeLayer("water", {});
    MvtTestTile::Layer landuse = MakeLayer("landuse", {"class"});
    MvtTestTile::Layer building = MakeLayer("building", {});
    const std::vector<int32_t> lake = {5200, 5000, 8100, 4700, 8100, 8100, 4800, 8100};
    const std::vector<int32_t> park = {900, 900, 2900, 900, 2900, 2600, 900, 2600};
    if (inTile(lake)) Add(water, 3, {}, ring(lake));
    if (inTile(park)) Add(landuse, 3, {"park"}, ring(park));
    for (int i = 0; i < 6; ++i) {
        const std::vector<int32_t> house = {4500 + i * 420, 600, 4800 + i * 420, 600,
                                            4800 + i * 420, 900, 4500 + i * 420, 900};
        if (inTile(house)) Add(building, 3, {}, ring(house));
    }
    MvtTestTile::Layer road = MakeLayer("road", {"class"});
    MvtTestTile::Layer label = MakeLayer("road_label", {"class", "name"});
    const struct {
        const char* cls;
        const char* name;
        double x0, y0, x1, y1;
    } roads[] = {
        {"primary", "Fixture Road", -200, 4100, 8400, 3900},  {"secondary", "Test Avenue", 4000, -200, 4200, 8400},
        {"street", "Lane One", -200, 1500, 8400, 2300},       {"street", "Lane Two", 1800, -200, 2600, 8400},
        {"tertiary", "Canal Street", -200, 7000, 5000, 4300},
    };
    for (const auto& r : roads) {
        double x0 = r.x0 - ox, y0 = r.y0 - oy, x1 = r.x1 - ox, y1 = r.y1 - oy;
        if (!Clip(x0, y0, x1, y1, -64, 4096 + 64)) continue;
        const std::vector<uint32_t> geometry = MvtTestTile::LineGeometry(
            {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1), static_cast<int32_t>(y1)});
        Add(road, 2, {r.cls}, geometry);
        Add(label, 2, {r.cls, r.name}, geometry);
    }
    MvtTestTile::Layer place = MakeLayer("place_label", {"type", "name"});
    if (inTile({3000, 5200}))
        Add(place, 1, {"town", "Fixtureville"},
            {MvtTestTile::Command(1, 1), MvtTestTile::ZigZag(3000 - ox), MvtTestTile::ZigZag(5200 - oy)});
    return MvtTestTile::Encode({water, landuse, building, road, label, place});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: zq_fixture_tiles FOLDER\n";
        return 2;
    }
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const std::string path = std::string(argv[1]) + "/" + std::to_string(kZoom) + "-" +
                                     std::to_string(kX + dx) + "-" + std::to_string(kY + dy) + ".mvt";
            std::ofstream out(path, std::ios::binary);
            out << Tile(dx, dy);
            if (!out) {
                std::cerr << "zq_fixture_tiles: " << path << ": cannot write\n";
                return 1;
            }
        }
    return 0;
}
