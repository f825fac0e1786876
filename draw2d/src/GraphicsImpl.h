// What CGraphics keeps behind its interface: the cairo surface and context,
// scratch space and the text caches. Shared by the class's three sources:
// Graphics.cpp (surface and pixels), GraphicsPaths.cpp (lines, fills and
// symbols along paths), GraphicsDashes.cpp (dashed polylines) and
// GraphicsText.cpp (text).
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"
#include "internal/DashPattern.h"
#include "internal/DistanceStroke.h"
#include "internal/Fixed26.h"
#include "internal/FixedDash.h"
#include "internal/FixedFill.h"
#include "internal/FixedStroke.h"
#include "internal/FontLayoutCache.h"
#include "internal/GlyphOutlineCache.h"
#include "internal/GuardBand.h"
#include "internal/HaloMaskCache.h"
#include "internal/PathLabel.h"
#include "internal/PixelColour.h"

namespace ZQ_Common {

/// Hidden: a class nested in an exported class would be exported with it.
struct __attribute__((visibility("hidden"))) CGraphics::Impl {
    using BandPoint = Draw2DInternal::BandPoint;
    using GuardBand = Draw2DInternal::GuardBand;

    /// How far beyond the surface the guard band reaches before any line
    /// width is added: enough for antialiasing, small enough for cairo's
    /// fixed point.
    static constexpr double kBandMargin = 4.0;

    /// A glyph outline put at a point of a path, turned by angle.
    struct PlacedOutline {
        const cairo_path_t* outline;
        double x;
        double y;
        double angle;
    };

    cairo_surface_t* surface = nullptr;
    /// One drawing context for the surface's lifetime: creating a cairo_t
    /// per call would cost more than a short stroke does.
    cairo_t* cr = nullptr;
    int width = 0;
    int height = 0;
    /// The surface's pixels and row stride, fixed for its lifetime: read once,
    /// not through two library calls on every direct write.
    unsigned char* pixels = nullptr;
    int stride = 0;
    /// Scratch rings for polygon clipping, kept to avoid per-call allocation.
    std::vector<BandPoint> ring, clipped, scratch;
    Draw2DInternal::DashPattern dash;
    /// Text caches, made on first use (copies of a surface start without).
    std::unique_ptr<Draw2DInternal::FontLayoutCache> fonts;
    std::unique_ptr<Draw2DInternal::GlyphOutlineCache> outlines;
    std::string utf8;
    /// The halo masks of TextOut, made on first use, and the key of the
    /// label being drawn (kept so that building it allocates nothing once
    /// it has grown).
    std::unique_ptr<Draw2DInternal::HaloMaskCache> halos;
    std::string haloKey;
    Draw2DInternal::HaloMaskCache& Halos() {
        if (!halos) halos.reset(new Draw2DInternal::HaloMaskCache);
        return *halos;
    }
    /// The font key of the label along a path being drawn, kept so that
    /// building it allocates nothing once it has grown.
    std::string labelKey;
    std::vector<Draw2DInternal::PathLabel::Glyph> glyphs;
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

    Draw2DInternal::FontLayoutCache& Fonts() {
        if (!fonts) fonts.reset(new Draw2DInternal::FontLayoutCache);
        return *fonts;
    }
    /// The integer stroker of DrawPolyline, made on first use.
    std::unique_ptr<Draw2DInternal::FixedStroke> stroke;
    using Fixed26 = Draw2DInternal::Fixed26;
    /// DrawTaperedPolyline's points in 26.6, kept so that a frame
    /// allocates once.
    std::vector<Fixed26> taperedRun;
    /// DrawPolylineFixed's points as the stroke body takes them.
    std::vector<Fixed26> fixedRun;
    Draw2DInternal::FixedStroke& Stroke() {
        if (!stroke) stroke.reset(new Draw2DInternal::FixedStroke);
        return *stroke;
    }
    /// The distance rasteriser of DrawPolylineFixed and DrawTaperedPolyline,
    /// made on first use.
    std::unique_ptr<Draw2DInternal::DistanceStroke> distance;
    Draw2DInternal::DistanceStroke& Distance() {
        if (!distance) distance.reset(new Draw2DInternal::DistanceStroke);
        return *distance;
    }
    /// DrawTaperedPolyline's widths in 26.6.
    std::vector<int64_t> taperedWidths;
    /// DrawPolylineFixed (points and widths in 26.6) through the distance
    /// rasteriser: the surface within clip, widths limited to
    /// StrokeWidthLimit.
    void DistancePolyline(const Fixed26* points, const int64_t* widths, unsigned int count, int64_t width,
                          const Draw2DInternal::DistanceStroke::Style& style, unsigned long colour,
                          const CZQRect* clip);
    /// DrawDashedPolyline's pattern, kept so that a line allocates nothing.
    Draw2DInternal::FixedDash fixedDash;
    /// The surface's pixels for FixedStroke and FixedFill, with the clip
    /// (inclusive bounds within the surface).
    Draw2DInternal::SpanBlender::Target Target(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
        return Draw2DInternal::SpanBlender::Target{reinterpret_cast<unsigned char*>(Row(0)),
                                                   Stride(),
                                                   static_cast<int32_t>(left),
                                                   static_cast<int32_t>(top),
                                                   static_cast<int32_t>(right),
                                                   static_cast<int32_t>(bottom)};
    }
    /// The integer polygon filler of FillPolygonFixed, made on first use.
    std::unique_ptr<Draw2DInternal::FixedFill> fill;
    Draw2DInternal::FixedFill& Fill() {
        if (!fill) fill.reset(new Draw2DInternal::FixedFill);
        return *fill;
    }
    Draw2DInternal::GlyphOutlineCache& Outlines() {
        if (!outlines) outlines.reset(new Draw2DInternal::GlyphOutlineCache);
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
        pixels = nullptr;
        stride = 0;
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
        pixels = cairo_image_surface_get_data(s);
        stride = cairo_image_surface_get_stride(s);
        return true;
    }

    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride); }
    int Stride() const { return stride; }
    /// Before the pixels are read or written directly.
    void Flush() const {
        if (surface) cairo_surface_flush(surface);
    }
    GuardBand Band() const { return GuardBand(width, height, kBandMargin); }
    double ClampWidth(double w) const { return GuardBand::ClampWidth(w, width, height); }
    /// Resets the context to plain antialiased OVER drawing in colour.
    void Prepare(unsigned long colour, cairo_antialias_t aa = CAIRO_ANTIALIAS_DEFAULT) const {
        cairo_new_path(cr);
        cairo_set_dash(cr, nullptr, 0, 0.0);
        cairo_set_tolerance(cr, 0.1);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_antialias(cr, aa);
        SetSource(colour);
    }
    void SetSource(unsigned long colour) const {
        double r, g, b, a;
        Draw2DInternal::PixelColour::ToRgba(colour, r, g, b, a);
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
    /// The widest stroke drawn, in pixels; wider ones are drawn at it.
    int64_t StrokeWidthLimit() const;
    /// The pixels an operation may change: the surface within clip (when
    /// not null), inclusive bounds. False when that leaves none.
    bool ChangeablePixels(const CZQRect* clip, int64_t& left, int64_t& top, int64_t& right, int64_t& bottom) const {
        left = 0;
        top = 0;
        right = static_cast<int64_t>(width) - 1;
        bottom = static_cast<int64_t>(height) - 1;
        if (clip) {
            left = std::max<int64_t>(left, clip->left);
            top = std::max<int64_t>(top, clip->top);
            right = std::min<int64_t>(right, clip->right);
            bottom = std::min<int64_t>(bottom, clip->bottom);
        }
        return left <= right && top <= bottom;
    }
    /// DrawPolyline's body: the polyline stroked at width64 (26.6, at most
    /// StrokeWidthLimit pixels) by the integer stroker, cut by the guard
    /// band first; crisp takes pixels whole.
    void StrokePolyline(const tagPOINT* points, unsigned int count, int64_t width64, Draw2DInternal::FixedStroke::Cap c,
                        Draw2DInternal::FixedStroke::Join j, unsigned long colour, const CZQRect* clip, bool crisp);
    /// PatternPolygon's and PatternPolygonFixed's body: paints `image`
    /// repeated within `ring` (surface pixels), inside clip when it is not null.
    void PaintPattern(const CPixelBuffer& image, double originX, double originY, double angle, double scale,
                      double opacity, bool antialias, const CZQRect* clip);
    /// After the pixels were written directly.
    void Dirty() const {
        if (surface) cairo_surface_mark_dirty(surface);
    }

    // The steps of DrawTextAlongLine (GraphicsText.cpp).
    /// Puts the outline of every glyph of `glyphs` that lands near the
    /// surface into `placed`; returns the path's length in whole pixels.
    int64_t PlaceLabelGlyphs(const tagPOINT* points, unsigned int count, int64_t start, int64_t period,
                             unsigned int spacing, double reach, bool draw);
    /// Whether this call continues the last label path drawn.
    bool ContinuesLabel(const std::wstring& text, const tagPOINT& first, unsigned int position) const;
    /// Strokes the halos of every placed glyph (and, for a continuing call,
    /// of the previous call's glyphs near the joint, clipped away from them).
    void StrokeLabelHalos(const CZQFont& font, int halo, bool continues);
    /// Appends a placed outline to the path (leaves the matrix turned).
    void AppendOutline(const PlacedOutline& p) const;
    /// Fills every placed glyph in path order.
    void FillLabelGlyphs();
    /// Keeps the placed glyphs near the path's end for a continuing call.
    void RememberLabelTail(const std::wstring& text, const tagPOINT& end, unsigned int result, int halo, double size);
};

/// The centre of pixel (x, y), where lines run.
inline Draw2DInternal::BandPoint PixelCentre(int32_t x, int32_t y) {
    return Draw2DInternal::BandPoint{x + 0.5, y + 0.5};
}

}  // namespace ZQ_Common
