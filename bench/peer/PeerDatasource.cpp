#include "PeerDatasource.h"

#include <mapnik/featureset.hpp>
#include <mapnik/geometry_envelope.hpp>
#include <mapnik/params.hpp>
#include <mapnik/query.hpp>

#include <memory>

namespace zqbench {

namespace {

mapnik::parameters MemoryType() {
    mapnik::parameters p;
    p["type"] = "memory";
    return p;
}

/// The features whose boxes meet the query's, in the order pushed.
class BoxFeatureset : public mapnik::Featureset {
public:
    BoxFeatureset(const mapnik::box2d<double>& box,
                  const std::vector<std::pair<mapnik::box2d<double>, mapnik::feature_ptr>>& features)
        : m_box(box), m_at(features.begin()), m_end(features.end()) {}
    mapnik::feature_ptr next() override {
        while (m_at != m_end) {
            const auto& f = *m_at++;
            if (m_box.intersects(f.first)) return f.second;
        }
        return mapnik::feature_ptr();
    }

private:
    mapnik::box2d<double> m_box;
    std::vector<std::pair<mapnik::box2d<double>, mapnik::feature_ptr>>::const_iterator m_at, m_end;
};

}  // namespace

PeerDatasource::PeerDatasource() : mapnik::datasource(MemoryType()), m_descriptor("zq-peer", "utf-8") {}

void PeerDatasource::Push(mapnik::feature_ptr feature) {
    const mapnik::box2d<double> box = mapnik::geometry::envelope(feature->get_geometry());
    if (m_features.empty())
        m_extent = box;
    else
        m_extent.expand_to_include(box);
    m_features.emplace_back(box, std::move(feature));
}

boost::optional<mapnik::datasource_geometry_t> PeerDatasource::get_geometry_type() const {
    return boost::optional<mapnik::datasource_geometry_t>();
}

mapnik::featureset_ptr PeerDatasource::Within(const mapnik::box2d<double>& box) const {
    return std::make_shared<BoxFeatureset>(box, m_features);
}

mapnik::featureset_ptr PeerDatasource::features(mapnik::query const& q) const { return Within(q.get_bbox()); }

mapnik::featureset_ptr PeerDatasource::features_at_point(mapnik::coord2d const& pt, double tol) const {
    return Within(mapnik::box2d<double>(pt.x - tol, pt.y - tol, pt.x + tol, pt.y + tol));
}

}  // namespace zqbench
