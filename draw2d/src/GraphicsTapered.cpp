// CGraphics' polylines that narrow along their length.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "Graphics.h"
#include "GraphicsImpl.h"

namespace ZQ_Common {

using Draw2DInternal::FixedStroke;

namespace {

// The most a piece of a tapered segment changes width by, in 26.6: half a
// pixel keeps each piece's edges within 1/8 pixel of the taper.
const int64_t kWidthStep = 32;
// The widest run drawn with square ends, in 26.6.
const int64_t kThin = 96;

}  // namespace

void CGraphics::DrawTaperedPolyline(const tagPOINT* points, const unsigned int* widths, unsigned int count,
                                    unsigned long colour, bool bound) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !points || !widths || count < 2) return;
    // DrawPolyline's limit: beyond it a line covers the surface anyway.
    const int64_t limit = im.StrokeWidthLimit();
    const auto widthAt = [&](unsigned int i) { return 64 * std::max<int64_t>(1, std::min<int64_t>(widths[i], limit)); };
    std::vector<Impl::Fixed26>& run = im.taperedRun;
    const auto centre = [](const tagPOINT& p) {
        return Impl::Fixed26{static_cast<int64_t>(p.x) * 64 + 32, static_cast<int64_t>(p.y) * 64 + 32};
    };
    int64_t runWidth = 0;
    // Up to a pixel and a half wide, square ends and cut corners cover
    // what round ones do but for a few hundredths of a pixel at the corners,
    // and spare the stroker its arcs, the larger part of such a thin line's
    // cost.
    const auto stroke = [&]() {
        const bool thin = runWidth <= kThin;
        if (run.size() >= 2)
            im.StrokePolyline(run.data(), static_cast<unsigned int>(run.size()), runWidth,
                              thin ? FixedStroke::CapSquare : FixedStroke::CapRound,
                              thin ? FixedStroke::JoinBevel : FixedStroke::JoinRound, colour, nullptr, bound);
    };
    // Starts a run of width w at p unless the current run has that width.
    const auto widthFrom = [&](const Impl::Fixed26& p, int64_t w) {
        if (!run.empty() && w == runWidth) return;
        stroke();
        run.assign(1, p);
        runWidth = w;
    };
    run.clear();
    for (unsigned int i = 1; i < count; ++i) {
        const Impl::Fixed26 a = centre(points[i - 1]), b = centre(points[i]);
        const int64_t w0 = widthAt(i - 1), w1 = widthAt(i);
        // A segment whose ends differ is cut into pieces that change width by
        // at most kWidthStep, each stroked at its mean width: within a
        // quarter step of the taper at the pieces' ends, exact at their
        // middles.
        const int64_t change = w1 > w0 ? w1 - w0 : w0 - w1;
        const int64_t n = (change + kWidthStep - 1) / kWidthStep;
        for (int64_t k = 0; k < n; ++k) {
            widthFrom(k == 0 ? a : run.back(), w0 + (w1 - w0) * (2 * k + 1) / (2 * n));
            run.push_back(Impl::Fixed26{a.x + (b.x - a.x) * (k + 1) / n, a.y + (b.y - a.y) * (k + 1) / n});
        }
        if (n == 0) {
            widthFrom(a, w0);
            run.push_back(b);
        }
    }
    stroke();
}

}  // namespace ZQ_Common
