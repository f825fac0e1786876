#include "MvtTestTile.h"

#include <zlib.h>
#include <protozero/pbf_writer.hpp>

namespace zqmaptest {

std::string MvtTestTile::Encode(const std::vector<Layer>& layers) {
    std::string out;
    protozero::pbf_writer tile(out);
    for (const Layer& l : layers) {
        // A nested message is written with its length in front, so each layer, feature and value
        // is completed in its own buffer before its parent takes it.
        std::string layerBytes;
        protozero::pbf_writer layer(layerBytes);
        layer.add_uint32(15, l.version);
        if (l.hasName) layer.add_string(1, l.name);
        for (const Feature& f : l.features) {
            std::string featureBytes;
            protozero::pbf_writer feature(featureBytes);
            if (f.hasId) feature.add_uint64(1, f.id);
            if (!f.tags.empty()) feature.add_packed_uint32(2, f.tags.begin(), f.tags.end());
            feature.add_enum(3, static_cast<int32_t>(f.type));
            if (!f.geometry.empty()) feature.add_packed_uint32(4, f.geometry.begin(), f.geometry.end());
            layer.add_message(2, featureBytes);
        }
        for (const std::string& k : l.keys) layer.add_string(3, k);
        for (const std::string& v : l.values) {
            std::string valueBytes;
            protozero::pbf_writer value(valueBytes);
            value.add_string(1, v);
            layer.add_message(4, valueBytes);
        }
        layer.add_uint32(5, l.extent);
        tile.add_message(3, layerBytes);
    }
    return out;
}

std::vector<uint32_t> MvtTestTile::LineGeometry(const std::vector<int32_t>& xy) {
    std::vector<uint32_t> g;
    int32_t cx = 0, cy = 0;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (i == 0) g.push_back(Command(1, 1));
        // One command covers all points after the first: 8 numbers are 4 points, giving a count of
        // 3.
        if (i == 2) g.push_back(Command(2, static_cast<uint32_t>(xy.size() / 2 - 1)));
        // Points are stored as steps from the previous one, starting at (0, 0): x values 10, 25,
        // 20 become 10, 15, -5 before zigzag coding.
        g.push_back(ZigZag(xy[i] - cx));
        g.push_back(ZigZag(xy[i + 1] - cy));
        cx = xy[i];
        cy = xy[i + 1];
    }
    return g;
}

std::vector<uint32_t> MvtTestTile::RingGeometry(const std::vector<int32_t>& xy) {
    std::vector<uint32_t> g = LineGeometry(xy);
    // Closing the ring draws the last edge, so callers list each corner once, without repeating
    // the first.
    g.push_back(Command(7, 1));
    return g;
}

std::string MvtTestTile::Gzip(const std::string& bytes) {
    z_stream s{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own.
    deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized from deflateBound so that the single Z_FINISH call below can write the whole stream;
    // the string is then cut to the bytes produced.
    std::string out(deflateBound(&s, static_cast<uLong>(bytes.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    s.avail_in = static_cast<uInt>(bytes.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::string MvtTestTile::OneRoad() {
    Layer l;
    l.name = "road";
    l.keys = {"class"};
    l.values = {"primary"};
    Feature f;
    // A pair of indexes, key 0 and value 0, which reads as class = primary.
    f.tags = {0, 0};
    f.geometry = LineGeometry({0, 2048, 4096, 2048});
    l.features.push_back(f);
    return Encode({l});
}

}  // namespace zqmaptest
