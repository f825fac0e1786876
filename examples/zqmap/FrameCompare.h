// Compares a scrolled frame with a full redraw of the same view.
#pragma once

#include <cstddef>

#include "ZQMap.h"

namespace zqmap {

/// Pixel-by-pixel comparison of two frames of one size. After a scroll
/// (dx, dy) the map object keeps the previous frame shifted and draws anew
/// only the exposed strips widened by 10 pixels; the seam where kept and
/// fresh pixels meet is the overlap band, `band` pixels either side of it.
/// Pixels are counted as different when a channel differs by more than
/// `tolerance` (out of 255).
class FrameCompare {
public:
    struct Result {
        size_t outside = 0;  // differing pixels outside the band
        size_t inside = 0;   // differing pixels inside the band
        int largest = 0;     // largest channel difference anywhere
        int largestOutside = 0;
        int firstX = -1, firstY = -1;  // first differing pixel outside the band
    };

    static Result Compare(const ZQ_Common::CGraphics& scrolled, const ZQ_Common::CGraphics& full, int dx, int dy,
                          int band, int tolerance);
    /// True when pixel (x, y) lies within `band` pixels of the seam of a
    /// scroll (dx, dy) on a width × height frame.
    static bool InBand(int x, int y, int width, int height, int dx, int dy, int band);
};

}  // namespace zqmap
