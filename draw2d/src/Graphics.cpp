// The cairo surface behind CGraphics.
#include "Graphics.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

#include "internal/DashPattern.h"
#include "internal/FontLayoutCache.h"
#include "internal/GlyphOutlineCache.h"
#include "internal/GuardBand.h"
#include "internal/PixelColour.h"
#include "internal/WideText.h"

namespace ZQ_Common {

using Draw2DInternal::BandPoint;
using Draw2DInternal::DashPattern;
using Draw2DInternal::FontLayoutCache;
using Draw2DInternal::GlyphOutlineCache;
using Draw2DInternal::WideText;
using Draw2DInternal::GuardBand;
using Draw2DInternal::PixelColour;

namespace {

/// How far beyond the surface the guard band reaches before any line width
/// is added: enough for antialiasing, small enough for cairo's fixed point.
constexpr double kBandMargin = 4.0;
/// Halos wider than this, or wider than the font's pixel size, are drawn
/// that wide. A halo wider than its glyphs only smears them, and its cost
/// grows with its square: a 1-pixel font with a 64-pixel halo along a path
/// strokes thousands of glyphs each as wide as a small screen.
constexpr int kMaxHalo = 64;
/// Curve flattening tolerance for the halos of labels along paths, in
/// pixels: stroking glyph curves finely costs many times the label's own
/// drawing, and a halo's rim needs no such precision.
constexpr double kHaloTolerance = 0.5;
/// TextOut stamps halos up to this radius and strokes wider ones: the stamps
/// grow with the square of the radius (about 13,000 at 64, a tenth of a
/// second for one label), one stroke costs about as much at any width.
constexpr int kMaxStampedHalo = 4;

/// One glyph of a label laid along a path: where the middle of its
/// advance lies from the label's start, and where its origin lies from that
/// middle (along the path and across it, down for positive values).
struct PlacedGlyph {
    PangoFont* font;
    PangoGlyph glyph;
    double mid;
    double dx;
    double dy;
};

/// A glyph outline put at a point of a path, turned by angle.
struct PlacedOutline {
    const cairo_path_t* outline;
    double x;
    double y;
    double angle;
};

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
    /// Text caches, made on first use (copies of a surface start without).
    std::unique_ptr<FontLayoutCache> fonts;
    std::unique_ptr<GlyphOutlineCache> outlines;
    std::string utf8;
    /// The font key of the label along a path being drawn, kept so that
    /// building it allocates nothing once it has grown.
    std::string labelKey;
    std::vector<PlacedGlyph> glyphs;
    std::vector<PlacedOutline> placed;
    /// The end of the last label path drawn, so that the next call that
    /// continues it (same label, starting where it stopped) keeps its halos
    /// under the glyphs already drawn there, as one call drawing both would.
    struct LabelTail {
        bool valid = false;
        std::string fontKey;
        std::wstring text;
        unsigned int result = 0;
        tagPOINT end{0, 0};
        unsigned generation = 0;
        std::vector<PlacedOutline> glyphs;
    } tail;
    /// Only the call right after a label path can continue it: anything
    /// drawn in between (a clear above all, which starts a new frame) may
    /// have covered the glyphs the tail remembers.
    void ForgetLabelTail() { tail.valid = false; }

    FontLayoutCache& Fonts() {
        if (!fonts) fonts.reset(new FontLayoutCache);
        return *fonts;
    }
    GlyphOutlineCache& Outlines() {
        if (!outlines) outlines.reset(new GlyphOutlineCache);
        return *outlines;
    }

    ~Impl() {
        // Outlines hold fonts that the layouts' context made: drop them first.
        outlines.reset();
        fonts.reset();
        Release();
    }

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
        cairo_set_tolerance(cr, 0.1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_antialias(cr, aa);
        cairo_set_source_rgba(cr, r, g, b, a);
    }
    /// A round-ended stroke from a to b (pixel-centre coordinates, already
    /// offset by half a pixel), cut to the guard band. The context is
    /// prepared only when something is left to draw, so a segment off the
    /// surface (a frame hands over many) costs no cairo call. Returns
    /// whether it drew.
    bool StrokeSegment(BandPoint a, BandPoint b, double w, cairo_line_cap_t cap, unsigned long colour,
                       cairo_antialias_t aa = CAIRO_ANTIALIAS_DEFAULT) const {
        double t0, t1;
        if (!Band().ClipSegment(a, b, w / 2.0 + 2.0, t0, t1)) return false;
        Prepare(colour, aa);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_set_line_width(cr, w);
        cairo_set_line_cap(cr, cap);
        cairo_stroke(cr);
        return true;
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
    m_impl->ForgetLabelTail();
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
    m_impl->ForgetLabelTail();
    if (!m_impl->surface) return;
    m_impl->Flush();
    const uint32_t word = PixelColour::ToPremultiplied(colour);
    for (int y = 0; y < m_impl->height; ++y) std::fill_n(m_impl->Row(y), m_impl->width, word);
    m_impl->Dirty();
}

void CGraphics::DrawImage(CZQRect* dest, CPixelBuffer* image, CZQRect* source, CZQPoint* origin) {
    m_impl->ForgetLabelTail();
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
    m_impl->ForgetLabelTail();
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

/// The centre of pixel p, where lines run.
inline BandPoint Centre(int32_t x, int32_t y) { return BandPoint{x + 0.5, y + 0.5}; }

}  // namespace

void CGraphics::DrawLine(CZQPoint from, CZQPoint to, unsigned int width, unsigned long colour) {
    m_impl->ForgetLabelTail();
    if (!m_impl->surface) return;
    m_impl->StrokeSegment(Centre(from.x, from.y), Centre(to.x, to.y), m_impl->ClampWidth(width),
                          CAIRO_LINE_CAP_ROUND, colour);
}

void CGraphics::DrawTrapeziumLine(tagPOINT from, unsigned int fromWidth, tagPOINT to, unsigned int toWidth,
                                  unsigned long colour, bool bound) {
    m_impl->ForgetLabelTail();
    if (!m_impl->surface) return;
    cairo_t* cr = m_impl->cr;
    const cairo_antialias_t aa = bound ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT;
    const double w0 = m_impl->ClampWidth(fromWidth), w1 = m_impl->ClampWidth(toWidth);
    BandPoint a = Centre(from.x, from.y), b = Centre(to.x, to.y);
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
namespace {

/// Half of the even-spread rule: the offset that puts a block of size
/// `block` inside [first, last] by alignment step 0 (start), 1 (centre) or
/// 2 (end), in 64 bits.
int64_t AlignStart(int64_t first, int64_t last, int64_t block, int step) {
    const int64_t room = last - first + 1 - block;
    if (step == 0) return first;
    if (step == 1) return first + room / 2;
    return first + room;
}

int ClampHalo(const CZQFont& font) {
    return std::min({std::max(font.HaloWidth(), 0), kMaxHalo, FontLayoutCache::PixelSize(font)});
}

void SetSource(cairo_t* cr, unsigned long colour) {
    double r, g, b, a;
    PixelColour::ToRgba(colour, r, g, b, a);
    cairo_set_source_rgba(cr, r, g, b, a);
}

}  // namespace

void CGraphics::TextOut(CZQFont* font, CZQRect* rect, const wchar_t* text, AlignType align) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !font || !rect || !text || !*text || rect->IsEmpty()) return;
    // What may be touched: the rectangle's part on the surface.
    const int64_t cl = std::max<int64_t>(rect->left, 0), ct = std::max<int64_t>(rect->top, 0);
    const int64_t cr_ = std::min<int64_t>(rect->right, im.width - 1), cb = std::min<int64_t>(rect->bottom, im.height - 1);
    if (cr_ < cl || cb < ct) return;
    WideText::ToUtf8(text, std::wcslen(text), im.utf8);
    PangoLayout* layout = im.Fonts().Layout(*font, im.utf8);
    const int a = align >= ALIGN_LEFT_TOP && align <= ALIGN_RIGHT_BOTTOM ? static_cast<int>(align) : 0;
    const int hStep = a % 3, vStep = a / 3;
    pango_layout_set_alignment(layout, hStep == 0 ? PANGO_ALIGN_LEFT : hStep == 1 ? PANGO_ALIGN_CENTER : PANGO_ALIGN_RIGHT);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    const int halo = ClampHalo(*font);
    const int64_t bw = static_cast<int64_t>(logical.width) + 2 * halo, bh = static_cast<int64_t>(logical.height) + 2 * halo;
    const int64_t x = AlignStart(rect->left, rect->right, bw, hStep);
    const int64_t y = AlignStart(rect->top, rect->bottom, bh, vStep);
    if (x > cr_ || y > cb || x + bw <= cl || y + bh <= ct) return;
    cairo_t* cr = im.cr;
    im.Prepare(font->Colour());
    cairo_save(cr);
    cairo_rectangle(cr, static_cast<double>(cl), static_cast<double>(ct), static_cast<double>(cr_ - cl + 1),
                    static_cast<double>(cb - ct + 1));
    cairo_clip(cr);
    const double ox = static_cast<double>(x + halo - logical.x), oy = static_cast<double>(y + halo - logical.y);
    if (halo > kMaxStampedHalo) {
        cairo_move_to(cr, ox, oy);
        pango_cairo_layout_path(cr, layout);
        cairo_set_line_width(cr, 2.0 * halo);
        cairo_set_tolerance(cr, kHaloTolerance);
        SetSource(cr, font->HaloColour());
        cairo_stroke(cr);
        SetSource(cr, font->Colour());
    } else if (halo > 0) {
        // The halo is the text stamped at every offset within the halo's
        // radius: cairo's glyph cache makes each stamp about as cheap as the
        // label itself, where stroking the outlines costs twenty labels. A
        // translucent halo is stamped opaque into a group first so that the
        // stamps do not pile up their opacity.
        const bool translucent = PixelColour::Alpha(font->HaloColour()) < 255;
        if (translucent) cairo_push_group(cr);
        SetSource(cr, translucent ? (font->HaloColour() & 0xFFFFFFul) : font->HaloColour());
        for (int dy = -halo; dy <= halo; ++dy)
            for (int dx = -halo; dx <= halo; ++dx) {
                if (dx * dx + dy * dy > halo * halo + halo) continue;
                if (dx == 0 && dy == 0) continue;
                cairo_move_to(cr, ox + dx, oy + dy);
                pango_cairo_show_layout(cr, layout);
            }
        if (translucent) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, PixelColour::Alpha(font->HaloColour()) / 255.0);
        }
        SetSource(cr, font->Colour());
    }
    cairo_move_to(cr, ox, oy);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

bool CGraphics::MeasureText(CZQFont* font, const wchar_t* text, int& width, int& height) {
    width = height = 0;
    if (!font || !text || !*text) return false;
    Impl& im = *m_impl;
    WideText::ToUtf8(text, std::wcslen(text), im.utf8);
    PangoLayout* layout = im.Fonts().Layout(*font, im.utf8);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    const int halo = ClampHalo(*font);
    width = logical.width + 2 * halo;
    height = logical.height + 2 * halo;
    return true;
}

namespace {

/// Lays text out as one line and lists its glyphs for placement along a
/// path. Returns the label's advance in whole pixels.
int64_t LayLabel(FontLayoutCache& fonts, const CZQFont& font, const std::wstring& text, std::string& utf8,
                 std::vector<PlacedGlyph>* glyphs) {
    WideText::ToUtf8(text.c_str(), text.size(), utf8, true);
    if (glyphs) glyphs->clear();
    if (utf8.empty()) return 0;
    PangoLayout* layout = fonts.Layout(font, utf8);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const int64_t advance = (static_cast<int64_t>(logical.width) + PANGO_SCALE / 2) / PANGO_SCALE;
    if (!glyphs) return advance;
    // The label's vertical middle goes on the path.
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    const double middle = (static_cast<double>(logical.y) + logical.height / 2.0) / PANGO_SCALE;
    const double shift = baseline - middle;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    double x = static_cast<double>(logical.x) / -PANGO_SCALE;
    for (GSList* run = line ? line->runs : nullptr; run; run = run->next) {
        const PangoGlyphItem* item = static_cast<const PangoGlyphItem*>(run->data);
        PangoFont* f = item->item->analysis.font;
        const PangoGlyphString* gs = item->glyphs;
        for (int i = 0; i < gs->num_glyphs; ++i) {
            const PangoGlyphInfo& gi = gs->glyphs[i];
            const double w = static_cast<double>(gi.geometry.width) / PANGO_SCALE;
            const double mid = x + w / 2.0;
            glyphs->push_back(PlacedGlyph{f, gi.glyph, mid, static_cast<double>(gi.geometry.x_offset) / PANGO_SCALE - w / 2.0,
                                          static_cast<double>(gi.geometry.y_offset) / PANGO_SCALE + shift});
            x += w;
        }
    }
    return advance;
}

/// Walks a polyline for the along-line operations. Lengths are rounded to
/// whole pixels per segment, so the position reached after each segment is
/// an exact integer: a path drawn whole and the same path drawn segment by
/// segment (each call given the previous result) place every item at the
/// same point. Only the part of each segment near the surface is visited.
/// visit(a, b, len, rounded, first, last) receives the segment's pixel-centre
/// ends, its true and rounded length and the range [first, last] of
/// rounded distances from its start that lie in the guard band (only
/// called when that range is not empty); segment distances run in [0, rounded).
template <typename Visit>
int64_t WalkPath(const GuardBand* band, const tagPOINT* points, unsigned int count, double extra,
                 double across, Visit visit) {
    int64_t total = 0;
    for (unsigned int i = 1; i < count; ++i) {
        const BandPoint a = BandPoint{points[i - 1].x + 0.5, points[i - 1].y + 0.5};
        const BandPoint b = BandPoint{points[i].x + 0.5, points[i].y + 0.5};
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const int64_t rounded = static_cast<int64_t>(std::llround(len));
        if (rounded > 0 && band) {
            // Items stand `across` pixels to the right of the path: clip the
            // shifted segment.
            const double nx = -(b.y - a.y) / len * across, ny = (b.x - a.x) / len * across;
            BandPoint ca{a.x + nx, a.y + ny}, cb{b.x + nx, b.y + ny};
            double t0, t1;
            if (band->ClipSegment(ca, cb, extra, t0, t1)) visit(a, b, len, rounded, t0 * rounded, t1 * rounded, total);
        }
        total += rounded;
    }
    return total;
}

/// The first repeat n ≥ 0 of a pattern `period` long whose item at
/// `itemFrom … itemTo` (distances in the pattern) can reach distance `from`
/// of a segment whose start lies `start` into the pattern.
int64_t FirstRepeat(double from, int64_t start, double itemTo, int64_t period) {
    const double n = std::floor((from + static_cast<double>(start) - itemTo) / static_cast<double>(period));
    return n > 0.0 ? static_cast<int64_t>(n) : 0;
}

}  // namespace

int CGraphics::TextAdvance(CZQFont* font, const std::wstring& text) {
    if (!font) return 0;
    Impl& im = *m_impl;
    return static_cast<int>(std::min<int64_t>(LayLabel(im.Fonts(), *font, text, im.utf8, nullptr), INT32_MAX));
}

unsigned int CGraphics::DrawTextAlongLine(CZQFont* font, const std::wstring& text, tagPOINT* points,
                                          unsigned int count, unsigned int spacing, unsigned int position) {
    if (!font) return position;
    Impl& im = *m_impl;
    const int64_t advance = LayLabel(im.Fonts(), *font, text, im.utf8, &im.glyphs);
    const int64_t period = static_cast<int64_t>(spacing) + advance;
    if (period <= 0) return position;
    const int64_t start = static_cast<int64_t>(position) % period;
    if (!points || count < 2) return static_cast<unsigned int>(start);
    const int halo = ClampHalo(*font);
    const double size = FontLayoutCache::PixelSize(*font);
    std::string& key = im.labelKey;
    key.assign(font->Family());
    key += '\0';
    key += std::to_string(size);
    key += font->Bold() ? 'b' : 'r';
    key += std::to_string(halo);
    const GuardBand band = im.Band();
    cairo_t* cr = im.surface ? im.cr : nullptr;
    GlyphOutlineCache& outlines = im.Outlines();
    im.placed.clear();
    if (cr) im.Prepare(font->Colour());
    const std::vector<PlacedGlyph>& glyphs = im.glyphs;
    const int64_t total = WalkPath(
        cr ? &band : nullptr, points, count, 2.0 * size + 2.0 * halo + 4.0, 0.0,
        [&](BandPoint a, BandPoint b, double len, int64_t rounded, double first, double last, int64_t along) {
            const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
            const double angle = std::atan2(uy, ux);
            // The segment starts `segStart` into the pattern.
            const int64_t segStart = (start + along) % period;
            for (int64_t n = FirstRepeat(first, segStart, static_cast<double>(period), period);; ++n) {
                // Where this repeat's label starts, from the segment's start.
                const int64_t labelAt = n * period + static_cast<int64_t>(spacing) - segStart;
                if (static_cast<double>(labelAt) > last) break;
                for (const PlacedGlyph& g : glyphs) {
                    const double s = static_cast<double>(labelAt) + g.mid;
                    if (s < 0.0 || s >= static_cast<double>(rounded) || s < first || s > last) continue;
                    const cairo_path_t* outline = outlines.Outline(g.font, g.glyph);
                    if (!outline) continue;
                    const double t = s / static_cast<double>(rounded);
                    const double px = a.x + t * (b.x - a.x), py = a.y + t * (b.y - a.y);
                    im.placed.push_back(PlacedOutline{outline, px + g.dx * ux - g.dy * uy, py + g.dx * uy + g.dy * ux,
                                                      angle});
                }
            }
        });
    if (cr && !im.placed.empty()) {
        auto append = [cr](const PlacedOutline& p) {
            cairo_identity_matrix(cr);
            cairo_translate(cr, p.x, p.y);
            cairo_rotate(cr, p.angle);
            cairo_append_path(cr, p.outline);
        };
        if (halo > 0) {
            // All halos under all glyphs, including the glyphs that the call
            // this one continues drew near the joint.
            const Impl::LabelTail& tail = im.tail;
            const bool continues = tail.valid && tail.result == position && tail.end == points[0] &&
                                   tail.generation == outlines.Generation() && tail.text == text &&
                                   tail.fontKey == key && !tail.glyphs.empty();
            cairo_save(cr);
            if (continues) {
                cairo_rectangle(cr, band.Left(), band.Top(), band.Right() - band.Left(), band.Bottom() - band.Top());
                for (const PlacedOutline& p : tail.glyphs) append(p);
                cairo_identity_matrix(cr);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_clip(cr);
            }
            for (const PlacedOutline& p : im.placed) append(p);
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, 2.0 * halo);
            cairo_set_tolerance(cr, kHaloTolerance);
            // Default antialiasing, never CAIRO_ANTIALIAS_FAST: cairo's fast
            // rasteriser (1.16) writes past its row buffer for halos of small
            // glyphs near the surface's side edges, corrupting the heap.
            SetSource(cr, font->HaloColour());
            cairo_stroke(cr);
            cairo_restore(cr);
            SetSource(cr, font->Colour());
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Each glyph composited by itself, in path order, so that where
        // neighbours share a pixel the result does not depend on whether
        // they were drawn in one call or in two.
        for (const PlacedOutline& p : im.placed) {
            append(p);
            cairo_identity_matrix(cr);
            cairo_fill(cr);
        }
    }
    const unsigned int result = static_cast<unsigned int>((start + total) % period);
    if (cr) {
        cairo_identity_matrix(cr);
        // Remember the glyphs near the end, where a continuing call's halos
        // could reach them.
        Impl::LabelTail& tail = im.tail;
        tail.valid = halo > 0;
        tail.glyphs.clear();
        if (tail.valid) {
            tail.fontKey = key;
            tail.text = text;
            tail.result = result;
            tail.end = points[count - 1];
            tail.generation = outlines.Generation();
            const double reach = 3.0 * size + 4.0 * halo;
            const double ex = points[count - 1].x + 0.5, ey = points[count - 1].y + 0.5;
            for (const PlacedOutline& p : im.placed)
                if (std::hypot(p.x - ex, p.y - ey) <= reach) tail.glyphs.push_back(p);
        }
    }
    return result;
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
    const int64_t total = WalkPath(
        src ? &band : nullptr, points, count, std::hypot(w, h) / 2.0 + 2.0, across,
        [&](BandPoint a, BandPoint b, double len, int64_t rounded, double first, double last, int64_t along) {
            const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
            const int64_t segStart = (start + along) % period;
            for (int64_t n = FirstRepeat(first, segStart, half, period);; ++n) {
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
