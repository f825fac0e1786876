#include "PathMeasure.h"

#include <algorithm>
#include <cmath>

namespace zqmap {

using ZQ_Common::CZQPointDouble;

PathMeasure::PathMeasure(std::vector<double> xs, std::vector<double> ys) : m_x(std::move(xs)), m_y(std::move(ys)) {
    m_cum.reserve(m_x.size());
    double s = 0.0;
    for (size_t i = 0; i < m_x.size(); ++i) {
        if (i > 0) s += std::hypot(m_x[i] - m_x[i - 1], m_y[i] - m_y[i - 1]);
        m_cum.push_back(s);
    }
}

void PathMeasure::Locate(double s, size_t& segment, double& t) const {
    segment = 0;
    t = 0.0;
    if (m_x.size() < 2) return;
    s = std::min(std::max(s, 0.0), Length());
    // First vertex at or beyond s.
    size_t k = static_cast<size_t>(std::lower_bound(m_cum.begin(), m_cum.end(), s) - m_cum.begin());
    if (k == 0) k = 1;
    if (k >= m_x.size()) k = m_x.size() - 1;
    segment = k - 1;
    const double len = m_cum[k] - m_cum[k - 1];
    t = len > 0 ? (s - m_cum[k - 1]) / len : 0.0;
}

double PathMeasure::ArcAt(size_t segment, double t) const {
    if (m_x.size() < 2) return 0.0;
    segment = std::min(segment, m_x.size() - 2);
    return m_cum[segment] + t * (m_cum[segment + 1] - m_cum[segment]);
}

void PathMeasure::PointAt(double s, double& x, double& y) const {
    if (m_x.empty()) {
        x = y = 0;
        return;
    }
    if (m_x.size() == 1) {
        x = m_x[0];
        y = m_y[0];
        return;
    }
    size_t k;
    double t;
    Locate(s, k, t);
    x = m_x[k] + t * (m_x[k + 1] - m_x[k]);
    y = m_y[k] + t * (m_y[k + 1] - m_y[k]);
}

void PathMeasure::Vertices(double s0, double s1, size_t& first, size_t& last) const {
    size_t k0, k1;
    double t0, t1;
    Locate(s0, k0, t0);
    Locate(s1, k1, t1);
    first = k0;
    last = std::min(k1 + 1, m_x.empty() ? 0 : m_x.size() - 1);
}

void PathMeasure::Turning(double s0, double s1, double& largest, double& total) const {
    largest = total = 0.0;
    size_t first, last;
    Vertices(s0, s1, first, last);
    double prev = 0.0;
    bool have = false;
    for (size_t i = first; i < last; ++i) {
        const double dx = m_x[i + 1] - m_x[i], dy = m_y[i + 1] - m_y[i];
        if (dx == 0 && dy == 0) continue;
        const double h = std::atan2(dy, dx);
        if (have) {
            double d = std::fabs(h - prev);
            if (d > 3.14159265358979323846) d = 2 * 3.14159265358979323846 - d;
            largest = std::max(largest, d);
            total += d;
        }
        prev = h;
        have = true;
    }
}

std::vector<CZQPointDouble> PathMeasure::SubPath(const TileFeature::Path& geo, double s0, double s1,
                                                 bool reverse) const {
    std::vector<CZQPointDouble> out;
    if (geo.size() < 2 || geo.size() != m_x.size()) return out;
    size_t k0, k1;
    double t0, t1;
    Locate(s0, k0, t0);
    Locate(s1, k1, t1);
    auto lerp = [&](size_t k, double t) {
        return CZQPointDouble(geo[k].x + t * (geo[k + 1].x - geo[k].x), geo[k].y + t * (geo[k + 1].y - geo[k].y));
    };
    out.push_back(lerp(k0, t0));
    for (size_t i = k0 + 1; i <= k1; ++i) out.push_back(geo[i]);
    out.push_back(lerp(k1, t1));
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace zqmap
