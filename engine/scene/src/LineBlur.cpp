#include "LineBlur.h"

#include <algorithm>

#include "ZQTrunc.h"

namespace zqmap {

size_t LineBlur::Strokes(unsigned int width, double blur, unsigned long colour, Stroke out[kMaxStrokes]) {
    const unsigned long rgb = colour & 0xFFFFFF;
    const double alpha = (255 - ((colour >> 24) & 0xFF)) / 255.0;
    width = std::max(1u, width);
    if (!(blur > 0)) {
        out[0] = Stroke{width, colour};
        return 1;
    }
    // One step of the ramp per pixel: its slope per pixel.
    const double step = 1.0 / (std::min(blur, 1e6) + 1);
    size_t n = 0;
    double below = 0;  // the alpha the strokes so far leave
    for (unsigned int k = 0; n < kMaxStrokes; ++k) {
        const unsigned int w = width > 2 * k ? width - 2 * k : 0;
        if (w == 0) break;
        // Inside this stroke's edge the ramp has risen k + 1 steps.
        const double want = alpha * std::min(1.0, (k + 1) * step);
        // Over what lies below: below + a (1 − below) = want.
        const double a = below < 1 ? (want - below) / (1 - below) : 0;
        const int t = 255 - std::max(0, std::min(255, ZQ_Common::ZQTrunc(a * 255 + 0.5)));
        if (t < 255) out[n++] = Stroke{w, static_cast<unsigned long>(t) << 24 | rgb};
        below = want;
        if (want >= alpha) break;
    }
    return n;
}

}  // namespace zqmap
