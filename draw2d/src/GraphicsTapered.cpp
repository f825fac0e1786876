// CGraphics' polylines that narrow along their length.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Graphics.h"
#include "GraphicsImpl.h"

namespace ZQ_Common {

void CGraphics::DrawTaperedPolyline(const tagPOINT* points, const unsigned int* widths, unsigned int count,
                                    unsigned long colour, bool bound) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !points || !widths || count < 2) return;
    // DrawPolyline's limit: beyond it a line covers the surface anyway.
    const int64_t limit = im.StrokeWidthLimit();
    std::vector<Impl::Fixed26>& run = im.taperedRun;
    std::vector<int64_t>& w = im.taperedWidths;
    run.resize(count);
    w.resize(count);
    for (unsigned int i = 0; i < count; ++i) {
        run[i] =
            Impl::Fixed26{static_cast<int64_t>(points[i].x) * 64 + 32, static_cast<int64_t>(points[i].y) * 64 + 32};
        w[i] = 64 * std::max<int64_t>(1, std::min<int64_t>(widths[i], limit));
    }
    // The width runs linearly along each segment, the corners and ends
    // round; a casing (bound) takes each pixel whole.
    Draw2DInternal::DistanceStroke::Style style;
    style.cap = Draw2DInternal::DistanceStroke::CapRound;
    style.join = Draw2DInternal::DistanceStroke::JoinRound;
    style.crisp = bound;
    im.DistancePolyline(run.data(), w.data(), count, 0, style, colour, nullptr);
}

}  // namespace ZQ_Common
