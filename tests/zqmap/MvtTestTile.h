// Builds vector tiles byte by byte for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zqmaptest {

/// A vector tile described field by field and encoded with protozero's
/// writer, so tests can make valid tiles and tiles with one chosen defect
/// without any binary fixture.
class MvtTestTile {
public:
    /// A feature as stored: type, tag indexes and raw geometry integers.
    struct Feature {
        uint32_t type = 2;
        std::vector<uint32_t> tags;
        std::vector<uint32_t> geometry;
        bool hasId = false;
        uint64_t id = 0;
    };
    /// A layer as stored; values are written as string values.
    struct Layer {
        std::string name;
        bool hasName = true;
        uint32_t version = 2;
        uint32_t extent = 4096;
        std::vector<std::string> keys;
        std::vector<std::string> values;  // written as string values
        std::vector<Feature> features;
    };

    static std::string Encode(const std::vector<Layer>& layers);
    /// A tile whose one layer "road" holds one primary road across its middle.
    static std::string OneRoad();
    static uint32_t Command(uint32_t id, uint32_t count) { return (id & 7u) | (count << 3); }
    static uint32_t ZigZag(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
    /// Geometry of a line through tile points (x0, y0, x1, y1, …).
    static std::vector<uint32_t> LineGeometry(const std::vector<int32_t>& xy);
    /// Geometry of one closed ring through tile points.
    static std::vector<uint32_t> RingGeometry(const std::vector<int32_t>& xy);
    /// gzip of the bytes, as MBTiles and .mvt.gz files hold tiles.
    static std::string Gzip(const std::string& bytes);
};

}  // namespace zqmaptest
