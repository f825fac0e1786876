// Arc length along a polyline, for placing labels along roads.
#pragma once

#include <cstddef>
#include <vector>

#include "ZQ_Common/Tiles/TileFeature.h"

namespace zqmap {

/// A polyline in some pixel space (world pixels, or perspective screen
/// pixels) with its cumulative arc length, so that a label can be placed
/// over a stretch [s0, s1] and the matching stretch of the geographic path
/// cut out: the pixel and geographic paths have the same vertices, and a
/// point a fraction t along a pixel segment is taken a fraction t along the
/// geographic segment (exact for the flat transform, which is affine).
class PathMeasure {
public:
    PathMeasure(std::vector<double> xs, std::vector<double> ys);

    double Length() const { return m_cum.empty() ? 0.0 : m_cum.back(); }
    size_t Size() const { return m_x.size(); }
    double X(size_t i) const { return m_x[i]; }
    double Y(size_t i) const { return m_y[i]; }
    /// Segment index and fraction of arc length s (clamped to the path).
    void Locate(double s, size_t& segment, double& t) const;
    /// Arc length of the point a fraction t along segment `segment`.
    double ArcAt(size_t segment, double t) const;
    void PointAt(double s, double& x, double& y) const;
    /// Largest turn between consecutive segments inside [s0, s1] and the sum
    /// of all turns there, in radians.
    void Turning(double s0, double s1, double& largest, double& total) const;
    /// Index range of the vertices strictly inside (s0, s1) plus the two segments' ends.
    void Vertices(double s0, double s1, size_t& first, size_t& last) const;
    /// The geographic path from s0 to s1, end points interpolated; reversed
    /// when `reverse`.
    std::vector<ZQ_Common::CZQPointDouble> SubPath(const TileFeature::Path& geo, double s0, double s1,
                                                   bool reverse) const;

private:
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<double> m_cum;
};

}  // namespace zqmap
