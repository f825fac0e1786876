// Mapnik's side of the decoded features: held in memory, culled by box.
#pragma once

#include <mapnik/datasource.hpp>
#include <mapnik/feature.hpp>
#include <mapnik/feature_layer_desc.hpp>

#include <utility>
#include <vector>

namespace zqbench {

/// A Mapnik datasource holding features in memory, each with its bounding
/// box computed once when pushed. Mapnik's own memory datasource computes
/// every feature's box again at every query, walking its vertices; a map
/// server's datasources (files, databases, tiles) answer a query from an
/// index instead, and the engine culls by boxes kept at load, so this is the
/// comparison that counts drawing rather than a scan.
class PeerDatasource : public mapnik::datasource {
public:
    PeerDatasource();
    void Push(mapnik::feature_ptr feature);
    size_t Size() const { return m_features.size(); }

    datasource_t type() const override { return datasource::Vector; }
    boost::optional<mapnik::datasource_geometry_t> get_geometry_type() const override;
    mapnik::featureset_ptr features(mapnik::query const& q) const override;
    mapnik::featureset_ptr features_at_point(mapnik::coord2d const& pt, double tol = 0) const override;
    mapnik::box2d<double> envelope() const override { return m_extent; }
    mapnik::layer_descriptor get_descriptor() const override { return m_descriptor; }

private:
    mapnik::featureset_ptr Within(const mapnik::box2d<double>& box) const;
    std::vector<std::pair<mapnik::box2d<double>, mapnik::feature_ptr>> m_features;
    mapnik::box2d<double> m_extent;
    mapnik::layer_descriptor m_descriptor;
};

}  // namespace zqbench
