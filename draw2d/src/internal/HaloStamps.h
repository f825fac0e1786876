// The offsets at which a small halo is stamped.
#pragma once

namespace ZQ_Common {
namespace Draw2DInternal {

/// A halo of radius r drawn as the text stamped at every whole-pixel offset
/// within the radius (the centre left out): cairo's glyph cache makes each
/// stamp about as cheap as the label itself, where stroking the outlines
/// costs twenty labels. The stamps grow with the square of the radius, so
/// the drawing library stamps only small halos.
class HaloStamps {
public:
    /// Calls visit(dx, dy) for each offset, row by row.
    template <typename Visit>
    static void ForEach(int radius, Visit visit) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                if (dx * dx + dy * dy > radius * radius + radius) continue;
                if (dx == 0 && dy == 0) continue;
                visit(dx, dy);
            }
    }
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
