// CGraphics' lines, trapezium lines, polygons, dashed lines and symbols
// along a path.
#include "Graphics.h"

#include <algorithm>
#include <cmath>

#include "GraphicsImpl.h"
#include "internal/DashPattern.h"
#include "internal/FixedStroke.h"
#include "internal/GuardBand.h"
#include "internal/PathWalk.h"
#include "internal/PatternStroke.h"
#include "internal/PixelColour.h"
#include "internal/SegmentClip.h"
#include "internal/TaperedHull.h"

namespace ZQ_Common {

using Draw2DInternal::BandPoint;
using Draw2DInternal::DashPattern;
using Draw2DInternal::DistanceStroke;
using Draw2DInternal::FixedStroke;
using Draw2DInternal::GuardBand;
using Draw2DInternal::PathWalk;
using Draw2DInternal::PixelColour;
using Draw2DInternal::TaperedHull;

void CGraphics::DrawLine(CZQPoint from, CZQPoint to, unsigned int width, unsigned long colour) {
    m_impl->ForgetLabelTail();
    if (!m_impl->surface) return;
    m_impl->StrokeSegment(PixelCentre(from.x, from.y), PixelCentre(to.x, to.y), m_impl->ClampWidth(width),
                          CAIRO_LINE_CAP_ROUND, colour);
}

void CGraphics::DrawPolyline(const tagPOINT* points, unsigned int count, unsigned int width, unsigned long colour,
                             LineCap cap, LineJoin join, const CZQRect* clip) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !points || count == 0) return;
    static const FixedStroke::Cap caps[] = {FixedStroke::CapButt, FixedStroke::CapRound, FixedStroke::CapSquare};
    static const FixedStroke::Join joins[] = {FixedStroke::JoinMiter, FixedStroke::JoinRound, FixedStroke::JoinBevel};
    const FixedStroke::Cap c = caps[cap >= LINE_CAP_BUTT && cap <= LINE_CAP_SQUARE ? cap : LINE_CAP_ROUND];
    const FixedStroke::Join j = joins[join >= LINE_JOIN_MITER && join <= LINE_JOIN_BEVEL ? join : LINE_JOIN_ROUND];
    const int64_t w = width == 0 ? 1 : std::min<int64_t>(width, im.StrokeWidthLimit());
    im.StrokePolyline(points, count, w * 64, c, j, colour, clip, false);
}

int64_t CGraphics::Impl::StrokeWidthLimit() const {
    // The guard band's width limit, in integers: 4 (w + h) + 16 is at least
    // four diagonals and sixteen pixels.
    return 4 * (static_cast<int64_t>(width) + height) + 16;
}

namespace {

// 26.6 points as surface pixels in doubles, for the strip painters.
void PixelsOf(const tagPOINT* points, unsigned int count, std::vector<double>& xs, std::vector<double>& ys) {
    xs.resize(count);
    ys.resize(count);
    for (unsigned int i = 0; i < count; ++i) {
        xs[i] = points[i].x / 64.0;
        ys[i] = points[i].y / 64.0;
    }
}

// StrokePolyline's body, for whole-pixel points (a pixel x has its centre
// at 64 x + 32 in 26.6).
using Draw2DInternal::Fixed26;

// The unit of a point's coordinates in 26.6, its centre in 26.6 and a
// coordinate's centre in pixels (exact in a double).
inline int64_t Unit(const tagPOINT*) { return 1; }
inline Fixed26 Centre(const tagPOINT& p) {
    return Fixed26{static_cast<int64_t>(p.x) * 64 + 32, static_cast<int64_t>(p.y) * 64 + 32};
}
inline double CentreInPixels(int32_t v) { return v + 0.5; }

template <class Impl, class Point>
void StrokePoints(Impl& im, const Point* points, unsigned int count, int64_t width64, FixedStroke::Cap c,
                  FixedStroke::Join j, unsigned long colour, const CZQRect* clip, bool crisp) {
    const uint32_t word = PixelColour::ToPremultiplied(colour);
    if ((word >> 24) == 0) return;
    int64_t left, top, right, bottom;
    if (!im.ChangeablePixels(clip, left, top, right, bottom)) return;
    // Nothing of a segment wholly farther from the clip than a miter reaches
    // (the width) can touch it: the polyline is cut there, into pieces that
    // end beyond the clip, where their ends do not show.
    const int64_t reach = (width64 + 63) / 64 + 2;
    const int64_t bandL = left - reach, bandT = top - reach, bandR = right + 1 + reach, bandB = bottom + 1 + reach;
    // Points within 4096 pixels of the band go to the stroker as they are; a
    // segment reaching beyond is first cut to that box, in doubles, which
    // only segments from far off the surface pay.
    const int64_t farL = bandL - 4096, farT = bandT - 4096, farR = bandR + 4096, farB = bandB + 4096;
    // The boxes in the points' own unit: a whole pixel x holds the centres
    // 64 x to 64 x + 63, so for 26.6 points the tests are the same.
    const int64_t u = Unit(points);
    const int64_t l = bandL * u, t = bandT * u, r = bandR * u, b = bandB * u;
    const int64_t nearL = farL * u, nearT = farT * u, nearR = farR * u + (u - 1), nearB = farB * u + (u - 1);
    const auto nearby = [&](const Point& p) { return p.x >= nearL && p.x <= nearR && p.y >= nearT && p.y <= nearB; };
    im.Flush();
    const FixedStroke::Target target{reinterpret_cast<unsigned char*>(im.Row(0)),
                                     im.Stride(),
                                     static_cast<int32_t>(left),
                                     static_cast<int32_t>(top),
                                     static_cast<int32_t>(right),
                                     static_cast<int32_t>(bottom),
                                     crisp};
    FixedStroke& stroke = im.Stroke();
    bool drawn = false;
    const auto finish = [&]() {
        if (!stroke.Empty()) {
            stroke.Draw(static_cast<int32_t>(width64), c, j, word, target);
            drawn = true;
        }
        stroke.Begin();
    };
    stroke.Begin();
    if (count == 1 && nearby(points[0])) {
        const Fixed26 p = Centre(points[0]);
        stroke.Add(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
    }
    for (unsigned int i = 1; i < count; ++i) {
        const Point a = points[i - 1], e = points[i];
        // For pixel points: a centre x + 0.5 lies left of the band exactly
        // when x < bandL.
        if ((a.x < l && e.x < l) || (a.x >= r && e.x >= r) || (a.y < t && e.y < t) || (a.y >= b && e.y >= b)) {
            finish();
            continue;
        }
        // FreeType's outlines hold at most 32767 points: a long polyline is
        // drawn in pieces of 1024 points, joined by their ends' caps.
        if (stroke.Count() >= 1024) {
            finish();
        }
        if (nearby(a) && nearby(e)) {
            // A segment reaching beyond the band is cut to it, in 26.6, so
            // that neither the stroker nor the rasteriser walks the part that
            // cannot touch the clip (after a scroll most of a road crossing a
            // narrow strip); the piece ends there, beyond the clip's reach.
            const Fixed26 ca = Centre(a), ce = Centre(e);
            int64_t px = ca.x, py = ca.y, qx = ce.x, qy = ce.y;
            const int64_t startX = px, startY = py, endX = qx, endY = qy;
            if (!Draw2DInternal::SegmentClip::Fixed(px, py, qx, qy, bandL * 64, bandT * 64, bandR * 64, bandB * 64)) {
                finish();
                continue;
            }
            if (px != startX || py != startY) finish();
            if (stroke.Empty()) stroke.Add(static_cast<int32_t>(px), static_cast<int32_t>(py));
            stroke.Add(static_cast<int32_t>(qx), static_cast<int32_t>(qy));
            if (qx != endX || qy != endY) finish();
            continue;
        }
        const double ax = CentreInPixels(a.x), ay = CentreInPixels(a.y);
        // Differences in doubles: exact, and int32 ends may be 2^32 apart.
        const double dx = (static_cast<double>(e.x) - static_cast<double>(a.x)) / static_cast<double>(u);
        const double dy = (static_cast<double>(e.y) - static_cast<double>(a.y)) / static_cast<double>(u);
        double t0, t1;
        if (!Draw2DInternal::SegmentClip::Parameters(ax, ay, dx, dy, static_cast<double>(farL),
                                                     static_cast<double>(farT), static_cast<double>(farR),
                                                     static_cast<double>(farB), t0, t1)) {
            finish();
            continue;
        }
        if (t0 > 0.0) finish();
        if (stroke.Empty()) stroke.Add(ZQTrunc((ax + t0 * dx) * 64.0), ZQTrunc((ay + t0 * dy) * 64.0));
        stroke.Add(ZQTrunc((ax + t1 * dx) * 64.0), ZQTrunc((ay + t1 * dy) * 64.0));
        if (t1 < 1.0) finish();
    }
    finish();
    if (drawn) im.Dirty();
}

}  // namespace

void CGraphics::Impl::StrokePolyline(const tagPOINT* points, unsigned int count, int64_t width64, FixedStroke::Cap c,
                                     FixedStroke::Join j, unsigned long colour, const CZQRect* clip, bool crisp) {
    StrokePoints(*this, points, count, width64, c, j, colour, clip, crisp);
}

void CGraphics::DrawHollowPolyline(const tagPOINT* points, unsigned int count, unsigned int width, unsigned int gap,
                                   unsigned long colour, LineCap cap, LineJoin join, const CZQRect* clip) {
    // Past the guard band's width limit the line covers the surface: no gap.
    const unsigned int limit = static_cast<unsigned int>(std::min<int64_t>(m_impl->StrokeWidthLimit(), INT32_MAX));
    m_impl->Stroke().Hole(gap < width && width <= limit ? static_cast<int32_t>(gap) * 64 : 0);
    CGraphics::DrawPolyline(points, count, width, colour, cap, join, clip);
    m_impl->Stroke().Hole(0);
}

void CGraphics::DrawPolylineFixed(const tagPOINT* points, unsigned int count, unsigned int width, unsigned int gap,
                                  unsigned long colour, LineCap cap, LineJoin join, const CZQRect* clip) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !points || count == 0 || width == 0) return;
    static const DistanceStroke::Cap caps[] = {DistanceStroke::CapButt, DistanceStroke::CapRound,
                                               DistanceStroke::CapSquare};
    static const DistanceStroke::Join joins[] = {DistanceStroke::JoinMiter, DistanceStroke::JoinRound,
                                                 DistanceStroke::JoinBevel};
    DistanceStroke::Style style;
    style.cap = caps[cap >= LINE_CAP_BUTT && cap <= LINE_CAP_SQUARE ? cap : LINE_CAP_ROUND];
    style.join = joins[join >= LINE_JOIN_MITER && join <= LINE_JOIN_BEVEL ? join : LINE_JOIN_ROUND];
    style.gap = gap < width ? gap : 0;
    std::vector<Impl::Fixed26>& run = im.fixedRun;
    run.resize(count);
    for (unsigned int i = 0; i < count; ++i) run[i] = Impl::Fixed26{points[i].x, points[i].y};
    im.DistancePolyline(run.data(), nullptr, count, width, style, colour, clip);
}

void CGraphics::Impl::DistancePolyline(const Fixed26* points, const int64_t* widths, unsigned int count, int64_t width,
                                       const DistanceStroke::Style& style, unsigned long colour, const CZQRect* clip) {
    const uint32_t word = PixelColour::ToPremultiplied(colour);
    if ((word >> 24) == 0) return;
    int64_t left, top, right, bottom;
    if (!ChangeablePixels(clip, left, top, right, bottom)) return;
    // Past the width limit a line covers the surface anyway: no gap.
    const int64_t limit = StrokeWidthLimit() * 64;
    DistanceStroke::Style s = style;
    if (width > limit) s.gap = 0;
    Flush();
    Distance().Draw(points, widths, count, std::min(width, limit), s, word, Target(left, top, right, bottom));
    Dirty();
}

void CGraphics::DrawTrapeziumLine(tagPOINT from, unsigned int fromWidth, tagPOINT to, unsigned int toWidth,
                                  unsigned long colour, bool bound) {
    m_impl->ForgetLabelTail();
    if (!m_impl->surface) return;
    cairo_t* cr = m_impl->cr;
    const cairo_antialias_t aa = bound ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT;
    const double w0 = m_impl->ClampWidth(fromWidth), w1 = m_impl->ClampWidth(toWidth);
    BandPoint a = PixelCentre(from.x, from.y), b = PixelCentre(to.x, to.y);
    if (w0 == w1) {
        if (m_impl->StrokeSegment(a, b, w0, CAIRO_LINE_CAP_ROUND, colour, aa))
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        return;
    }
    double t0, t1;
    if (!m_impl->Band().ClipSegment(a, b, std::max(w0, w1) / 2.0 + 2.0, t0, t1)) return;
    m_impl->Prepare(colour, aa);
    // The widths where the cut segment now ends.
    const double r0 = (w0 + (w1 - w0) * t0) / 2.0, r1 = (w0 + (w1 - w0) * t1) / 2.0;
    // The hull of the two end discs.
    TaperedHull::Append(cr, a.x, a.y, r0, b.x, b.y, r1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void CGraphics::Polygon(tagPOINT* points, unsigned long count, unsigned long colour) {
    m_impl->ForgetLabelTail();
    if (!m_impl->surface || !points || count == 0) return;
    if (count == 1) {
        // One crisp pixel: the one whose top-left corner is the point.
        const tagPOINT p = points[0];
        if (p.x < 0 || p.y < 0 || p.x >= m_impl->width || p.y >= m_impl->height) return;
        m_impl->Prepare(colour);
        cairo_rectangle(m_impl->cr, p.x, p.y, 1.0, 1.0);
        cairo_fill(m_impl->cr);
        return;
    }
    if (count == 2) {
        // A ring of no area would fill nothing; a one-pixel line between the
        // pixels of the two points keeps it visible, as the single point is.
        // Qualified: a derived surface that records calls sees one Polygon.
        CGraphics::DrawLine(CZQPoint(points[0]), CZQPoint(points[1]), 1, colour);
        return;
    }
    Impl& im = *m_impl;
    im.ring.resize(count);
    // Vertices on pixel corners: point (x, y) is cairo's (x, y), and the
    // guard band is in the same frame.
    for (unsigned long i = 0; i < count; ++i)
        im.ring[i] = BandPoint{static_cast<double>(points[i].x), static_cast<double>(points[i].y)};
    im.Band().ClipRing(im.ring.data(), im.ring.size(), im.clipped, im.scratch);
    if (im.clipped.size() < 3) return;
    im.Prepare(colour);
    cairo_t* cr = im.cr;
    cairo_move_to(cr, im.clipped[0].x, im.clipped[0].y);
    for (size_t i = 1; i < im.clipped.size(); ++i) cairo_line_to(cr, im.clipped[i].x, im.clipped[i].y);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
}

void CGraphics::FillPolygonFixed(const tagPOINT* points, const unsigned int* ringSizes, unsigned int ringCount,
                                 unsigned long colour, bool antialias, const CZQRect* clip) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !points || !ringSizes || ringCount == 0) return;
    const uint32_t word = PixelColour::ToPremultiplied(colour);
    if ((word >> 24) == 0) return;
    int64_t left, top, right, bottom;
    if (!im.ChangeablePixels(clip, left, top, right, bottom)) return;
    im.Flush();
    im.Fill().Fill(points, ringSizes, ringCount, word, antialias, im.Target(left, top, right, bottom));
    im.Dirty();
}

void CGraphics::Impl::PaintPattern(const CPixelBuffer& image, double originX, double originY, double angle,
                                   double scale, double opacity, bool antialias, const CZQRect* clip) {
    Impl& im = *this;
    im.Band().ClipRing(im.ring.data(), im.ring.size(), im.clipped, im.scratch);
    if (im.clipped.size() < 3) return;
    // Only read: the surface made over the image's pixels never draws into them.
    cairo_surface_t* src =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.Data())),
                                            CAIRO_FORMAT_ARGB32, image.Width(), image.Height(), image.Stride());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(src);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // The pattern's matrix maps the surface to the image: the inverse of
    // placing the image at the origin, turned and scaled.
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, originX, originY);
    cairo_matrix_rotate(&m, angle);
    cairo_matrix_scale(&m, scale, scale);
    const bool upright =
        angle == 0.0 && scale == 1.0 && originX == std::floor(originX) && originY == std::floor(originY);
    if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) {
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_filter(pattern, upright ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        // Without antialiasing the pixels whose middles lie inside.
        im.Prepare(0, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_t* cr = im.cr;
        if (clip) {
            cairo_rectangle(cr, clip->left, clip->top, static_cast<double>(clip->right) - clip->left + 1,
                            static_cast<double>(clip->bottom) - clip->top + 1);
            cairo_clip(cr);
        }
        cairo_move_to(cr, im.clipped[0].x, im.clipped[0].y);
        for (size_t i = 1; i < im.clipped.size(); ++i) cairo_line_to(cr, im.clipped[i].x, im.clipped[i].y);
        cairo_close_path(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, std::min(1.0, opacity));
        cairo_reset_clip(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(src);
}

void CGraphics::DrawPatternPolylineFixed(const tagPOINT* points, unsigned int count, bool ring, double width,
                                         const CPixelBuffer& image, double scale, double opacity, double step,
                                         const CZQRect* clip) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !points || count < 2 || image.Width() <= 0 || image.Height() <= 0) return;
    if (!(width > 0) || !(scale > 0) || !(opacity > 0) || !std::isfinite(width) || !std::isfinite(scale)) return;
    int64_t left, top, right, bottom;
    if (!im.ChangeablePixels(clip, left, top, right, bottom)) return;
    std::vector<double> xs, ys;
    PixelsOf(points, count, xs, ys);
    const Draw2DInternal::PatternStroke::Image source{image.Data(), image.Width(), image.Height(), image.Stride() / 4};
    im.Flush();
    Draw2DInternal::PatternStroke stroke;
    stroke.Draw(xs.data(), ys.data(), count, ring, std::min(width, static_cast<double>(im.StrokeWidthLimit())) / 2.0,
                source, scale, opacity, step, im.Target(left, top, right, bottom));
    im.Dirty();
}

void CGraphics::DrawSoftDashedPolylineFixed(const tagPOINT* points, unsigned int count, bool ring, double width,
                                            unsigned long colour, const double* dashes, unsigned int dashCount,
                                            double ramp, double step, double start, const CZQRect* clip) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !points || count < 2 || !dashes) return;
    if (!(width > 0) || !std::isfinite(width)) return;
    const uint32_t word = PixelColour::ToPremultiplied(colour);
    if ((word >> 24) == 0) return;
    int64_t left, top, right, bottom;
    if (!im.ChangeablePixels(clip, left, top, right, bottom)) return;
    std::vector<double> xs, ys;
    PixelsOf(points, count, xs, ys);
    im.Flush();
    Draw2DInternal::PatternStroke stroke;
    stroke.DrawDashes(xs.data(), ys.data(), count, ring,
                      std::min(width, static_cast<double>(im.StrokeWidthLimit())) / 2.0, dashes, dashCount, ramp, word,
                      1.0, step, start, im.Target(left, top, right, bottom));
    im.Dirty();
}

namespace {

bool PatternDrawn(const CPixelBuffer& image, double originX, double originY, double angle, double scale,
                  double opacity) {
    return image.Width() > 0 && image.Height() > 0 && scale > 0 && opacity > 0 && std::isfinite(originX) &&
           std::isfinite(originY) && std::isfinite(angle);
}

}  // namespace

void CGraphics::PatternPolygon(const tagPOINT* points, unsigned long count, const CPixelBuffer& image, double originX,
                               double originY, double angle, double scale, double opacity) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !points || count < 3 || !PatternDrawn(image, originX, originY, angle, scale, opacity)) return;
    im.ring.resize(count);
    for (unsigned long i = 0; i < count; ++i)
        im.ring[i] = BandPoint{static_cast<double>(points[i].x), static_cast<double>(points[i].y)};
    im.PaintPattern(image, originX, originY, angle, scale, opacity, true, nullptr);
}

void CGraphics::PatternPolygonFixed(const tagPOINT* points, unsigned long count, const CPixelBuffer& image,
                                    double originX, double originY, double angle, double scale, double opacity,
                                    bool antialias, const CZQRect* clip) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !points || count < 3 || !PatternDrawn(image, originX, originY, angle, scale, opacity)) return;
    int64_t left, top, right, bottom;
    if (!im.ChangeablePixels(clip, left, top, right, bottom)) return;
    im.ring.resize(count);
    for (unsigned long i = 0; i < count; ++i) im.ring[i] = BandPoint{points[i].x / 64.0, points[i].y / 64.0};
    im.PaintPattern(image, originX, originY, angle, scale, opacity, antialias, clip);
}

namespace {

/// Strokes the current path of cr with the dash pattern starting `offset`
/// into it: first each gap in its gap colour, then the dashes in colour.
/// The path is consumed.
void StrokeDashedRun(cairo_t* cr, const DashPattern& dash, double offset, const int* gapColours, int gapColourCount,
                     unsigned long colour) {
    double r, g, b, a;
    if (dash.Solid()) {
        cairo_set_dash(cr, nullptr, 0, 0.0);
    } else {
        if (gapColours && gapColourCount > 0) {
            for (int i = 0; i < dash.GapCount(); ++i) {
                const double len = dash.GapLength(i);
                if (len <= 0.0) continue;
                // A pattern that is "on" only along gap i.
                const double on[2] = {len, dash.Length() - len};
                const unsigned long gc = static_cast<uint32_t>(gapColours[i % gapColourCount]);
                PixelColour::ToRgba(gc, r, g, b, a);
                cairo_set_source_rgba(cr, r, g, b, a);
                cairo_set_dash(cr, on, on[1] > 0.0 ? 2 : 1, dash.Wrap(offset - dash.GapStart(i)));
                cairo_stroke_preserve(cr);
            }
        }
        cairo_set_dash(cr, dash.Lengths().data(), static_cast<int>(dash.Lengths().size()), offset);
    }
    PixelColour::ToRgba(colour, r, g, b, a);
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_stroke(cr);
}

}  // namespace

double CGraphics::DrawDashedline(tagPOINT* points, int count, int width, int* dashes, int dashCount, int* gapColours,
                                 int gapColourCount, unsigned long colour, double phase) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    DashPattern& dash = im.dash;
    dash.Assign(dashes, dashCount);
    const double start = dash.Wrap(phase);
    if (!points || count < 2) return dash.Solid() ? phase : start;
    const bool draw = im.surface != nullptr;
    if (draw) {
        im.Prepare(colour);
        cairo_set_line_cap(im.cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_width(im.cr, im.ClampWidth(width));
    }
    const GuardBand band = im.Band();
    const double extra = (draw ? im.ClampWidth(width) : 1.0) / 2.0 + 2.0;
    // Distance along the path, from its start.
    double along = 0.0;
    // A run is a stretch of consecutive visible pieces, stroked as one path
    // so that dashes bend round its corners.
    bool runOpen = false;
    double runOffset = 0.0;
    for (int i = 1; i < count; ++i) {
        BandPoint a = PixelCentre(points[i - 1].x, points[i - 1].y), b = PixelCentre(points[i].x, points[i].y);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        double t0, t1;
        if (draw && band.ClipSegment(a, b, extra, t0, t1)) {
            if (!(runOpen && t0 == 0.0)) {
                if (runOpen) StrokeDashedRun(im.cr, dash, runOffset, gapColours, gapColourCount, colour);
                runOffset = dash.Wrap(start + along + t0 * len);
                cairo_move_to(im.cr, a.x, a.y);
                runOpen = true;
            }
            cairo_line_to(im.cr, b.x, b.y);
            if (t1 < 1.0) {
                StrokeDashedRun(im.cr, dash, runOffset, gapColours, gapColourCount, colour);
                runOpen = false;
            }
        } else if (runOpen) {
            StrokeDashedRun(im.cr, dash, runOffset, gapColours, gapColourCount, colour);
            runOpen = false;
        }
        along += len;
    }
    if (runOpen) StrokeDashedRun(im.cr, dash, runOffset, gapColours, gapColourCount, colour);
    if (draw) cairo_set_dash(im.cr, nullptr, 0, 0.0);
    return dash.Solid() ? phase : dash.Wrap(start + along);
}

unsigned int CGraphics::DrawImageAlongLine(tagPOINT* points, unsigned int count, CPixelBuffer* image,
                                           unsigned int spacing, unsigned int turn, unsigned int offset,
                                           unsigned int transparency, unsigned int /*reserved*/,
                                           unsigned int position) {
    m_impl->ForgetLabelTail();
    if (!image || image->Width() <= 0 || image->Height() <= 0) return position;
    const int64_t period = spacing ? static_cast<int64_t>(spacing) : image->Width();
    const int64_t start = static_cast<int64_t>(position) % period;
    if (!points || count < 2) return static_cast<unsigned int>(start);
    Impl& im = *m_impl;
    cairo_t* cr = im.surface ? im.cr : nullptr;
    const double alpha = static_cast<double>(255u - std::min(transparency, 255u)) / 255.0;
    const double across = static_cast<double>(static_cast<int32_t>(offset));
    const int w = image->Width(), h = image->Height();
    cairo_surface_t* src = nullptr;
    if (cr && alpha > 0.0) {
        src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->Data()), CAIRO_FORMAT_ARGB32,
                                                  w, h, image->Stride());
        im.Prepare(0);
    }
    const GuardBand band = im.Band();
    const double half = static_cast<double>(period) / 2.0;
    const int64_t total = PathWalk::Walk(
        src ? &band : nullptr, points, count, std::hypot(w, h) / 2.0 + 2.0, across,
        [&](BandPoint a, BandPoint b, double len, int64_t rounded, double first, double last, int64_t along) {
            const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
            const int64_t segStart = (start + along) % period;
            for (int64_t n = PathWalk::FirstRepeat(first, segStart, half, period);; ++n) {
                const double s = static_cast<double>(n * period - segStart) + half;
                if (s > last) break;
                if (s < 0.0 || s >= static_cast<double>(rounded) || s < first) continue;
                const double t = s / static_cast<double>(rounded);
                const double cx = a.x + t * (b.x - a.x) - uy * across, cy = a.y + t * (b.y - a.y) + ux * across;
                cairo_identity_matrix(cr);
                if (turn == 0) {
                    // Upright images land on whole pixels and stay sharp.
                    // The centre pixel, and an even size reaching one pixel further left
                    // and up, as images anchored at a point do.
                    cairo_set_source_surface(cr, src, std::floor(cx) - w / 2, std::floor(cy) - h / 2);
                } else {
                    cairo_translate(cr, cx, cy);
                    cairo_rotate(cr, std::atan2(uy, ux));
                    cairo_set_source_surface(cr, src, -w / 2.0, -h / 2.0);
                    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                }
                cairo_paint_with_alpha(cr, alpha);
            }
        });
    if (src) {
        cairo_identity_matrix(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_surface_destroy(src);
    }
    return static_cast<unsigned int>((start + total) % period);
}

}  // namespace ZQ_Common
