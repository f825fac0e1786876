#include "ZQ_Common/Tiles/MvtDecoder.h"

#include <protozero/exception.hpp>
#include <protozero/pbf_reader.hpp>

#include <cstdint>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <vector>

#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

using protozero::pbf_wire_type;
using protozero::tag_and_type;
using ZQ_Common::CZQPointDouble;

namespace {

enum Command { kMoveTo = 1, kLineTo = 2, kClosePath = 7 };

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

const char* WireTypeName(pbf_wire_type t) {
    switch (t) {
        case pbf_wire_type::varint: return "varint";
        case pbf_wire_type::fixed64: return "64-bit";
        case pbf_wire_type::length_delimited: return "length-delimited";
        case pbf_wire_type::fixed32: return "32-bit";
        default: return "unknown";
    }
}

/// A field this decoder knows, met with another wire type than the format's.
void CheckKnownTag(const protozero::pbf_reader& r, std::initializer_list<uint32_t> known, const char* message) {
    for (uint32_t t : known)
        if (r.tag() == t)
            Fail(std::string(message) + " field " + std::to_string(t) + " has the wrong wire type (" +
                 WireTypeName(r.wire_type()) + ")");
}

std::string DescribeProtobufError(const protozero::exception& e) {
    if (dynamic_cast<const protozero::varint_too_long_exception*>(&e)) return "malformed varint";
    if (dynamic_cast<const protozero::end_of_buffer_exception*>(&e)) return "truncated data: a field runs past the end";
    if (dynamic_cast<const protozero::unknown_pbf_wire_type_exception*>(&e)) return "unknown protobuf wire type";
    if (dynamic_cast<const protozero::invalid_tag_exception*>(&e)) return "invalid protobuf field number";
    if (dynamic_cast<const protozero::invalid_length_exception*>(&e)) return "invalid field length";
    return e.what();
}

std::string FormatDouble(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

std::string DecodeValue(protozero::data_view data, TileFeature::ValueKind& kind) {
    protozero::pbf_reader r(data);
    bool have = false;
    std::string out;
    kind = TileFeature::Number;
    while (r.next()) {
        switch (r.tag_and_type()) {
            case tag_and_type(1, pbf_wire_type::length_delimited):
                out = r.get_string();
                kind = TileFeature::Text;
                have = true;
                break;
            case tag_and_type(2, pbf_wire_type::fixed32):
                out = FormatDouble(r.get_float());
                have = true;
                break;
            case tag_and_type(3, pbf_wire_type::fixed64):
                out = FormatDouble(r.get_double());
                have = true;
                break;
            case tag_and_type(4, pbf_wire_type::varint):
                out = std::to_string(r.get_int64());
                have = true;
                break;
            case tag_and_type(5, pbf_wire_type::varint):
                out = std::to_string(r.get_uint64());
                have = true;
                break;
            case tag_and_type(6, pbf_wire_type::varint):
                out = std::to_string(r.get_sint64());
                have = true;
                break;
            case tag_and_type(7, pbf_wire_type::varint):
                out = r.get_bool() ? "true" : "false";
                kind = TileFeature::Boolean;
                have = true;
                break;
            default: CheckKnownTag(r, {1, 2, 3, 4, 5, 6, 7}, "value"); r.skip();
        }
    }
    if (!have) Fail("value without any value field");
    return out;
}

/// Converts tile units of one layer to degrees.
struct Projector {
    TileId id;
    double extent;
    CZQPointDouble operator()(int64_t x, int64_t y) const {
        return CZQPointDouble(WebMercator::TileXToLon(id.x + static_cast<double>(x) / extent, id.z),
                              WebMercator::TileYToLat(id.y + static_cast<double>(y) / extent, id.z));
    }
};

int64_t ZigZag(uint32_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1u); }

/// One path of the command stream in tile units.
struct RawPath {
    std::vector<int64_t> xy;  // x0, y0, x1, y1, …
    bool closed = false;
    size_t Points() const { return xy.size() / 2; }
};

std::vector<RawPath> DecodeCommands(const std::vector<uint32_t>& g, TileFeature::Type type) {
    std::vector<RawPath> paths;
    int64_t cx = 0, cy = 0;
    size_t i = 0;
    while (i < g.size()) {
        const uint32_t ci = g[i++];
        const uint32_t cmd = ci & 7u;
        const uint32_t count = ci >> 3;
        if (cmd == kMoveTo || cmd == kLineTo) {
            if (count == 0) Fail(std::string(cmd == kMoveTo ? "MoveTo" : "LineTo") + " with a count of 0");
            const size_t left = g.size() - i;
            if (left / 2 < count)
                Fail("geometry command overruns the geometry (" + std::to_string(count) + " points, " +
                     std::to_string(left) + " integers left)");
            if (cmd == kMoveTo && type != TileFeature::Point && count != 1)
                Fail("MoveTo with a count of " + std::to_string(count) + " in a line or polygon");
            if (cmd == kLineTo) {
                if (type == TileFeature::Point) Fail("LineTo in a point geometry");
                if (paths.empty() || paths.back().closed) Fail("LineTo before MoveTo");
            }
            for (uint32_t k = 0; k < count; ++k) {
                cx += ZigZag(g[i++]);
                cy += ZigZag(g[i++]);
                if (cmd == kMoveTo) paths.emplace_back();
                paths.back().xy.push_back(cx);
                paths.back().xy.push_back(cy);
            }
        } else if (cmd == kClosePath) {
            if (type != TileFeature::Polygon) Fail("ClosePath outside a polygon");
            if (count != 1) Fail("ClosePath with a count of " + std::to_string(count));
            if (paths.empty() || paths.back().closed) Fail("ClosePath without an open ring");
            paths.back().closed = true;
        } else {
            Fail("unknown geometry command " + std::to_string(cmd));
        }
    }
    for (const RawPath& p : paths) {
        if (type == TileFeature::Line && p.Points() < 2) Fail("line with fewer than 2 points");
        if (type == TileFeature::Polygon) {
            if (!p.closed) Fail("polygon ring without ClosePath");
            if (p.Points() < 3) Fail("polygon ring with fewer than 3 points");
        }
    }
    return paths;
}

/// Twice the signed area by the surveyor's formula, in tile units (y down):
/// positive for the format's outer rings.
double RingArea2(const RawPath& p) {
    const size_t n = p.Points();
    double a = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const size_t j = (k + 1) % n;
        a += static_cast<double>(p.xy[2 * k]) * static_cast<double>(p.xy[2 * j + 1]) -
             static_cast<double>(p.xy[2 * j]) * static_cast<double>(p.xy[2 * k + 1]);
    }
    return a;
}

void BuildGeometry(const std::vector<RawPath>& paths, const Projector& project, TileFeature& f) {
    std::vector<bool> outer;
    double outerSign = 0.0;
    for (const RawPath& p : paths) {
        if (f.type == TileFeature::Polygon) {
            const double a = RingArea2(p);
            if (a == 0.0) continue;
            // Version 1 tiles may wind the other way: the first ring is outer.
            if (outerSign == 0.0) outerSign = a > 0 ? 1.0 : -1.0;
            outer.push_back(a * outerSign > 0);
        }
        TileFeature::Path path;
        path.reserve(p.Points());
        for (size_t k = 0; k < p.Points(); ++k) path.push_back(project(p.xy[2 * k], p.xy[2 * k + 1]));
        f.parts.push_back(std::move(path));
    }
    if (f.type == TileFeature::Polygon) {
        for (size_t k = 0; k < f.parts.size(); ++k) {
            const TileFeature::Path& ring = f.parts[k];
            if (outer[k]) {
                f.fills.emplace_back(ring);
                f.fills.back().push_back(ring.front());
            } else if (!f.fills.empty()) {
                TileFeature::Path& fill = f.fills.back();
                const CZQPointDouble start = fill.front();
                fill.insert(fill.end(), ring.begin(), ring.end());
                fill.push_back(ring.front());
                fill.push_back(start);
            }
        }
    }
    f.ComputeBounds();
}

struct LayerParts {
    std::string name;
    bool hasName = false;
    uint32_t version = 1;
    uint32_t extent = 4096;
    std::vector<std::string> keys;
    std::vector<std::string> values;
    std::vector<TileFeature::ValueKind> kinds;
    std::vector<protozero::data_view> features;
};

void DecodeFeature(protozero::data_view data, const LayerParts& layer, const Projector& project, TileLayer& out) {
    protozero::pbf_reader r(data);
    TileFeature f;
    uint32_t type = 0;
    std::vector<uint32_t> tags;
    std::vector<uint32_t> geometry;
    while (r.next()) {
        switch (r.tag_and_type()) {
            case tag_and_type(1, pbf_wire_type::varint):
                f.id = r.get_uint64();
                f.hasId = true;
                break;
            case tag_and_type(2, pbf_wire_type::length_delimited):
                for (uint32_t v : r.get_packed_uint32()) tags.push_back(v);
                break;
            case tag_and_type(3, pbf_wire_type::varint): type = r.get_uint32(); break;
            case tag_and_type(4, pbf_wire_type::length_delimited):
                for (uint32_t v : r.get_packed_uint32()) geometry.push_back(v);
                break;
            default: CheckKnownTag(r, {1, 2, 3, 4}, "feature"); r.skip();
        }
    }
    if (tags.size() % 2 != 0) Fail("odd number of tag indexes");
    for (size_t k = 0; k < tags.size(); k += 2) {
        if (tags[k] >= layer.keys.size())
            Fail("tag key index " + std::to_string(tags[k]) + " outside the layer's " +
                 std::to_string(layer.keys.size()) + " keys");
        if (tags[k + 1] >= layer.values.size())
            Fail("tag value index " + std::to_string(tags[k + 1]) + " outside the layer's " +
                 std::to_string(layer.values.size()) + " values");
        f.properties.emplace_back(layer.keys[tags[k]], layer.values[tags[k + 1]]);
        f.kinds.push_back(layer.kinds[tags[k + 1]]);
    }
    if (type > 3) Fail("unknown geometry type " + std::to_string(type));
    if (type == 0 || geometry.empty()) return;
    f.type = static_cast<TileFeature::Type>(type);
    BuildGeometry(DecodeCommands(geometry, f.type), project, f);
    if (!f.parts.empty()) out.features.push_back(std::move(f));
}

void DecodeLayer(protozero::data_view data, const TileId& id, size_t index, DecodedTile& tile,
                 std::set<std::string>& names, std::vector<std::string>* warnings) {
    std::string where = "layer " + std::to_string(index);
    try {
        protozero::pbf_reader r(data);
        LayerParts parts;
        while (r.next()) {
            switch (r.tag_and_type()) {
                case tag_and_type(1, pbf_wire_type::length_delimited):
                    parts.name = r.get_string();
                    parts.hasName = true;
                    where = "layer '" + parts.name + "'";
                    break;
                case tag_and_type(2, pbf_wire_type::length_delimited): parts.features.push_back(r.get_view()); break;
                case tag_and_type(3, pbf_wire_type::length_delimited): parts.keys.push_back(r.get_string()); break;
                case tag_and_type(4, pbf_wire_type::length_delimited):
                    parts.kinds.emplace_back();
                    parts.values.push_back(DecodeValue(r.get_view(), parts.kinds.back()));
                    break;
                case tag_and_type(5, pbf_wire_type::varint): parts.extent = r.get_uint32(); break;
                case tag_and_type(15, pbf_wire_type::varint): parts.version = r.get_uint32(); break;
                default: CheckKnownTag(r, {1, 2, 3, 4, 5, 15}, "layer"); r.skip();
            }
        }
        if (!parts.hasName || parts.name.empty()) Fail("layer without a name");
        if (parts.version < 1 || parts.version > 2) Fail("unsupported layer version " + std::to_string(parts.version));
        if (parts.extent == 0) Fail("layer extent 0");
        if (!names.insert(parts.name).second) {
            // The first layer of the name is the one a reader finds; the
            // second cannot be told apart from it, so only it is lost.
            if (warnings) warnings->push_back(where + ": second layer of the same name; layer left out");
            return;
        }

        TileLayer layer;
        layer.name = parts.name;
        layer.version = parts.version;
        layer.extent = parts.extent;
        layer.features.reserve(parts.features.size());
        const Projector project{id, static_cast<double>(parts.extent)};
        // A feature is a message of known length inside its layer: whatever
        // is wrong within it (its fields, tags, type or geometry) cannot
        // reach the features around it, so only that feature is lost.
        for (size_t k = 0; k < parts.features.size(); ++k) {
            std::string problem;
            try {
                DecodeFeature(parts.features[k], parts, project, layer);
            } catch (const std::runtime_error& e) {
                problem = e.what();
            } catch (const protozero::exception& e) {
                problem = DescribeProtobufError(e);
            }
            if (!problem.empty() && warnings)
                warnings->push_back(where + ": feature " + std::to_string(k) + ": " + problem + "; feature left out");
        }
        tile.layers.push_back(std::move(layer));
    } catch (const std::runtime_error& e) {
        Fail(where + ": " + e.what());
    } catch (const protozero::exception& e) {
        Fail(where + ": " + DescribeProtobufError(e));
    }
}

}  // namespace

bool MvtDecoder::Decode(const std::string& bytes, const TileId& id, DecodedTile& tile, std::string& error,
                        std::vector<std::string>* warnings) {
    tile.id = id;
    tile.bounds = WebMercator::TileBounds(id);
    tile.layers.clear();
    std::set<std::string> names;
    size_t index = 0;
    std::string where;
    // Kept apart until the tile is known to decode: a refused tile reports
    // its one fatal defect, not the features lost before it.
    std::vector<std::string> lost;
    try {
        protozero::pbf_reader r(bytes);
        while (r.next()) {
            if (r.tag_and_type() == tag_and_type(3, pbf_wire_type::length_delimited)) {
                where = "layer " + std::to_string(index);
                const protozero::data_view data = r.get_view();
                DecodeLayer(data, id, index++, tile, names, &lost);
                where.clear();
            } else {
                CheckKnownTag(r, {3}, "tile");
                r.skip();
            }
        }
    } catch (const protozero::exception& e) {
        // Outside any layer the bytes are not even the frame of a tile.
        error = (where.empty() ? "not a vector tile: " : where + ": ") + DescribeProtobufError(e);
        tile.layers.clear();
        return false;
    } catch (const std::runtime_error& e) {
        error = e.what();
        tile.layers.clear();
        return false;
    } catch (...) {
        // std::bad_alloc: no half-decoded tile is left for the caller.
        tile.layers.clear();
        throw;
    }
    if (tile.layers.empty() && !bytes.empty()) {
        error = "no vector tile layers found: not a vector tile";
        return false;
    }
    if (warnings && !lost.empty()) {
        // Built apart and swapped in: a failure while copying leaves the
        // caller's list as it was.
        try {
            std::vector<std::string> all;
            all.reserve(warnings->size() + lost.size());
            all = *warnings;
            all.insert(all.end(), lost.begin(), lost.end());
            warnings->swap(all);
        } catch (...) {
            tile.layers.clear();
            throw;
        }
    }
    return true;
}

}  // namespace zqmap
