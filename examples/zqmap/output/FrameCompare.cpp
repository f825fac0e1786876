#include "FrameCompare.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zqmap {

bool FrameCompare::InBand(int x, int y, int width, int height, int dx, int dy) {
    // The outermost ring: glyphs and shapes cut by the surface's edge
    // antialias differently there than one copy further in.
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return true;
    // The columns and rows the scroll copy leaves alone (see CZQMapObject::Draw).
    if (dx > 0 && x < dx + 10) return true;
    // For width 320 and dx -20 the band starts at 290: 20 exposed columns plus 10 of overlap.
    if (dx < 0 && x >= width - 10 + dx) return true;
    if (dy > 0 && y < dy + 10) return true;
    if (dy < 0 && y >= height - 10 + dy) return true;
    return false;
}

FrameCompare::Result FrameCompare::Compare(const ZQ_Common::CGraphics& scrolled, const ZQ_Common::CGraphics& full,
                                           int dx, int dy, int tolerance) {
    Result r;
    const int w = std::min(scrolled.Width(), full.Width()), h = std::min(scrolled.Height(), full.Height());
    const unsigned char* a = scrolled.Data();
    const unsigned char* b = full.Data();
    if (!a || !b) return r;
    for (int y = 0; y < h; ++y) {
        const uint32_t* ra = reinterpret_cast<const uint32_t*>(a + static_cast<size_t>(y) * scrolled.Stride());
        const uint32_t* rb = reinterpret_cast<const uint32_t*>(b + static_cast<size_t>(y) * full.Stride());
        for (int x = 0; x < w; ++x) {
            if (ra[x] == rb[x]) continue;
            int delta = 0;
            for (int c = 0; c < 4; ++c)
                delta = std::max(delta, std::abs(static_cast<int>((ra[x] >> (8 * c)) & 0xFFu) -
                                                 static_cast<int>((rb[x] >> (8 * c)) & 0xFFu)));
            const bool band = InBand(x, y, w, h, dx, dy);
            if (band)
                r.largestInside = std::max(r.largestInside, delta);
            else
                r.largestOutside = std::max(r.largestOutside, delta);
            if (delta <= tolerance) continue;
            if (band) {
                ++r.inside;
            } else {
                if (r.outside == 0) {
                    r.firstX = x;
                    r.firstY = y;
                }
                ++r.outside;
            }
        }
    }
    return r;
}

}  // namespace zqmap
