// The dash list of a dashed line, normalised for drawing.
#pragma once

#include <vector>

namespace ZQ_Common {
namespace Draw2DInternal {

/// Drawn and gap lengths, alternating and starting with a dash, as cairo's
/// dash arrays want them. An odd list is repeated once more so that dash
/// and gap keep alternating; negative lengths count as 0. A pattern whose
/// total is not positive is solid.
class DashPattern {
public:
    /// Rebuilds from the caller's list (null or count ≤ 0: solid).
    void Assign(const int* dashes, int count);

    bool Solid() const { return m_total <= 0.0; }
    /// Total length of one repeat.
    double Length() const { return m_total; }
    const std::vector<double>& Lengths() const { return m_lengths; }
    /// Number of gaps in one repeat.
    int GapCount() const { return static_cast<int>(m_lengths.size() / 2); }
    /// Where gap i starts within one repeat, and its length.
    double GapStart(int i) const { return m_gapStarts[i]; }
    double GapLength(int i) const { return m_lengths[2 * i + 1]; }
    /// v reduced into [0, Length()).
    double Wrap(double v) const;

private:
    std::vector<double> m_lengths;
    std::vector<double> m_gapStarts;
    double m_total = 0.0;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
