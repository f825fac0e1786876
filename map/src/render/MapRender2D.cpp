#include "MapRender2D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MapView.h"
#include "RenderCommon.h"
#include "ZQTrunc.h"

namespace ZQ_Common {

using render::Anchor;
using render::Axis;
using render::CutLine;
using render::Keep;

namespace {

// A geographic point to a device point: the view's pixel plus the offset.
tagPOINT ToDevice(CZQMapView* view, const CZQPointDouble& gp, int32_t offsetX, int32_t offsetY) {
    return render::Offset(view->GpToVp(gp), offsetX, offsetY);
}

// A geographic point to a device point in 26.6 fixed point (1/64 pixel,
// whole pixels on pixel corners): the view's position plus the offset,
// saturated.
tagPOINT ToDeviceFixed(CZQMapView* view, const CZQPointDouble& gp, int32_t offsetX, int32_t offsetY) {
    const tagPOINT p = view->GpToVpFixed(gp);
    return tagPOINT{ZQClamp32(static_cast<int64_t>(p.x) + static_cast<int64_t>(offsetX) * 64),
                    ZQClamp32(static_cast<int64_t>(p.y) + static_cast<int64_t>(offsetY) * 64)};
}

std::vector<tagPOINT> ToDevice(CZQMapView* view, const CZQPointDouble* points, size_t count, int32_t offsetX,
                               int32_t offsetY) {
    std::vector<tagPOINT> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = ToDevice(view, points[i], offsetX, offsetY);
    return out;
}

// The cut lines of a scroll, the horizontal one first: a shape's part in
// the horizontal strip is drawn whole, and of the rest only the part in the
// vertical strip. Beyond the last line nothing is drawn.
int CutLinesOf(int cutType, int32_t cutX, int32_t cutY, CutLine* lines) {
    int n = 0;
    if (cutType & render::kCutBottomStrip)
        lines[n++] = CutLine{Axis::Y, Keep::High, cutY};
    else if (cutType & render::kCutTopStrip)
        lines[n++] = CutLine{Axis::Y, Keep::Low, cutY};
    if (cutType & render::kCutRightStrip)
        lines[n++] = CutLine{Axis::X, Keep::High, cutX};
    else if (cutType & render::kCutLeftStrip)
        lines[n++] = CutLine{Axis::X, Keep::Low, cutX};
    return n;
}

// The ring's part on the kept side of the first line is filled first, then
// the rest goes on to the next line. Of a High line a ring keeps only the
// part with coordinates > at: a vertex on the line goes to the low side. The
// drawing library fills with vertices on pixel corners, so the two pieces,
// which meet on the line, tile without a seam. Degenerate pieces (one or two
// points) are filled all the same.
// `fill(points, count)` fills one piece.
template <class Fill>
void FillCut(tagPOINT* ring, int count, const CutLine* lines, int n, const Fill& fill) {
    if (n == 0) return;
    std::vector<tagPOINT> low(2 * static_cast<size_t>(count));
    std::vector<tagPOINT> high(2 * static_cast<size_t>(count));
    int nLow = 0;
    int nHigh = 0;
    render::SplitRing(ring, count, lines[0].axis, lines[0].at, low.data(), nLow, high.data(), nHigh);
    const bool keepHigh = lines[0].keep == Keep::High;
    tagPOINT* kept = keepHigh ? high.data() : low.data();
    tagPOINT* rest = keepHigh ? low.data() : high.data();
    const int nKept = keepHigh ? nHigh : nLow;
    const int nRest = keepHigh ? nLow : nHigh;
    if (nKept > 0) fill(kept, static_cast<unsigned long>(nKept));
    if (nRest > 0) FillCut(rest, nRest, lines + 1, n - 1, fill);
}

}  // namespace

CZQMapRender2D::CZQMapRender2D(unsigned int width, unsigned int height, CZQMapView* view)
    : CZQMapRender(width, height, view) {}
CZQMapRender2D::CZQMapRender2D(const CZQMapRender2D& other) = default;
CZQMapRender2D& CZQMapRender2D::operator=(const CZQMapRender2D& other) = default;
CZQMapRender2D::~CZQMapRender2D() {}

// ------------------------------------------------------------------ cutting

void CZQMapRender2D::SetCutType(int dx, int dy) {
    m_cutType = 0;
    m_moveDirection = tagPOINT{dx, dy};
    // Read only for a negative scroll; unbound, the renderer's own screen
    // size stands in for the surface's.
    auto width = [this]() -> int64_t { return m_graphics ? m_graphics->Width() : int64_t{m_maxX} + 1; };
    auto height = [this]() -> int64_t { return m_graphics ? m_graphics->Height() : int64_t{m_maxY} + 1; };
    if (dx < 0) {
        m_cutType = render::kCutRightStrip;
        m_cutX = ZQClamp32(static_cast<int64_t>(dx) - render::kCutMargin + width());
    } else {
        m_cutType = render::kCutLeftStrip;
        m_cutX = ZQClamp32(static_cast<int64_t>(dx) + render::kCutMargin);
    }
    if (dy < 0) {
        m_cutType |= render::kCutBottomStrip;
        m_cutY = ZQClamp32(static_cast<int64_t>(dy) - render::kCutMargin + height());
    } else {
        m_cutType |= render::kCutTopStrip;
        m_cutY = ZQClamp32(static_cast<int64_t>(dy) + render::kCutMargin);
    }
    if (dx == 0 && dy == 0) m_cutType = 0;
}

void CZQMapRender2D::Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                          unsigned long colour, CZQRect* clip) {
    if (m_graphics == nullptr) return;
    tagPOINT a = ToDevice(m_mapView, from, m_offsetX, m_offsetY);
    tagPOINT b = ToDevice(m_mapView, to, m_offsetX, m_offsetY);
    if (!clip->Intersect(a, b)) return;
    if (m_cutType != 0)
        DrawLine(a, b, width, colour);
    else
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(b), width, colour);
}

void CZQMapRender2D::Line(const CZQPointDouble& from, const CZQPointDouble& to, unsigned int width,
                          unsigned long colour) {
    if (m_graphics == nullptr) return;
    const tagPOINT a = ToDevice(m_mapView, from, m_offsetX, m_offsetY);
    const tagPOINT b = ToDevice(m_mapView, to, m_offsetX, m_offsetY);
    if (m_cutType != 0)
        DrawLine(a, b, width, colour);
    else
        m_graphics->DrawLine(CZQPoint(a), CZQPoint(b), width, colour);
}

void CZQMapRender2D::DrawLine(tagPOINT a, tagPOINT b, unsigned int width, unsigned long colour) {
    // The part beyond the horizontal line goes on to the vertical line
    // first, then the part in the horizontal strip is drawn; the two pieces
    // share the crossing. Beyond the last line nothing is drawn. Written out
    // for the two lines rather than as a loop over them: this runs for every
    // segment of a scrolled frame, and so it inlines whole.
    CutLine lines[2];
    const int n = CutLinesOf(m_cutType, m_cutX, m_cutY, lines);
    CGraphics* graphics = m_graphics;
    const auto draw = [graphics, width, colour](const tagPOINT& p, const tagPOINT& q) {
        graphics->DrawLine(CZQPoint(p), CZQPoint(q), width, colour);
    };
    const auto drop = [](const tagPOINT&, const tagPOINT&) {};
    const auto second = [&](const tagPOINT& p, const tagPOINT& q) {
        if (n == 2) render::CutSegment(p, q, lines[1], drop, draw);
    };
    if (n > 0) render::CutSegment(a, b, lines[0], second, draw);
}

namespace {

// The strips of a scroll as clip rectangles (surface pixels) with the sides
// a segment cut keeps (a point on a cut line is inside): the horizontal
// strip, then the vertical one less the rows of the first, so that no pixel
// is drawn twice. Returns how many.
int StripClips(int cutType, int32_t cutX, int32_t cutY, CZQRect* clips) {
    CutLine lines[2];
    const int n = CutLinesOf(cutType, cutX, cutY, lines);
    CZQRect rest(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    for (int k = 0; k < n; ++k) {
        CZQRect strip = rest;
        int32_t& low = lines[k].axis == Axis::X ? strip.left : strip.top;
        int32_t& high = lines[k].axis == Axis::X ? strip.right : strip.bottom;
        if (lines[k].keep == Keep::Low)
            high = lines[k].at;
        else
            low = lines[k].at;
        clips[k] = strip;
        int32_t& restLow = lines[k].axis == Axis::X ? rest.left : rest.top;
        int32_t& restHigh = lines[k].axis == Axis::X ? rest.right : rest.bottom;
        if (lines[k].keep == Keep::Low)
            restLow = ZQClamp32(static_cast<int64_t>(lines[k].at) + 1);
        else
            restHigh = ZQClamp32(static_cast<int64_t>(lines[k].at) - 1);
    }
    return n;
}

}  // namespace

void CZQMapRender2D::DrawPolyline(CZQPointDouble* points, unsigned int count, double width, unsigned long colour,
                                  CGraphics::LineCap cap, CGraphics::LineJoin join) {
    StrokePolyline(points, count, width, 0, colour, cap, join);
}

void CZQMapRender2D::DrawHollowPolyline(CZQPointDouble* points, unsigned int count, unsigned int width,
                                        unsigned int gap, unsigned long colour, CGraphics::LineCap cap,
                                        CGraphics::LineJoin join) {
    StrokePolyline(points, count, width, gap, colour, cap, join);
}

void CZQMapRender2D::StrokePolyline(CZQPointDouble* points, unsigned int count, double width, double gap,
                                    unsigned long colour, CGraphics::LineCap cap, CGraphics::LineJoin join) {
    if (m_graphics == nullptr || count == 0 || !(width > 0)) return;
    if (!m_subPixel) {
        // Whole pixels: the points GpToVp gives, the width truncated (at
        // least 1), through the whole-pixel strokes.
        const int32_t whole = ZQTrunc(width);
        const unsigned int w = whole < 1 ? 1u : static_cast<unsigned int>(whole);
        const unsigned int g = gap > 0 ? static_cast<unsigned int>(ZQTrunc(gap)) : 0u;
        m_device.resize(count);
        for (unsigned int i = 0; i < count; ++i) m_device[i] = ToDevice(m_mapView, points[i], m_offsetX, m_offsetY);
        const auto stroke = [&](const CZQRect* clip) {
            if (g > 0)
                m_graphics->DrawHollowPolyline(m_device.data(), count, w, g, colour, cap, join, clip);
            else
                m_graphics->DrawPolyline(m_device.data(), count, w, colour, cap, join, clip);
        };
        if (m_cutType == 0) {
            stroke(nullptr);
            return;
        }
        CZQRect clips[2];
        const int n = StripClips(m_cutType, m_cutX, m_cutY, clips);
        for (int k = 0; k < n; ++k) stroke(&clips[k]);
        return;
    }
    const int32_t fixedWidth = ZQTrunc(width * 64.0), fixedGap = gap > 0 ? ZQTrunc(gap * 64.0) : 0;
    if (fixedWidth <= 0) return;
    m_device.resize(count);
    for (unsigned int i = 0; i < count; ++i) m_device[i] = ToDeviceFixed(m_mapView, points[i], m_offsetX, m_offsetY);
    const unsigned int w = static_cast<unsigned int>(fixedWidth), g = static_cast<unsigned int>(fixedGap);
    if (m_cutType == 0) {
        m_graphics->DrawPolylineFixed(m_device.data(), count, w, g, colour, cap, join, nullptr);
        return;
    }
    CZQRect clips[2];
    const int n = StripClips(m_cutType, m_cutX, m_cutY, clips);
    for (int k = 0; k < n; ++k)
        m_graphics->DrawPolylineFixed(m_device.data(), count, w, g, colour, cap, join, &clips[k]);
}

void CZQMapRender2D::FillPolygon(CZQPointDouble* points, const unsigned int* ringSizes, unsigned int ringCount,
                                 unsigned long colour, bool antialias) {
    if (m_graphics == nullptr || points == nullptr || ringSizes == nullptr || ringCount == 0) return;
    size_t total = 0;
    for (unsigned int k = 0; k < ringCount; ++k) total += ringSizes[k];
    m_device.resize(total);
    if (m_subPixel) {
        for (size_t i = 0; i < total; ++i) m_device[i] = ToDeviceFixed(m_mapView, points[i], m_offsetX, m_offsetY);
    } else {
        // Whole pixels: vertices on the pixel corners GpToVp gives.
        for (size_t i = 0; i < total; ++i) {
            const tagPOINT p = ToDevice(m_mapView, points[i], m_offsetX, m_offsetY);
            m_device[i] =
                tagPOINT{ZQClamp32(static_cast<int64_t>(p.x) * 64), ZQClamp32(static_cast<int64_t>(p.y) * 64)};
        }
    }
    if (m_cutType == 0) {
        m_graphics->FillPolygonFixed(m_device.data(), ringSizes, ringCount, colour, antialias, nullptr);
        return;
    }
    CZQRect clips[2];
    const int n = StripClips(m_cutType, m_cutX, m_cutY, clips);
    for (int k = 0; k < n; ++k)
        m_graphics->FillPolygonFixed(m_device.data(), ringSizes, ringCount, colour, antialias, &clips[k]);
}

void CZQMapRender2D::DrawDashedPolyline(CZQPointDouble* points, unsigned int count, unsigned int width,
                                        unsigned long colour, int* dashes, int dashCount, CGraphics::LineCap cap,
                                        CGraphics::LineJoin join) {
    if (m_graphics == nullptr || count == 0) return;
    m_device.resize(count);
    for (unsigned int i = 0; i < count; ++i) m_device[i] = ToDevice(m_mapView, points[i], m_offsetX, m_offsetY);
    if (m_cutType == 0) {
        m_graphics->DrawDashedPolyline(m_device.data(), count, width, colour, dashes, dashCount, cap, join, nullptr);
        return;
    }
    CZQRect clips[2];
    const int n = StripClips(m_cutType, m_cutX, m_cutY, clips);
    for (int k = 0; k < n; ++k)
        m_graphics->DrawDashedPolyline(m_device.data(), count, width, colour, dashes, dashCount, cap, join, &clips[k]);
}

// ----------------------------------------------------------------- polygons

void CZQMapRender2D::Polygon(CZQPointDouble* points, unsigned int count, unsigned long colour) {
    if (m_graphics == nullptr || count == 0) return;
    std::vector<tagPOINT> ring = ToDevice(m_mapView, points, count, m_offsetX, m_offsetY);
    if (m_cutType == 0) {
        m_graphics->Polygon(ring.data(), count, colour);
        return;
    }
    // Without a horizontal strip nothing is filled.
    if ((m_cutType & render::kCutHorizontalStrips) == 0) return;
    CutLine lines[2];
    const int n = CutLinesOf(m_cutType, m_cutX, m_cutY, lines);
    CGraphics* graphics = m_graphics;
    FillCut(ring.data(), static_cast<int>(count), lines, n,
            [graphics, colour](tagPOINT* piece, unsigned long size) { graphics->Polygon(piece, size, colour); });
}

void CZQMapRender2D::PatternPolygon(CZQPointDouble* points, unsigned int count, const CPixelBuffer& image,
                                    double originX, double originY, double angle, double scale, double opacity,
                                    bool antialias) {
    if (m_graphics == nullptr || count < 3) return;
    if (m_subPixel) {
        m_device.resize(count);
        for (unsigned int i = 0; i < count; ++i)
            m_device[i] = ToDeviceFixed(m_mapView, points[i], m_offsetX, m_offsetY);
        const double fx = originX + m_offsetX, fy = originY + m_offsetY;
        if (m_cutType == 0) {
            m_graphics->PatternPolygonFixed(m_device.data(), count, image, fx, fy, angle, scale, opacity, antialias,
                                            nullptr);
            return;
        }
        CZQRect clips[2];
        const int n = StripClips(m_cutType, m_cutX, m_cutY, clips);
        for (int k = 0; k < n; ++k)
            m_graphics->PatternPolygonFixed(m_device.data(), count, image, fx, fy, angle, scale, opacity, antialias,
                                            &clips[k]);
        return;
    }
    std::vector<tagPOINT> ring = ToDevice(m_mapView, points, count, m_offsetX, m_offsetY);
    const double x = originX + m_offsetX, y = originY + m_offsetY;
    CGraphics* graphics = m_graphics;
    auto fill = [&](tagPOINT* piece, unsigned long size) {
        graphics->PatternPolygon(piece, size, image, x, y, angle, scale, opacity);
    };
    if (m_cutType == 0) {
        fill(ring.data(), count);
        return;
    }
    if ((m_cutType & render::kCutHorizontalStrips) == 0) return;
    CutLine lines[2];
    const int n = CutLinesOf(m_cutType, m_cutX, m_cutY, lines);
    FillCut(ring.data(), static_cast<int>(count), lines, n, fill);
}

void CZQMapRender2D::StripLine(CZQPointDouble* points, unsigned int count, const CZQPointDouble* within,
                               const std::function<void(const CZQRect&)>& paint) {
    m_device.resize(count);
    for (unsigned int i = 0; i < count; ++i) m_device[i] = ToDeviceFixed(m_mapView, points[i], m_offsetX, m_offsetY);
    CZQRect box(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    if (within) {
        // The pixels whose centres (64 i + 32) lie in [low, high).
        const tagPOINT a = ToDeviceFixed(m_mapView, within[0], m_offsetX, m_offsetY);
        const tagPOINT b = ToDeviceFixed(m_mapView, within[1], m_offsetX, m_offsetY);
        const auto first = [](int64_t low) {
            const int64_t n = low - 32 + 63;  // ceil((low - 32) / 64) as a floor
            return ZQClamp32(n >= 0 ? n / 64 : -((-n + 63) / 64));
        };
        const int64_t x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y),
                      y1 = std::max(a.y, b.y);
        box = CZQRect(first(x0), first(y0), ZQClamp32(static_cast<int64_t>(first(x1)) - 1),
                      ZQClamp32(static_cast<int64_t>(first(y1)) - 1));
    }
    const auto within_ = [&](const CZQRect& clip) {
        CZQRect both(std::max(clip.left, box.left), std::max(clip.top, box.top), std::min(clip.right, box.right),
                     std::min(clip.bottom, box.bottom));
        if (both.left > both.right || both.top > both.bottom) return;
        paint(both);
    };
    if (m_cutType == 0) {
        within_(CZQRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
        return;
    }
    CZQRect clips[2];
    const int n = StripClips(m_cutType, m_cutX, m_cutY, clips);
    for (int k = 0; k < n; ++k) within_(clips[k]);
}

void CZQMapRender2D::DrawPatternPolyline(CZQPointDouble* points, unsigned int count, bool ring, double width,
                                         const CPixelBuffer& image, double scale, double opacity, double step,
                                         const CZQPointDouble* within) {
    if (m_graphics == nullptr || points == nullptr || count < 2 || !m_subPixel) return;
    StripLine(points, count, within, [&](const CZQRect& clip) {
        m_graphics->DrawPatternPolylineFixed(m_device.data(), count, ring, width, image, scale, opacity, step, &clip);
    });
}

void CZQMapRender2D::DrawSoftDashedPolyline(CZQPointDouble* points, unsigned int count, bool ring, double width,
                                            unsigned long colour, const double* dashes, unsigned int dashCount,
                                            double ramp, double step, double start, const CZQPointDouble* within) {
    if (m_graphics == nullptr || points == nullptr || count < 2 || !m_subPixel) return;
    StripLine(points, count, within, [&](const CZQRect& clip) {
        m_graphics->DrawSoftDashedPolylineFixed(m_device.data(), count, ring, width, colour, dashes, dashCount, ramp,
                                                step, start, &clip);
    });
}

// ------------------------------------------------------------------- images

void CZQMapRender2D::DrawImageBottomCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    if (m_graphics == nullptr) return;
    render::DrawImageAt(m_graphics, ToDevice(m_mapView, at, m_offsetX, m_offsetY), image, source, Anchor::BottomCenter);
}

void CZQMapRender2D::DrawImageRightCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    if (m_graphics == nullptr) return;
    render::DrawImageAt(m_graphics, ToDevice(m_mapView, at, m_offsetX, m_offsetY), image, source, Anchor::RightCenter);
}

void CZQMapRender2D::DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source) {
    if (m_graphics == nullptr) return;
    render::DrawImageAt(m_graphics, ToDevice(m_mapView, at, m_offsetX, m_offsetY), image, source, Anchor::Center);
}

void CZQMapRender2D::DrawImageCenter(CZQPointDouble& at, CPixelBuffer* image, CZQRect* source, CZQRect* clip) {
    if (m_graphics == nullptr) return;
    const tagPOINT p = ToDevice(m_mapView, at, m_offsetX, m_offsetY);
    // Without a clip the top-down form is the plain one, without an origin.
    if (clip == nullptr)
        render::DrawImageAt(m_graphics, p, image, source, Anchor::Center);
    else
        render::DrawImageCenterPinned(m_graphics, p, image, source, clip);
}

// ------------------------------------------------------ dashes and paths

void CZQMapRender2D::DrawDashedline(CZQPointDouble* points, int count, int width, int* dashes, int dashCount,
                                    int* gapColours, int gapColourCount, unsigned long colour, double phase) {
    if (m_graphics == nullptr) return;
    const int n = count < 0 ? 0 : count;
    std::vector<tagPOINT> screen = ToDevice(m_mapView, points, static_cast<size_t>(n), m_offsetX, m_offsetY);
    m_graphics->DrawDashedline(screen.data(), n, width, dashes, dashCount, gapColours, gapColourCount, colour, phase);
}

void CZQMapRender2D::DrawDashedline(CZQPointDouble from, CZQPointDouble to, int width, int* dashes, int dashCount,
                                    int* gapColours, int gapColourCount, unsigned long colour, double phase,
                                    CZQRect* clip) {
    if (m_graphics == nullptr) return;
    tagPOINT segment[2] = {ToDevice(m_mapView, from, m_offsetX, m_offsetY),
                           ToDevice(m_mapView, to, m_offsetX, m_offsetY)};
    if (!clip->Intersect(segment[0], segment[1])) return;
    m_graphics->DrawDashedline(segment, 2, width, dashes, dashCount, gapColours, gapColourCount, colour, phase);
}

void CZQMapRender2D::PolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width,
                                   unsigned long colour) {
    Polyline(points, count, width, colour);
}

void CZQMapRender2D::DrawTextAlongLine(CZQFont* font, const std::wstring& text, CZQPointDouble* points,
                                       unsigned int count, unsigned int spacing, unsigned int position) {
    if (m_graphics == nullptr) return;
    std::vector<tagPOINT> screen = ToDevice(m_mapView, points, count, m_offsetX, m_offsetY);
    m_graphics->DrawTextAlongLine(font, text, screen.data(), count, spacing, position);
}

void CZQMapRender2D::DrawImageAlongLine(CZQPointDouble* points, unsigned int count, CPixelBuffer* image,
                                        unsigned int spacing, unsigned int turn, unsigned int offset,
                                        unsigned int transparency, unsigned int reserved, unsigned int position) {
    if (m_graphics == nullptr) return;
    std::vector<tagPOINT> screen = ToDevice(m_mapView, points, count, m_offsetX, m_offsetY);
    m_graphics->DrawImageAlongLine(screen.data(), count, image, spacing, turn, offset, transparency, reserved,
                                   position);
}

}  // namespace ZQ_Common
