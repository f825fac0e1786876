// A dash pattern walked along a polyline in 26.6 fixed point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZQ_Common {
namespace Draw2DInternal {

class FixedStroke;

/// The drawn and gap lengths of a dashed line in 26.6 units, and how far
/// along them the walk is. Integers throughout (a square root of its own for
/// segment lengths, a remainder for long skips), so a dashed line costs a
/// processor without a floating-point unit no library call per segment and
/// lands its dashes on the same units on every target.
class FixedDash {
public:
    /// The pattern from lengths in pixels, alternately drawn and gap; an odd
    /// list is repeated once more so that drawn and gap alternate, negative
    /// lengths count as 0, and lengths are limited to 2^20 pixels. A null
    /// list, a count ≤ 0 or a total that is not positive is solid. The walk
    /// starts at the pattern's start.
    void Assign(const int* dashes, int count);
    bool Solid() const { return m_total <= 0; }
    /// True while the walk is within a drawn length.
    bool On() const { return m_index % 2 == 0; }
    /// Moves the walk on by len units (≥ 0) without drawing.
    void Skip(int64_t len);
    /// Walks the part [from, to] of the segment (ax, ay)–(bx, by), len
    /// units long (its Length, > 0), the walk standing at `from`: every drawn
    /// stretch goes to stroke as a path of its own. Where a length ends is
    /// found along the whole segment, so that walks of different parts of
    /// it put the dashes on the same units. `joined`: the stroke's current
    /// path already ends at `from`. A stretch still drawn at `to` is left
    /// open there, for the next segment to continue. Coordinates must lie
    /// within 2^24 units of the origin, and 0 ≤ from ≤ to ≤ len.
    void Walk(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t len, int64_t from, int64_t to, bool joined,
              FixedStroke& stroke);
    /// The length of (dx, dy), rounded down (components below 2^62).
    static int64_t Length(int64_t dx, int64_t dy);

private:
    void Next();

    std::vector<int64_t> m_lengths;
    int64_t m_total = 0;
    /// The length the walk is in, and what is left of it.
    size_t m_index = 0;
    int64_t m_left = 0;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
