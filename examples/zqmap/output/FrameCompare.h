// Compares a scrolled frame with a full redraw of the same view.
#pragma once

#include <cstddef>

#include "ZQMap.h"

namespace zqmap {

/// Pixel-by-pixel comparison of a scrolled frame with a full redraw of the
/// same view, both of one size. After a scroll (dx, dy) the map object
/// keeps the previous frame, shifted, everywhere but in the overlap band:
/// the exposed strips widened by the 10 pixels where fresh drawing and the
/// scroll copy meet. Inside the band the top-down renderer has drawn lines
/// and polygons cut at whole-pixel points, so their edges there may move by
/// up to a pixel against a full redraw; outside it every pixel must match.
/// A pixel differs when a colour channel differs by more than `tolerance`
/// (out of 255): the antialiasing of the drawing library varies by a few
/// levels with a shape's absolute position on the surface.
class FrameCompare {
public:
    /// Counts and largest channel differences of one comparison.
    struct Result {
        size_t outside = 0;  // differing pixels outside the band
        size_t inside = 0;   // differing pixels inside the band
        int largestOutside = 0;
        int largestInside = 0;
        int firstX = -1, firstY = -1;  // first differing pixel outside the band
    };

    static Result Compare(const ZQ_Common::CGraphics& scrolled, const ZQ_Common::CGraphics& full, int dx, int dy,
                          int tolerance);
    /// True when pixel (x, y) of a width × height frame lies in the overlap
    /// band of a scroll (dx, dy), drawn anew rather than copied, or on the
    /// frame's outermost ring of pixels, where a label or shape cut by the
    /// surface's edge antialiases differently from its copy.
    static bool InBand(int x, int y, int width, int height, int dx, int dy);
};

}  // namespace zqmap
