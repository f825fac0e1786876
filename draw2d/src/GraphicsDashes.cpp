// CGraphics' dashed polylines in integers.
#include "Graphics.h"

#include <algorithm>

#include "GraphicsImpl.h"
#include "internal/FixedDash.h"
#include "internal/FixedStroke.h"
#include "internal/PixelColour.h"
#include "internal/SegmentClip.h"

namespace ZQ_Common {

using Draw2DInternal::FixedDash;
using Draw2DInternal::FixedStroke;
using Draw2DInternal::PixelColour;
using Draw2DInternal::SegmentClip;

void CGraphics::DrawDashedPolyline(const tagPOINT* points, unsigned int count, unsigned int width, unsigned long colour,
                                   const int* dashes, int dashCount, LineCap cap, LineJoin join, const CZQRect* clip) {
    Impl& im = *m_impl;
    FixedDash& dash = im.fixedDash;
    dash.Assign(dashes, dashCount);
    if (dash.Solid()) {
        // Qualified: a derived surface that records calls sees this one call.
        CGraphics::DrawPolyline(points, count, width, colour, cap, join, clip);
        return;
    }
    im.ForgetLabelTail();
    if (!im.surface || !points || count < 2) return;
    const uint32_t word = PixelColour::ToPremultiplied(colour);
    if ((word >> 24) == 0) return;
    // The pixels that may change and the band as DrawPolyline has them: a
    // dash wholly farther from the clip than a miter reaches cannot touch it.
    int64_t left, top, right, bottom;
    if (!im.ChangeablePixels(clip, left, top, right, bottom)) return;
    const int64_t limit = im.StrokeWidthLimit();
    const int64_t w = width == 0 ? 1 : std::min<int64_t>(width, limit);
    const int64_t reach = w + 2;
    const int64_t bandL = left - reach, bandT = top - reach, bandR = right + 1 + reach, bandB = bottom + 1 + reach;
    // A segment reaching beyond 4096 pixels of the surface's band is first
    // cut to that box, in doubles, which only segments from far off pay. The
    // box is the surface's, not the clip's, so that every clip lays the
    // pattern along the same piece.
    const int64_t farL = -reach - 4096, farT = -reach - 4096, farR = im.width + reach + 4096,
                  farB = im.height + reach + 4096;
    const auto nearby = [&](const tagPOINT& p) { return p.x >= farL && p.x <= farR && p.y >= farT && p.y <= farB; };
    const auto centre = [](int32_t v) { return static_cast<int64_t>(v) * 64 + 32; };
    static const FixedStroke::Cap caps[] = {FixedStroke::CapButt, FixedStroke::CapRound, FixedStroke::CapSquare};
    static const FixedStroke::Join joins[] = {FixedStroke::JoinMiter, FixedStroke::JoinRound, FixedStroke::JoinBevel};
    const FixedStroke::Cap c = caps[cap >= LINE_CAP_BUTT && cap <= LINE_CAP_SQUARE ? cap : LINE_CAP_BUTT];
    const FixedStroke::Join j = joins[join >= LINE_JOIN_MITER && join <= LINE_JOIN_BEVEL ? join : LINE_JOIN_ROUND];
    im.Flush();
    const FixedStroke::Target target{reinterpret_cast<unsigned char*>(im.Row(0)),
                                     im.Stride(),
                                     static_cast<int32_t>(left),
                                     static_cast<int32_t>(top),
                                     static_cast<int32_t>(right),
                                     static_cast<int32_t>(bottom)};
    FixedStroke& stroke = im.Stroke();
    bool drawn = false;
    stroke.Begin();
    // Whether the stroke's current path ends at this segment's start.
    bool joined = false;
    for (unsigned int i = 1; i < count; ++i) {
        const tagPOINT a = points[i - 1], b = points[i];
        const int64_t ax = centre(a.x), ay = centre(a.y), bx = centre(b.x), by = centre(b.y);
        const int64_t whole = FixedDash::Length(bx - ax, by - ay);
        // A repeated point neither moves the pattern nor breaks the dash.
        if (whole == 0) continue;
        // A centre x + 0.5 lies left of the band exactly when x < bandL.
        if ((a.x < bandL && b.x < bandL) || (a.x >= bandR && b.x >= bandR) || (a.y < bandT && b.y < bandT) ||
            (a.y >= bandB && b.y >= bandB)) {
            dash.Skip(whole);
            joined = false;
            continue;
        }
        // The piece the pattern is laid along, s–e: the segment, or its part
        // within the far box.
        int64_t sx = ax, sy = ay, ex = bx, ey = by;
        if (!nearby(a) || !nearby(b)) {
            const double x0 = a.x + 0.5, y0 = a.y + 0.5;
            const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
            double t0, t1;
            if (!SegmentClip::Parameters(x0, y0, dx, dy, static_cast<double>(farL), static_cast<double>(farT),
                                         static_cast<double>(farR), static_cast<double>(farB), t0, t1)) {
                dash.Skip(whole);
                joined = false;
                continue;
            }
            sx = ZQTrunc((x0 + t0 * dx) * 64.0);
            sy = ZQTrunc((y0 + t0 * dy) * 64.0);
            ex = ZQTrunc((x0 + t1 * dx) * 64.0);
            ey = ZQTrunc((y0 + t1 * dy) * 64.0);
        }
        const int64_t before = sx == ax && sy == ay ? 0 : FixedDash::Length(sx - ax, sy - ay);
        const int64_t len = FixedDash::Length(ex - sx, ey - sy);
        // Its part within the band, p–q, from `from` to `to` along it.
        int64_t px = sx, py = sy, qx = ex, qy = ey;
        if (len <= 0 || !SegmentClip::Fixed(px, py, qx, qy, bandL * 64, bandT * 64, bandR * 64, bandB * 64)) {
            dash.Skip(whole);
            joined = false;
            continue;
        }
        const int64_t from = std::min(len, px == sx && py == sy ? 0 : FixedDash::Length(px - sx, py - sy));
        const int64_t to =
            std::max(from, std::min(len, qx == ex && qy == ey ? len : FixedDash::Length(qx - sx, qy - sy)));
        if (before > 0 || from > 0) joined = false;
        dash.Skip(before);
        dash.Skip(from);
        // FreeType's outlines hold at most 32767 points: a long line is
        // drawn in pieces of about 1024 points.
        if (stroke.Count() >= 1024) {
            stroke.Draw(static_cast<int32_t>(w * 64), c, j, word, target);
            drawn = true;
            stroke.Begin();
            joined = false;
        }
        dash.Walk(sx, sy, ex, ey, len, from, to, joined, stroke);
        // The pattern moves by the whole segment's length whatever is cut
        // off, so that every clip sees the dashes in the same places.
        dash.Skip(len - to);
        dash.Skip(std::max<int64_t>(0, whole - before - len));
        joined = to == len && ex == bx && ey == by;
    }
    if (!stroke.Empty()) {
        stroke.Draw(static_cast<int32_t>(w * 64), c, j, word, target);
        drawn = true;
    }
    stroke.Begin();
    if (drawn) im.Dirty();
}

}  // namespace ZQ_Common
