// The cairo surface behind CGraphics.
#include "Graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "internal/DashPattern.h"
#include "internal/GuardBand.h"
#include "internal/PixelColour.h"

namespace ZQ_Common {

using Draw2DInternal::BandPoint;
using Draw2DInternal::DashPattern;
using Draw2DInternal::GuardBand;
using Draw2DInternal::PixelColour;

namespace {

/// How far beyond the surface the guard band reaches before any line width
/// is added: enough for antialiasing, small enough for cairo's fixed point.
constexpr double kBandMargin = 4.0;

}  // namespace

struct CGraphics::Impl {
    cairo_surface_t* surface = nullptr;
    /// One drawing context for the surface's lifetime: creating a cairo_t
    /// per call would cost more than a short stroke does.
    cairo_t* cr = nullptr;
    int width = 0;
    int height = 0;
    /// Scratch rings for polygon clipping, kept to avoid per-call allocation.
    std::vector<BandPoint> ring, clipped, scratch;
    DashPattern dash;

    ~Impl() { Release(); }

    void Release() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
        cr = nullptr;
        surface = nullptr;
        width = height = 0;
    }

    bool Create(int w, int h) {
        Release();
        if (w <= 0 || h <= 0) return false;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return false;
        }
        cairo_t* c = cairo_create(s);
        if (cairo_status(c) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(c);
            cairo_surface_destroy(s);
            return false;
        }
        surface = s;
        cr = c;
        width = w;
        height = h;
        return true;
    }

    uint32_t* Row(int y) const {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                           static_cast<size_t>(y) * cairo_image_surface_get_stride(surface));
    }
    int Stride() const { return surface ? cairo_image_surface_get_stride(surface) : 0; }
    /// Before the pixels are read or written directly.
    void Flush() const {
        if (surface) cairo_surface_flush(surface);
    }
    GuardBand Band() const { return GuardBand(width, height, kBandMargin); }
    /// Widths beyond a few surface diagonals look the same as the clamp
    /// (they cover the whole surface near the line) and would push the
    /// geometry out of cairo's range.
    double ClampWidth(double w) const {
        const double limit = 4.0 * std::sqrt(static_cast<double>(width) * width +
                                              static_cast<double>(height) * height) + 16.0;
        return std::min(std::max(w, 1.0), limit);
    }
    /// Resets the context to plain antialiased OVER drawing in colour.
    void Prepare(unsigned long colour, cairo_antialias_t aa = CAIRO_ANTIALIAS_DEFAULT) const {
        double r, g, b, a;
        PixelColour::ToRgba(colour, r, g, b, a);
        cairo_new_path(cr);
        cairo_set_dash(cr, nullptr, 0, 0.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_antialias(cr, aa);
        cairo_set_source_rgba(cr, r, g, b, a);
    }
    /// A round-ended stroke from a to b (pixel-centre coordinates, already
    /// offset by half a pixel), cut to the guard band.
    void StrokeSegment(BandPoint a, BandPoint b, double w, cairo_line_cap_t cap) const {
        double t0, t1;
        if (!Band().ClipSegment(a, b, w / 2.0 + 2.0, t0, t1)) return;
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_set_line_width(cr, w);
        cairo_set_line_cap(cr, cap);
        cairo_stroke(cr);
    }
    /// After the pixels were written directly.
    void Dirty() const {
        if (surface) cairo_surface_mark_dirty(surface);
    }
};

namespace {

/// Where a block copy lands: surface columns [x0, x1) and rows [y0, y1), the
/// source pixel of surface pixel (x, y) being (x − offX, y − offY).
struct BlockPlan {
    int64_t x0, y0, x1, y1;
    int64_t offX, offY;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

/// The common placement rules of both DrawImage forms, in 64 bits so that
/// no int32 rectangle or point can overflow.
BlockPlan PlanBlock(const CZQRect* dest, int surfW, int surfH, const CZQRect* source, int srcW, int srcH,
                    const CZQPoint* origin) {
    const CZQRect whole(0, 0, srcW - 1, srcH - 1);
    const CZQRect& src = source ? *source : whole;
    const CZQRect surf(0, 0, surfW - 1, surfH - 1);
    const CZQRect& dst = dest ? *dest : surf;
    BlockPlan p{0, 0, 0, 0, 0, 0};
    if (dst.IsEmpty()) return p;
    int64_t x0 = dst.left, y0 = dst.top;
    int64_t x1 = static_cast<int64_t>(dst.right) + 1, y1 = static_cast<int64_t>(dst.bottom) + 1;
    if (origin) {
        // The source rectangle is the block; it is placed at origin and cut
        // to dest.
        if (src.IsEmpty()) return p;
        p.offX = static_cast<int64_t>(origin->x) - src.left;
        p.offY = static_cast<int64_t>(origin->y) - src.top;
        x0 = std::max<int64_t>(x0, src.left + p.offX);
        y0 = std::max<int64_t>(y0, src.top + p.offY);
        x1 = std::min<int64_t>(x1, static_cast<int64_t>(src.right) + 1 + p.offX);
        y1 = std::min<int64_t>(y1, static_cast<int64_t>(src.bottom) + 1 + p.offY);
    } else {
        // A block of dest's size, read from source's top-left corner.
        p.offX = static_cast<int64_t>(dst.left) - src.left;
        p.offY = static_cast<int64_t>(dst.top) - src.top;
    }
    // Inside the surface and inside the source image.
    x0 = std::max<int64_t>({x0, 0, p.offX});
    y0 = std::max<int64_t>({y0, 0, p.offY});
    x1 = std::min<int64_t>({x1, surfW, srcW + p.offX});
    y1 = std::min<int64_t>({y1, surfH, srcH + p.offY});
    p.x0 = x0;
    p.y0 = y0;
    p.x1 = x1;
    p.y1 = y1;
    return p;
}

}  // namespace

CGraphics::CGraphics() : m_impl(new Impl) {}

CGraphics::CGraphics(const CGraphics& other) : m_impl(new Impl) { *this = other; }

CGraphics& CGraphics::operator=(const CGraphics& other) {
    if (this == &other) return *this;
    if (!m_impl->Create(other.m_impl->width, other.m_impl->height)) return *this;
    other.m_impl->Flush();
    const size_t rowBytes = static_cast<size_t>(m_impl->width) * 4;
    for (int y = 0; y < m_impl->height; ++y) std::memcpy(m_impl->Row(y), other.m_impl->Row(y), rowBytes);
    m_impl->Dirty();
    return *this;
}

CGraphics::~CGraphics() { delete m_impl; }

bool CGraphics::Initialize(int width, int height, unsigned long colour) {
    if (!m_impl->Create(width, height)) return false;
    CGraphics::ClearColor(colour);
    return true;
}

int CGraphics::Width() const { return m_impl->width; }
int CGraphics::Height() const { return m_impl->height; }
CZQRect CGraphics::GetRect() const { return CZQRect(0, 0, m_impl->width - 1, m_impl->height - 1); }

unsigned long CGraphics::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_impl->width || y >= m_impl->height) return 0xFF000000ul;
    m_impl->Flush();
    return PixelColour::FromPremultiplied(m_impl->Row(y)[x]);
}

unsigned char* CGraphics::Data() {
    if (!m_impl->surface) return nullptr;
    m_impl->Flush();
    return cairo_image_surface_get_data(m_impl->surface);
}

const unsigned char* CGraphics::Data() const {
    if (!m_impl->surface) return nullptr;
    m_impl->Flush();
    return cairo_image_surface_get_data(m_impl->surface);
}

int CGraphics::Stride() const { return m_impl->Stride(); }

void CGraphics::MarkDirty() { m_impl->Dirty(); }

void CGraphics::ToRGB565(uint16_t* dst, int dstStride) const {
    if (!m_impl->surface || !dst) return;
    m_impl->Flush();
    for (int y = 0; y < m_impl->height; ++y) {
        const uint32_t* src = m_impl->Row(y);
        uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(dst) +
                                                    static_cast<size_t>(y) * static_cast<size_t>(dstStride));
        for (int x = 0; x < m_impl->width; ++x) {
            // Premultiplied channels already are the colour over black.
            const uint32_t p = src[x];
            const uint32_t r = (p >> 16) & 0xFFu, g = (p >> 8) & 0xFFu, b = p & 0xFFu;
            // Rounded 8 → 5 and 8 → 6 bit reductions.
            const uint32_t r5 = (r * 249 + 1014) >> 11;
            const uint32_t g6 = (g * 253 + 505) >> 10;
            const uint32_t b5 = (b * 249 + 1014) >> 11;
            out[x] = static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
        }
    }
}

bool CGraphics::SavePng(const std::string& path) const {
    if (!m_impl->surface) return false;
    m_impl->Flush();
    return cairo_surface_write_to_png(m_impl->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void CGraphics::ClearColor(unsigned long colour) {
    if (!m_impl->surface) return;
    m_impl->Flush();
    const uint32_t word = PixelColour::ToPremultiplied(colour);
    for (int y = 0; y < m_impl->height; ++y) std::fill_n(m_impl->Row(y), m_impl->width, word);
    m_impl->Dirty();
}

void CGraphics::DrawImage(CZQRect* dest, CPixelBuffer* image, CZQRect* source, CZQPoint* origin) {
    if (!m_impl->surface || !image || image->Width() <= 0 || image->Height() <= 0) return;
    const BlockPlan p =
        PlanBlock(dest, m_impl->width, m_impl->height, source, image->Width(), image->Height(), origin);
    if (p.Empty()) return;
    m_impl->Flush();
    const unsigned char* base = reinterpret_cast<const unsigned char*>(image->Data());
    for (int64_t y = p.y0; y < p.y1; ++y) {
        const uint32_t* src =
            reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y - p.offY) * image->Stride()) - p.offX;
        uint32_t* dst = m_impl->Row(static_cast<int>(y));
        for (int64_t x = p.x0; x < p.x1; ++x) dst[x] = PixelColour::Over(src[x], dst[x]);
    }
    m_impl->Dirty();
}

void CGraphics::DrawImage(CZQRect* dest, CGraphics* source, CZQRect* sourceRect, CZQPoint* origin) {
    if (!m_impl->surface || !source || !source->m_impl->surface) return;
    const Impl& s = *source->m_impl;
    const BlockPlan p = PlanBlock(dest, m_impl->width, m_impl->height, sourceRect, s.width, s.height, origin);
    if (p.Empty()) return;
    s.Flush();
    m_impl->Flush();
    const size_t bytes = static_cast<size_t>(p.x1 - p.x0) * 4;
    // memmove and the row order keep even a copy within one surface right.
    const bool upward = source == this && p.offY > 0;
    for (int64_t i = 0; i < p.y1 - p.y0; ++i) {
        const int64_t y = upward ? p.y1 - 1 - i : p.y0 + i;
        std::memmove(m_impl->Row(static_cast<int>(y)) + p.x0, s.Row(static_cast<int>(y - p.offY)) + (p.x0 - p.offX),
                     bytes);
    }
    m_impl->Dirty();
}

namespace {

/// The centre of pixel p, where lines and polygon vertices lie.
inline BandPoint Centre(int32_t x, int32_t y) { return BandPoint{x + 0.5, y + 0.5}; }

}  // namespace

void CGraphics::DrawLine(CZQPoint from, CZQPoint to, unsigned int width, unsigned long colour) {
    if (!m_impl->surface) return;
    m_impl->Prepare(colour);
    m_impl->StrokeSegment(Centre(from.x, from.y), Centre(to.x, to.y), m_impl->ClampWidth(width),
                          CAIRO_LINE_CAP_ROUND);
}

void CGraphics::DrawTrapeziumLine(tagPOINT from, unsigned int fromWidth, tagPOINT to, unsigned int toWidth,
                                  unsigned long colour, bool bound) {
    if (!m_impl->surface) return;
    cairo_t* cr = m_impl->cr;
    m_impl->Prepare(colour, bound ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
    const double w0 = m_impl->ClampWidth(fromWidth), w1 = m_impl->ClampWidth(toWidth);
    BandPoint a = Centre(from.x, from.y), b = Centre(to.x, to.y);
    if (w0 == w1) {
        m_impl->StrokeSegment(a, b, w0, CAIRO_LINE_CAP_ROUND);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        return;
    }
    double t0, t1;
    if (!m_impl->Band().ClipSegment(a, b, std::max(w0, w1) / 2.0 + 2.0, t0, t1)) return;
    // The widths where the cut segment now ends.
    const double r0 = (w0 + (w1 - w0) * t0) / 2.0, r1 = (w0 + (w1 - w0) * t1) / 2.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d <= std::fabs(r0 - r1)) {
        // One end's disc holds the other: the shape is that disc.
        const BandPoint& c = r0 >= r1 ? a : b;
        cairo_arc(cr, c.x, c.y, std::max(r0, r1), 0.0, 2.0 * M_PI);
    } else {
        // The hull of the two end discs: arcs joined by the outer tangents.
        const double phi = std::atan2(dy, dx);
        const double alpha = std::acos((r0 - r1) / d);
        cairo_arc(cr, a.x, a.y, r0, phi + alpha, phi + 2.0 * M_PI - alpha);
        cairo_arc(cr, b.x, b.y, r1, phi - alpha, phi + alpha);
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void CGraphics::Polygon(tagPOINT* points, unsigned long count, unsigned long colour) {
    if (!m_impl->surface || !points || count == 0) return;
    if (count == 1) {
        // One crisp pixel.
        const tagPOINT p = points[0];
        if (p.x < 0 || p.y < 0 || p.x >= m_impl->width || p.y >= m_impl->height) return;
        m_impl->Prepare(colour);
        cairo_rectangle(m_impl->cr, p.x, p.y, 1.0, 1.0);
        cairo_fill(m_impl->cr);
        return;
    }
    if (count == 2) {
        DrawLine(CZQPoint(points[0]), CZQPoint(points[1]), 1, colour);
        return;
    }
    Impl& im = *m_impl;
    im.ring.resize(count);
    for (unsigned long i = 0; i < count; ++i) im.ring[i] = Centre(points[i].x, points[i].y);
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
void CGraphics::TextOut(CZQFont*, CZQRect*, const wchar_t*, AlignType) {}
namespace {

/// Strokes the current path of cr with the dash pattern starting `offset`
/// into it: first each gap in its gap colour, then the dashes in colour.
/// The path is consumed.
void StrokeDashedRun(cairo_t* cr, const DashPattern& dash, double offset, const int* gapColours,
                     int gapColourCount, unsigned long colour) {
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

double CGraphics::DrawDashedline(tagPOINT* points, int count, int width, int* dashes, int dashCount,
                                 int* gapColours, int gapColourCount, unsigned long colour, double phase) {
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
        BandPoint a = Centre(points[i - 1].x, points[i - 1].y), b = Centre(points[i].x, points[i].y);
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
unsigned int CGraphics::DrawTextAlongLine(CZQFont*, const std::wstring&, tagPOINT*, unsigned int, unsigned int,
                                          unsigned int position) { return position; }
unsigned int CGraphics::DrawImageAlongLine(tagPOINT*, unsigned int, CPixelBuffer*, unsigned int, unsigned int,
                                           unsigned int, unsigned int, unsigned int, unsigned int position) {
    return position;
}
bool CGraphics::MeasureText(CZQFont*, const wchar_t*, int& width, int& height) { width = height = 0; return false; }
int CGraphics::TextAdvance(CZQFont*, const std::wstring&) { return 0; }

}  // namespace ZQ_Common
