#include "ZQ_Common/Tiles/GeoJsonTileSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ZQTrunc.h"
#include "ZQ_Common/Tiles/WebMercator.h"
#include "ZQ_Common/Tiles/ZqmapError.h"

namespace zqmap {

// Properties keep the order the file gives them.
using json = nlohmann::ordered_json;
using ZQ_Common::CZQPointDouble;
typedef TileFeature::Path GeoPath;

namespace {

/// Tile units (0 to 1 across the tile) of a point at a zoom.
struct TilePoint {
    double x, y;
};
typedef std::vector<TilePoint> TilePath;

std::string FormatNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

/// Reads GeoJSON objects into features; what it cannot read is a warning.
class Reader {
public:
    Reader(std::vector<TileFeature>& out, std::vector<std::string>& warnings) : m_out(out), m_warnings(warnings) {}

    void Object(const json& j) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            throw std::runtime_error("the data is no GeoJSON object (it has no \"type\")");
        const std::string type = j["type"].get<std::string>();
        if (type == "FeatureCollection") {
            if (!j.contains("features") || !j["features"].is_array())
                throw std::runtime_error("a FeatureCollection without a \"features\" array");
            for (const json& f : j["features"]) Feature(f);
        } else if (type == "Feature") {
            Feature(j);
        } else {
            TileFeature f;
            Geometry(j, f);
        }
    }

private:
    void Feature(const json& j) {
        const size_t index = m_index++;
        if (!j.is_object() || !j.contains("geometry")) {
            Warn(index, "is no Feature with a geometry");
            return;
        }
        TileFeature f;
        if (j.contains("id")) {
            const json& id = j["id"];
            if (id.is_number_unsigned()) {
                f.hasId = true;
                f.id = id.get<uint64_t>();
            } else if (id.is_number_integer() && id.get<int64_t>() >= 0) {
                f.hasId = true;
                f.id = static_cast<uint64_t>(id.get<int64_t>());
            }
        }
        if (j.contains("properties") && j["properties"].is_object()) {
            for (auto it = j["properties"].begin(); it != j["properties"].end(); ++it) {
                const json& v = it.value();
                if (v.is_null()) continue;
                TileFeature::ValueKind kind = TileFeature::Text;
                std::string text;
                if (v.is_string())
                    text = v.get<std::string>();
                else if (v.is_boolean()) {
                    kind = TileFeature::Boolean;
                    text = v.get<bool>() ? "true" : "false";
                } else if (v.is_number()) {
                    kind = TileFeature::Number;
                    text = FormatNumber(v.get<double>());
                } else {
                    text = v.dump();
                }
                f.properties.emplace_back(it.key(), text);
                f.kinds.push_back(kind);
            }
        }
        if (j["geometry"].is_null()) return;  // a feature without geometry draws nothing, as the format allows
        m_feature = index;
        Geometry(j["geometry"], f);
    }

    void Geometry(const json& g, const TileFeature& proto) {
        if (!g.is_object() || !g.contains("type") || !g["type"].is_string()) {
            Warn(m_feature, "has a geometry without a type");
            return;
        }
        const std::string type = g["type"].get<std::string>();
        if (type == "GeometryCollection") {
            if (!g.contains("geometries") || !g["geometries"].is_array()) {
                Warn(m_feature, "has a GeometryCollection without \"geometries\"");
                return;
            }
            for (const json& part : g["geometries"]) Geometry(part, proto);
            return;
        }
        if (!g.contains("coordinates") || !g["coordinates"].is_array()) {
            Warn(m_feature, "has a " + type + " without coordinates");
            return;
        }
        const json& c = g["coordinates"];
        TileFeature f = proto;
        bool ok = true;
        if (type == "Point" || type == "MultiPoint") {
            f.type = TileFeature::Point;
            if (type == "Point")
                ok = AddPoint(c, f);
            else
                for (const json& p : c) ok = ok && AddPoint(p, f);
        } else if (type == "LineString" || type == "MultiLineString") {
            f.type = TileFeature::Line;
            if (type == "LineString")
                ok = AddLine(c, f);
            else
                for (const json& l : c) ok = ok && AddLine(l, f);
        } else if (type == "Polygon" || type == "MultiPolygon") {
            f.type = TileFeature::Polygon;
            if (type == "Polygon")
                ok = AddPolygon(c, f);
            else
                for (const json& p : c) ok = ok && AddPolygon(p, f);
        } else {
            Warn(m_feature, "has a geometry of unknown type '" + type + "'");
            return;
        }
        if (!ok) {
            Warn(m_feature, "has a coordinate that is no pair of numbers");
            return;
        }
        if (f.parts.empty()) return;
        f.ComputeBounds();
        m_out.push_back(std::move(f));
    }

    static bool Position(const json& p, CZQPointDouble& out) {
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) return false;
        out.x = p[0].get<double>();
        out.y = std::max(-WebMercator::MaxLatitude(), std::min(WebMercator::MaxLatitude(), p[1].get<double>()));
        return std::isfinite(out.x) && std::isfinite(out.y);
    }
    static bool AddPoint(const json& p, TileFeature& f) {
        CZQPointDouble q;
        if (!Position(p, q)) return false;
        f.parts.push_back(GeoPath{q});
        return true;
    }
    static bool Positions(const json& a, GeoPath& path) {
        if (!a.is_array()) return false;
        for (const json& p : a) {
            CZQPointDouble q;
            if (!Position(p, q)) return false;
            if (path.empty() || path.back().x != q.x || path.back().y != q.y) path.push_back(q);
        }
        return true;
    }
    static bool AddLine(const json& a, TileFeature& f) {
        GeoPath path;
        if (!Positions(a, path)) return false;
        if (path.size() >= 2) f.parts.push_back(std::move(path));
        return true;
    }
    /// Rings are kept with the outer ring first; an empty outer ring drops the polygon.
    static bool AddPolygon(const json& a, TileFeature& f) {
        if (!a.is_array()) return false;
        bool first = true;
        for (const json& r : a) {
            GeoPath ring;
            if (!Positions(r, ring)) return false;
            if (ring.size() > 1 && ring.front().x == ring.back().x && ring.front().y == ring.back().y) ring.pop_back();
            if (ring.size() < 3) {
                if (first) return true;
                continue;
            }
            // A marker between polygons: an outer ring is one that follows an
            // empty path (see Cut).
            if (first) f.parts.push_back(GeoPath());
            f.parts.push_back(std::move(ring));
            first = false;
        }
        return true;
    }

    void Warn(size_t index, const std::string& what) {
        m_warnings.push_back("feature " + std::to_string(index) + " " + what + "; left out");
    }

    std::vector<TileFeature>& m_out;
    std::vector<std::string>& m_warnings;
    size_t m_index = 0;
    size_t m_feature = 0;
};

// --- Cutting ---------------------------------------------------------------

double SegmentDistance2(const TilePoint& p, const TilePoint& a, const TilePoint& b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double x = a.x, y = a.y;
    if (dx != 0 || dy != 0) {
        const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
        if (t > 1) {
            x = b.x;
            y = b.y;
        } else if (t > 0) {
            x += dx * t;
            y += dy * t;
        }
    }
    dx = p.x - x;
    dy = p.y - y;
    return dx * dx + dy * dy;
}

/// Douglas–Peucker: keeps the points farther than the tolerance from the
/// chord of their stretch. The stretches wait on a stack of their own: a
/// line of a million points must not recurse a million deep.
void Simplify(const TilePath& in, double tol2, std::vector<bool>& keep) {
    std::vector<std::pair<size_t, size_t>> stretches{{0, in.size() - 1}};
    while (!stretches.empty()) {
        const size_t first = stretches.back().first, last = stretches.back().second;
        stretches.pop_back();
        double best = tol2;
        size_t index = 0;
        for (size_t i = first + 1; i < last; ++i) {
            const double d = SegmentDistance2(in[i], in[first], in[last]);
            if (d > best) {
                best = d;
                index = i;
            }
        }
        if (index == 0) continue;
        keep[index] = true;
        stretches.emplace_back(first, index);
        stretches.emplace_back(index, last);
    }
}

TilePath Simplified(const TilePath& in, double tol2, size_t minPoints) {
    if (in.size() <= minPoints || tol2 <= 0) return in;
    std::vector<bool> keep(in.size(), false);
    keep.front() = keep.back() = true;
    Simplify(in, tol2, keep);
    TilePath out;
    for (size_t i = 0; i < in.size(); ++i)
        if (keep[i]) out.push_back(in[i]);
    return out.size() >= minPoints ? out : in;
}

/// The part of a polyline inside [lo, hi]², as one or more polylines.
void ClipLine(const TilePath& line, double lo, double hi, std::vector<TilePath>& out) {
    TilePath current;
    for (size_t i = 1; i < line.size(); ++i) {
        TilePoint a = line[i - 1], b = line[i];
        // Liang–Barsky on the segment.
        double t0 = 0, t1 = 1;
        const double dx = b.x - a.x, dy = b.y - a.y;
        bool inside = true;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x - lo, hi - a.x, a.y - lo, hi - a.y};
        for (int k = 0; k < 4 && inside; ++k) {
            if (p[k] == 0) {
                if (q[k] < 0) inside = false;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1) inside = false;
        }
        if (!inside) {
            if (current.size() >= 2) out.push_back(current);
            current.clear();
            continue;
        }
        const TilePoint s{a.x + t0 * dx, a.y + t0 * dy}, e{a.x + t1 * dx, a.y + t1 * dy};
        if (current.empty() || t0 > 0) {
            if (current.size() >= 2) out.push_back(current);
            current.assign(1, s);
        }
        current.push_back(e);
        if (t1 < 1) {
            out.push_back(current);
            current.clear();
        }
    }
    if (current.size() >= 2) out.push_back(current);
}

/// The part of a ring inside [lo, hi]² (Sutherland–Hodgman, one edge at a time).
TilePath ClipRing(const TilePath& ring, double lo, double hi) {
    TilePath in = ring;
    for (int edge = 0; edge < 4 && !in.empty(); ++edge) {
        auto inside = [&](const TilePoint& p) {
            switch (edge) {
                case 0: return p.x >= lo;
                case 1: return p.x <= hi;
                case 2: return p.y >= lo;
                default: return p.y <= hi;
            }
        };
        auto cross = [&](const TilePoint& a, const TilePoint& b) {
            const double k = edge < 2 ? (edge == 0 ? lo : hi) : (edge == 2 ? lo : hi);
            if (edge < 2) {
                const double t = (k - a.x) / (b.x - a.x);
                return TilePoint{k, a.y + t * (b.y - a.y)};
            }
            const double t = (k - a.y) / (b.y - a.y);
            return TilePoint{a.x + t * (b.x - a.x), k};
        };
        TilePath out;
        for (size_t i = 0; i < in.size(); ++i) {
            const TilePoint& cur = in[i];
            const TilePoint& prev = in[(i + in.size() - 1) % in.size()];
            const bool ci = inside(cur), pi = inside(prev);
            if (ci) {
                if (!pi) out.push_back(cross(prev, cur));
                out.push_back(cur);
            } else if (pi) {
                out.push_back(cross(prev, cur));
            }
        }
        in.swap(out);
    }
    return in.size() >= 3 ? in : TilePath();
}

}  // namespace

GeoJsonTileSource::GeoJsonTileSource(const std::string& origin, const Settings& settings)
    : TileSource(origin), m_settings(settings), m_data(std::make_shared<Data>()) {
    m_settings.maxZoom = std::max(0, std::min(24, m_settings.maxZoom));
}

std::unique_ptr<GeoJsonTileSource> GeoJsonTileSource::FromFile(const std::string& path, const Settings& settings) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ZqmapError::AboutFile(path, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    std::unique_ptr<GeoJsonTileSource> source(new GeoJsonTileSource(path, settings));
    source->SetData(text.str());
    return source;
}

namespace {

/// How deep arrays and objects nest, strings skipped: checked before
/// parsing, since taking apart a document nested without end recurses.
size_t Nesting(const std::string& text) {
    size_t depth = 0, most = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            most = std::max(most, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return most;
}

/// Deeper than any GeoJSON: a multi-polygon's coordinates nest five levels
/// inside a feature of a collection.
const size_t kMostNesting = 64;

}  // namespace

void GeoJsonTileSource::SetData(const std::string& geojson) {
    if (Nesting(geojson) > kMostNesting)
        throw ZqmapError::AboutFile(
            m_path, "arrays and objects nest deeper than " + std::to_string(kMostNesting) + " levels: no GeoJSON");
    json j;
    try {
        j = json::parse(geojson);
    } catch (const nlohmann::json::parse_error& e) {
        // Line and column from the byte offset the parser stopped at.
        size_t line = 1, column = 1;
        for (size_t i = 0; i + 1 < e.byte && i < geojson.size(); ++i) {
            if (geojson[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string why = e.what();
        const size_t colon = why.find(": ");
        if (colon != std::string::npos) why = why.substr(colon + 2);
        throw ZqmapError::AboutFile(m_path, "not valid JSON at line " + std::to_string(line) + ", column " +
                                                std::to_string(column) + ": " + why);
    }
    auto data = std::make_shared<Data>();
    try {
        Reader(data->features, data->warnings).Object(j);
    } catch (const std::runtime_error& e) {
        throw ZqmapError::AboutFile(m_path, e.what());
    }
    Replace(data);
}

void GeoJsonTileSource::SetFeatures(std::vector<TileFeature> features) {
    auto data = std::make_shared<Data>();
    for (TileFeature& f : features) {
        if (f.parts.empty()) continue;
        if (f.type == TileFeature::Polygon) {
            // Host polygons: one polygon, the outer ring first.
            f.parts.insert(f.parts.begin(), GeoPath());
        }
        f.ComputeBounds();
        data->features.push_back(std::move(f));
    }
    Replace(data);
}

void GeoJsonTileSource::Replace(std::shared_ptr<Data> data) {
    bool first = true;
    for (const TileFeature& f : data->features) {
        if (first) data->bounds = f.bounds;
        first = false;
        data->bounds.minX = std::min(data->bounds.minX, f.bounds.minX);
        data->bounds.minY = std::min(data->bounds.minY, f.bounds.minY);
        data->bounds.maxX = std::max(data->bounds.maxX, f.bounds.maxX);
        data->bounds.maxY = std::max(data->bounds.maxY, f.bounds.maxY);
    }
    data->empty = first;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data = data;
}

std::shared_ptr<const GeoJsonTileSource::Data> GeoJsonTileSource::Current() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data;
}

std::vector<std::string> GeoJsonTileSource::Warnings() const { return Current()->warnings; }

std::string GeoJsonTileSource::Kind() const { return "GeoJSON"; }

std::vector<int> GeoJsonTileSource::Zooms() {
    std::vector<int> z;
    for (int k = 0; k <= m_settings.maxZoom; ++k) z.push_back(k);
    return z;
}

std::vector<TileId> GeoJsonTileSource::Addresses(int zoom) {
    std::vector<TileId> ids;
    const std::shared_ptr<const Data> data = Current();
    if (data->empty || zoom < 0 || zoom > 24) return ids;
    const long long n = 1LL << zoom;
    auto clampTile = [n](double t) {
        return std::max(0LL, std::min(n - 1, static_cast<long long>(ZQ_Common::ZQTrunc(std::floor(t)))));
    };
    const long long x0 = clampTile(WebMercator::LonToTileX(data->bounds.minX, zoom));
    const long long x1 = clampTile(WebMercator::LonToTileX(data->bounds.maxX, zoom));
    const long long y0 = clampTile(WebMercator::LatToTileY(data->bounds.maxY, zoom));
    const long long y1 = clampTile(WebMercator::LatToTileY(data->bounds.minY, zoom));
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 65536) return ids;
    for (long long x = x0; x <= x1; ++x)
        for (long long y = y0; y <= y1; ++y) ids.push_back(TileId{zoom, static_cast<int>(x), static_cast<int>(y)});
    return ids;
}

TileSource::ReadStatus GeoJsonTileSource::ReadTile(const TileId& id, RawTile& tile, std::string& error) {
    tile.id = id;
    tile.origin = m_path;
    error = "GeoJSON data has no encoded tiles";
    return Broken;
}

TileSource::ReadStatus GeoJsonTileSource::ReadDecoded(const TileId& id, DecodedTile& tile, std::string&) {
    tile.origin = m_path + " " + std::to_string(id.z) + "/" + std::to_string(id.x) + "/" + std::to_string(id.y);
    if (id.z > m_settings.maxZoom) return Absent;
    const std::shared_ptr<const Data> data = Current();
    Cut(data->features, id, m_settings, tile);
    return tile.layers.empty() ? Absent : Found;
}

SourceInfo GeoJsonTileSource::Info() {
    SourceInfo info;
    info.minZoom = 0;
    info.maxZoom = m_settings.maxZoom;
    const std::shared_ptr<const Data> data = Current();
    if (!data->empty) {
        info.hasBounds = true;
        info.bounds = data->bounds;
    }
    return info;
}

void GeoJsonTileSource::Cut(const std::vector<TileFeature>& features, const TileId& id, const Settings& settings,
                            DecodedTile& tile) {
    const double n = std::ldexp(1.0, id.z);
    const long long columns = 1LL << id.z;
    if (id.x < 0 || id.x >= columns) {
        // A world copy east or west of the antimeridian: the tile it repeats,
        // its longitudes shifted by whole turns (as vector tiles are decoded
        // at their unwrapped address).
        TileId wrapped = id;
        wrapped.x = static_cast<int>(((id.x % columns) + columns) % columns);
        Cut(features, wrapped, settings, tile);
        const double shift = static_cast<double>(id.x - wrapped.x) / n * 360.0;
        for (TileLayer& l : tile.layers)
            for (TileFeature& f : l.features) {
                for (GeoPath& p : f.parts)
                    for (CZQPointDouble& q : p) q.x += shift;
                for (GeoPath& p : f.fills)
                    for (CZQPointDouble& q : p) q.x += shift;
                f.ComputeBounds();
            }
        tile.id = id;
        tile.bounds = WebMercator::TileBounds(id);
        return;
    }
    tile.id = id;
    tile.bounds = WebMercator::TileBounds(id);
    tile.layers.clear();
    const double buffer = std::max(0.0, settings.buffer) / 512.0;
    const double lo = -buffer, hi = 1 + buffer;
    // The tile is 512 pixels of the style's zoom: the tolerance in tile units.
    const double tol = settings.tolerance / 512.0;
    const double tol2 = id.z < settings.maxZoom ? tol * tol : 0.0;
    // The geographic box of the tile with its buffer, to skip features quickly.
    const double west = (id.x + lo) / n * 360.0 - 180.0, east = (id.x + hi) / n * 360.0 - 180.0;
    const double north = WebMercator::TileYToLat(id.y + lo, id.z), south = WebMercator::TileYToLat(id.y + hi, id.z);
    auto toTile = [&](const CZQPointDouble& p) {
        return TilePoint{WebMercator::LonToTileX(p.x, id.z) - id.x, WebMercator::LatToTileY(p.y, id.z) - id.y};
    };
    auto toGeo = [&](const TilePoint& p) {
        return CZQPointDouble(WebMercator::TileXToLon(id.x + p.x, id.z), WebMercator::TileYToLat(id.y + p.y, id.z));
    };
    auto toPath = [&](const TilePath& t) {
        GeoPath p;
        p.reserve(t.size());
        for (const TilePoint& q : t) p.push_back(toGeo(q));
        return p;
    };
    TileLayer layer;
    layer.name = "";
    layer.version = 2;
    for (const TileFeature& f : features) {
        if (f.bounds.maxX < west || f.bounds.minX > east || f.bounds.maxY < south || f.bounds.minY > north) continue;
        TileFeature out;
        out.type = f.type;
        out.hasId = f.hasId;
        out.id = f.id;
        if (f.type == TileFeature::Point) {
            for (const GeoPath& p : f.parts) {
                const TilePoint t = toTile(p.front());
                if (t.x >= lo && t.x <= hi && t.y >= lo && t.y <= hi) out.parts.push_back(p);
            }
        } else if (f.type == TileFeature::Line) {
            for (const GeoPath& p : f.parts) {
                TilePath t;
                for (const CZQPointDouble& q : p) t.push_back(toTile(q));
                std::vector<TilePath> clipped;
                ClipLine(Simplified(t, tol2, 2), lo, hi, clipped);
                for (const TilePath& c : clipped) out.parts.push_back(toPath(c));
            }
        } else {
            // Polygons: an empty path starts each polygon, its outer ring next.
            bool outer = false, keepHoles = false;
            for (const GeoPath& p : f.parts) {
                if (p.empty()) {
                    outer = true;
                    continue;
                }
                TilePath t;
                for (const CZQPointDouble& q : p) t.push_back(toTile(q));
                t.push_back(t.front());
                TilePath s = Simplified(t, tol2, 4);
                s.pop_back();
                const TilePath c = ClipRing(s, lo, hi);
                const bool isOuter = outer;
                outer = false;
                if (isOuter) keepHoles = !c.empty();
                if (c.empty() || (!isOuter && !keepHoles)) continue;
                GeoPath ring = toPath(c);
                if (isOuter) {
                    out.fills.push_back(ring);
                    out.fills.back().push_back(ring.front());
                } else {
                    GeoPath& fill = out.fills.back();
                    const CZQPointDouble start = fill.front();
                    fill.insert(fill.end(), ring.begin(), ring.end());
                    fill.push_back(ring.front());
                    fill.push_back(start);
                }
                out.parts.push_back(std::move(ring));
            }
        }
        if (out.parts.empty()) continue;
        out.properties = f.properties;
        out.kinds = f.kinds;
        out.ComputeBounds();
        layer.features.push_back(std::move(out));
    }
    if (!layer.features.empty()) tile.layers.push_back(std::move(layer));
}

}  // namespace zqmap
