// zqmap_fixture_tiles DIR: writes the fixture tiles (FixtureTiles) into DIR,
// tests/zqmap/data/fixture when they are to change.
#include <cstdio>
#include <fstream>

#include "FixtureTiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zqmap_fixture_tiles DIR\n");
        return 2;
    }
    for (const auto& file : zqmaptest::FixtureTiles::Files()) {
        const std::string path = std::string(argv[1]) + "/" + file.first;
        std::ofstream out(path, std::ios::binary);
        out << file.second;
        if (!out) {
            std::fprintf(stderr, "zqmap_fixture_tiles: %s: cannot be written\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
