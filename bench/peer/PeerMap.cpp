#include "PeerMap.h"

#include "PeerDatasource.h"

#include <mapnik/agg_renderer.hpp>
#include <mapnik/box2d.hpp>
#include <mapnik/datasource.hpp>
#include <mapnik/feature.hpp>
#include <mapnik/feature_factory.hpp>
#include <mapnik/font_engine_freetype.hpp>
#include <mapnik/geometry.hpp>
#include <mapnik/image.hpp>
#include <mapnik/image_util.hpp>
#include <mapnik/layer.hpp>
#include <mapnik/load_map.hpp>
#include <mapnik/map.hpp>
#include <mapnik/unicode.hpp>

#include <map>
#include <stdexcept>

namespace zqbench {

namespace {

namespace geom = mapnik::geometry;

geom::line_string<double> Line(const zqmap::TileFeature::Path& path, bool closed) {
    geom::line_string<double> line;
    line.reserve(path.size() + 1);
    for (const ZQ_Common::CZQPointDouble& p : path) line.emplace_back(p.x, p.y);
    if (closed && !path.empty()) line.emplace_back(path.front().x, path.front().y);
    return line;
}

geom::geometry<double> Geometry(const zqmap::TileFeature& f) {
    using zqmap::TileFeature;
    if (f.type == TileFeature::Point) {
        if (f.parts.size() == 1 && !f.parts[0].empty()) return geom::point<double>(f.parts[0][0].x, f.parts[0][0].y);
        geom::multi_point<double> points;
        for (const TileFeature::Path& p : f.parts)
            if (!p.empty()) points.emplace_back(p[0].x, p[0].y);
        return points;
    }
    if (f.type == TileFeature::Line) {
        geom::multi_line_string<double> lines;
        for (const TileFeature::Path& p : f.parts) lines.push_back(Line(p, false));
        if (lines.size() == 1) return geom::line_string<double>(std::move(lines[0]));
        return lines;
    }
    // One ring per polygon running round its holes too: the path the
    // engine fills, which a non-zero fill draws with the holes open.
    geom::multi_polygon<double> polygons;
    for (const TileFeature::Path& p : f.fills) {
        geom::polygon<double> poly;
        geom::line_string<double> ring = Line(p, true);
        poly.exterior_ring = geom::linear_ring<double>(std::move(ring));
        polygons.push_back(std::move(poly));
    }
    if (polygons.size() == 1) return geom::polygon<double>(std::move(polygons[0]));
    return polygons;
}

void RegisterFonts() {
    static const bool done = [] {
        for (const char* dir :
             {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/tlwg", "/usr/share/fonts/opentype/noto"})
            mapnik::freetype_engine::register_fonts(dir, true);
        return true;
    }();
    (void)done;
}

}  // namespace

struct PeerMap::Impl {
    mapnik::Map map;
    mapnik::image_rgba8 image;
    Impl(int w, int h) : map(w, h), image(w, h) {}
};

PeerMap::PeerMap(const PeerStyle& style, int width, int height) : m_impl(new Impl(width, height)) {
    RegisterFonts();
    mapnik::Map& map = m_impl->map;
    try {
        mapnik::load_map_string(map, style.Xml(), true);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("the generated Mapnik style: ") + e.what());
    }
    map.set_aspect_fix_mode(mapnik::Map::RESPECT);
    // One feature of Mapnik's per decoded feature, carrying the looks of
    // every style layer that draws it; each Mapnik layer reads the features
    // of its own style layer only (the style's filter, evaluated once).
    mapnik::transcoder utf8("utf-8");
    std::map<std::string, std::shared_ptr<PeerDatasource>> sources;
    for (size_t i = 0; i < map.layer_count(); ++i) {
        auto ds = std::make_shared<PeerDatasource>();
        sources[map.get_layer(i).name()] = ds;
        map.get_layer(i).set_datasource(ds);
    }
    mapnik::value_integer id = 1;
    for (const auto& s : style.Sources()) {
        mapnik::context_ptr ctx = std::make_shared<mapnik::context_type>();
        for (const std::string& k : s.second.keys) ctx->push(k);
        for (const PeerStyle::Feature& f : s.second.features) {
            mapnik::feature_ptr feature(mapnik::feature_factory::create(ctx, id++));
            for (const auto& a : f.looks) feature->put(a.first, static_cast<mapnik::value_integer>(a.second));
            for (const auto& t : f.texts) feature->put(t.first, utf8.transcode(t.second.c_str()));
            feature->set_geometry(Geometry(*f.feature));
            for (const std::string& layer : f.layers) sources.at(layer)->Push(feature);
        }
    }
}

PeerMap::~PeerMap() = default;

void PeerMap::Draw(double west, double north, double east, double south) {
    mapnik::Map& map = m_impl->map;
    map.zoom_to_box(mapnik::box2d<double>(west, south, east, north));
    mapnik::agg_renderer<mapnik::image_rgba8> renderer(map, m_impl->image);
    renderer.apply();
}

void PeerMap::Save(const std::string& path) const { mapnik::save_to_file(m_impl->image, path, "png"); }

}  // namespace zqbench
