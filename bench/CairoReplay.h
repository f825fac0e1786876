// One recorded frame drawn again with cairo and pango alone.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "RecordingGraphics.h"
#include "internal/FontLayoutCache.h"
#include "internal/GlyphOutlineCache.h"
#include "internal/PathLabel.h"

namespace zqbench {

using zqtest::Call;

/// The drawing calls of one frame, turned once into plain cairo and pango
/// work and then drawn straight onto a cairo image surface as often as
/// asked: what a host that already had every coordinate in pixels would do
/// to draw the same picture with cairo itself. Everything that does not
/// depend on the pixels (text layouts, glyph outlines and where each glyph
/// and symbol goes along its path, dash offsets, image placement) is worked
/// out in the constructor, so Draw() costs what cairo, pango and pixman cost
/// and nothing else. That working out uses the drawing library's own
/// internals (UTF-8, layouts, outlines, alignment, halo limits, dashes,
/// block placement, colours), so the baseline follows every change there.
///
/// Each call is drawn with the same cairo operations the drawing library
/// uses for it (round-capped strokes through pixel centres, even-odd fills on
/// pixel corners, stamped text halos, stroked glyph-outline halos, gap
/// colours stroked under the dashes), so both pictures are the same up to
/// the few pixels where the library's guard band or its continued halos
/// decide otherwise. Image blocks, which the library composites itself, are
/// drawn as a cairo fill with the image as source.
///
/// With `visibleOnly`, lines, polygons and dashed lines that cannot touch
/// the surface are left out altogether: the least cairo work that draws
/// the picture. Otherwise every call is drawn, as a host would hand the
/// same stream to cairo. (Glyphs and symbols along paths are placed only
/// near the surface in both cases, as the drawing library places them.)
class CairoReplay {
public:
    CairoReplay(int width, int height, const std::vector<Call>& calls, bool visibleOnly);
    ~CairoReplay();
    CairoReplay(const CairoReplay&) = delete;
    CairoReplay& operator=(const CairoReplay&) = delete;

    /// Draws the whole frame once.
    void Draw();
    /// How many drawing steps the replay makes (the calls that can touch
    /// the surface; a polygon or dashed line is one step).
    size_t Steps() const { return m_steps.size(); }
    cairo_surface_t* Surface() const { return m_surface; }
    /// How many pixels differ from `other` (same size, ARGB32) by more than
    /// `tolerance` in any channel.
    size_t DifferingPixels(const unsigned char* other, int otherStride, int tolerance) const;
    bool SavePng(const std::string& path) const;

private:
    struct Rgba {
        double r, g, b, a;
    };
    struct Stroke {
        double x0, y0, x1, y1, width;
        cairo_line_cap_t cap;
        cairo_antialias_t antialias;
        Rgba colour;
    };
    struct Hull {
        double ax, ay, bx, by, r0, r1;
        cairo_antialias_t antialias;
        Rgba colour;
    };
    struct Fill {
        std::vector<double> xy;
        Rgba colour;
    };
    struct Block {
        cairo_surface_t* image;
        double offX, offY, x, y, w, h;
    };
    struct Label {
        PangoLayout* layout;
        double clipX, clipY, clipW, clipH, ox, oy;
        std::vector<std::pair<int, int>> stamps;
        /// A translucent halo is stamped opaque into a group, then painted
        /// with haloAlpha, so the stamps do not pile up their opacity.
        bool translucentHalo;
        double haloAlpha;
        Rgba halo, colour;
    };
    struct DashRun {
        std::vector<double> xy;
        double width;
        std::vector<double> lengths;
        double offset;
        struct Gap {
            double on[2];
            int count;
            double offset;
            Rgba colour;
        };
        std::vector<Gap> gaps;
        Rgba colour;
    };
    struct Glyph {
        const cairo_path_t* outline;
        double x, y, angle;
    };
    struct GlyphRun {
        std::vector<Glyph> glyphs;
        int halo;
        Rgba haloColour, colour;
    };
    struct Symbol {
        double x, y, angle;
        bool upright;
    };
    struct SymbolRun {
        cairo_surface_t* image;
        int w, h;
        double alpha;
        std::vector<Symbol> symbols;
    };
    enum Kind { kClear, kStroke, kHull, kFill, kBlock, kLabel, kDashRun, kGlyphRun, kSymbolRun };

    void Add(const Call& c);
    void AddLine(tagPOINT a, tagPOINT b, double width, cairo_antialias_t aa, unsigned long colour);
    void AddTrapezium(const Call& c);
    void AddPolygon(const Call& c);
    void AddImage(const Call& c);
    void AddText(const Call& c);
    void AddDashed(const Call& c);
    void AddTextAlongLine(const Call& c);
    void AddImageAlongLine(const Call& c);
    cairo_surface_t* ImageSurface(ZQ_Common::CPixelBuffer* image);
    PangoLayout* NewLayout(const ZQ_Common::CZQFont& font, const std::wstring& text);
    double ClampWidth(double w) const;
    bool NearSurface(double x, double y, double extra) const;
    /// Whether the box of the points, grown by extra, meets the surface
    /// (always true unless only visible calls are replayed).
    bool BoxNearSurface(const double* xy, size_t count, double extra) const;
    static Rgba Colour(unsigned long colour);

    void DrawLabel(const Label& l);
    void DrawDashRun(const DashRun& d);
    void DrawGlyphRun(const GlyphRun& g);
    void DrawSymbolRun(const SymbolRun& s);

    int m_width;
    int m_height;
    bool m_visibleOnly;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    /// The drawing library's own text machinery: its pango context and
    /// layouts, and its glyph outlines (declared after the layouts, so the
    /// outlines, which hold the context's fonts, go first).
    ZQ_Common::Draw2DInternal::FontLayoutCache m_text;
    ZQ_Common::Draw2DInternal::GlyphOutlineCache m_outlines;
    std::string m_utf8;
    std::vector<ZQ_Common::Draw2DInternal::PathLabel::Glyph> m_glyphs;
    std::vector<std::pair<Kind, size_t>> m_steps;
    std::vector<Rgba> m_clears;
    std::vector<Stroke> m_strokes;
    std::vector<Hull> m_hulls;
    std::vector<Fill> m_fills;
    std::vector<Block> m_blocks;
    std::vector<Label> m_labels;
    std::vector<DashRun> m_dashRuns;
    std::vector<GlyphRun> m_glyphRuns;
    std::vector<SymbolRun> m_symbolRuns;
    std::map<ZQ_Common::CPixelBuffer*, cairo_surface_t*> m_images;
};

}  // namespace zqbench
