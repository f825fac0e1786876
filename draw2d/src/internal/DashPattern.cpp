/*
 * Turns a dash list into alternating lengths, gap offsets and a total, by which Wrap reduces
 * positions.
 */
#include "DashPattern.h"

#include <cmath>

namespace ZQ_Common {
namespace Draw2DInternal {

void DashPattern::Assign(const int* dashes, int count) {
    m_lengths.clear();
    m_gapStarts.clear();
    m_total = 0.0;
    if (!dashes || count <= 0) return;
    // {5, 3, 2} becomes 5 3 2 5 3 2: total 20, gaps starting at 5, 10 and 18.
    const int repeats = count % 2 ? 2 : 1;
    for (int r = 0; r < repeats; ++r)
        for (int i = 0; i < count; ++i) m_lengths.push_back(dashes[i] > 0 ? static_cast<double>(dashes[i]) : 0.0);
    double at = 0.0;
    for (size_t i = 0; i < m_lengths.size(); ++i) {
        if (i % 2) m_gapStarts.push_back(at);
        at += m_lengths[i];
    }
    m_total = at;
}

double DashPattern::Wrap(double v) const {
    if (m_total <= 0.0 || !std::isfinite(v)) return 0.0;
    double r = std::fmod(v, m_total);
    // fmod keeps the sign: -3 with total 20 stays -3, then becomes 17.
    if (r < 0.0) r += m_total;
    if (r >= m_total) r = 0.0;  // fmod of a tiny negative value rounds up to the total
    return r;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
