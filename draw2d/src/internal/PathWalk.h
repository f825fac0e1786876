// Walking a polyline for the operations that repeat something along it.
#pragma once

#include <cmath>
#include <cstdint>

#include "GuardBand.h"
#include "ZQPlatform.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// The path walk shared by labels and symbols along a path.
class PathWalk {
public:
    /// Walks a polyline for the along-line operations. Lengths are rounded to
    /// whole pixels per segment, so the position reached after each segment is
    /// an exact integer: a path drawn whole and the same path drawn segment by
    /// segment (each call given the previous result) place every item at the
    /// same point. Only the part of each segment near the surface is visited.
    /// visit(a, b, len, rounded, first, last, along) receives the segment's
    /// pixel-centre ends, its true and rounded length, the range [first, last]
    /// of rounded distances from its start that lie in the guard band (only
    /// called when that range is not empty; segment distances run in
    /// [0, rounded)) and the rounded length of the path before it.
    template <typename Visit>
    static int64_t Walk(const GuardBand* band, const tagPOINT* points, unsigned int count, double extra, double across,
                        Visit visit) {
        int64_t total = 0;
        for (unsigned int i = 1; i < count; ++i) {
            const BandPoint a = BandPoint{points[i - 1].x + 0.5, points[i - 1].y + 0.5};
            const BandPoint b = BandPoint{points[i].x + 0.5, points[i].y + 0.5};
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const int64_t rounded = static_cast<int64_t>(std::llround(len));
            if (rounded > 0 && band) {
                // Items stand `across` pixels to the right of the path: clip the
                // shifted segment.
                const double nx = -(b.y - a.y) / len * across, ny = (b.x - a.x) / len * across;
                BandPoint ca{a.x + nx, a.y + ny}, cb{b.x + nx, b.y + ny};
                double t0, t1;
                if (band->ClipSegment(ca, cb, extra, t0, t1))
                    visit(a, b, len, rounded, t0 * rounded, t1 * rounded, total);
            }
            total += rounded;
        }
        return total;
    }

    /// The first repeat n ≥ 0 of a pattern `period` long whose item at
    /// `itemFrom … itemTo` (distances in the pattern) can reach distance `from`
    /// of a segment whose start lies `start` into the pattern.
    static int64_t FirstRepeat(double from, int64_t start, double itemTo, int64_t period) {
        const double n = std::floor((from + static_cast<double>(start) - itemTo) / static_cast<double>(period));
        return n > 0.0 ? static_cast<int64_t>(n) : 0;
    }
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
