#include "CairoReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "internal/BlockPlan.h"
#include "internal/DashPattern.h"
#include "internal/GuardBand.h"
#include "internal/HaloStamps.h"
#include "internal/PathLabel.h"
#include "internal/PixelColour.h"
#include "internal/TaperedHull.h"
#include "internal/TextAlignment.h"
#include "internal/TextLimits.h"
#include "internal/WideText.h"

namespace zqbench {

using ZQ_Common::CPixelBuffer;
using ZQ_Common::CZQFont;
using ZQ_Common::CZQRect;
using ZQ_Common::Draw2DInternal::BlockPlan;
using ZQ_Common::Draw2DInternal::DashPattern;
using ZQ_Common::Draw2DInternal::FontLayoutCache;
using ZQ_Common::Draw2DInternal::GuardBand;
using ZQ_Common::Draw2DInternal::HaloStamps;
using ZQ_Common::Draw2DInternal::PathLabel;
using ZQ_Common::Draw2DInternal::PixelColour;
using ZQ_Common::Draw2DInternal::TaperedHull;
using ZQ_Common::Draw2DInternal::TextAlignment;
using ZQ_Common::Draw2DInternal::TextLimits;
using ZQ_Common::Draw2DInternal::WideText;

// visibleOnly governs just the bounding-box test used for strokes, hulls, polygons and dashed
// lines. Images, labels, glyphs and symbols that miss the surface are dropped either way.
CairoReplay::CairoReplay(int width, int height, const std::vector<Call>& calls, bool visibleOnly)
    : m_width(width),
      m_height(height),
      m_visibleOnly(visibleOnly),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface)),
      // The steps point at the outlines until the end: none is ever let go.
      m_outlines(SIZE_MAX) {
    for (const Call& c : calls) Add(c);
}

CairoReplay::~CairoReplay() {
    // A label owns one reference to its layout. The image surfaces are owned here too, but the
    // pixels beneath them belong to the callers' buffers.
    for (Label& l : m_labels) g_object_unref(l.layout);
    for (auto& i : m_images) cairo_surface_destroy(i.second);
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

CairoReplay::Rgba CairoReplay::Colour(unsigned long colour) {
    Rgba c;
    PixelColour::ToRgba(colour, c.r, c.g, c.b, c.a);
    return c;
}

double CairoReplay::ClampWidth(double w) const { return GuardBand::ClampWidth(w, m_width, m_height); }

// The surface grown by extra on all sides, borders included: with a width of 800 and extra 10, x
// may run from -10 to 810.
bool CairoReplay::NearSurface(double x, double y, double extra) const {
    return x >= -extra && y >= -extra && x <= m_width + extra && y <= m_height + extra;
}

// Tests the bounding box of count x,y pairs, not the shape itself, so a slanted line that merely
// passes a corner may be kept. The error is always towards drawing too much. With culling off even
// an empty list passes, so callers deal with that case themselves.
bool CairoReplay::BoxNearSurface(const double* xy, size_t count, double extra) const {
    if (!m_visibleOnly) return true;
    if (count == 0) return false;
    double x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
    for (size_t i = 1; i < count; ++i) {
        x0 = std::min(x0, xy[2 * i]);
        x1 = std::max(x1, xy[2 * i]);
        y0 = std::min(y0, xy[2 * i + 1]);
        y1 = std::max(y1, xy[2 * i + 1]);
    }
    return x1 >= -extra && y1 >= -extra && x0 <= m_width + extra && y0 <= m_height + extra;
}

void CairoReplay::Add(const Call& c) {
    switch (c.kind) {
        case Call::Clear:
            m_steps.emplace_back(kClear, m_clears.size());
            m_clears.push_back(Colour(c.colour));
            break;
        case Call::Line: AddLine(c.points[0], c.points[1], c.width, CAIRO_ANTIALIAS_DEFAULT, c.colour); break;
        case Call::Trapezium: AddTrapezium(c); break;
        case Call::Polygon: AddPolygon(c); break;
        case Call::Image: AddImage(c); break;
        case Call::Text: AddText(c); break;
        case Call::Dashed: AddDashed(c); break;
        case Call::TextAlongLine: AddTextAlongLine(c); break;
        case Call::ImageAlongLine: AddImageAlongLine(c); break;
        case Call::Polyline:
            // Replayed as cairo drew the elements' lines before DrawPolyline:
            // segment by segment with round ends. Only full frames are
            // replayed, whose polylines have no clip.
            if (c.points.size() == 1) AddLine(c.points[0], c.points[0], c.width, CAIRO_ANTIALIAS_DEFAULT, c.colour);
            for (size_t k = 1; k < c.points.size(); ++k)
                AddLine(c.points[k - 1], c.points[k], c.width, CAIRO_ANTIALIAS_DEFAULT, c.colour);
            break;
        case Call::Tapered:
            // Replayed as cairo drew the perspective lines before: one
            // trapezium per segment.
            for (size_t k = 1; k < c.points.size(); ++k) {
                Call segment;
                segment.points = {c.points[k - 1], c.points[k]};
                segment.width = c.widths[k - 1];
                segment.toWidth = c.widths[k];
                segment.colour = c.colour;
                segment.bound = c.bound;
                AddTrapezium(segment);
            }
            break;
        default:
            // Surface-to-surface copies are the map object's scroll copy,
            // never an element's drawing.
            break;
    }
}

void CairoReplay::AddLine(tagPOINT a, tagPOINT b, double width, cairo_antialias_t aa, unsigned long colour) {
    const Stroke s{a.x + 0.5, a.y + 0.5,     b.x + 0.5, b.y + 0.5, ClampWidth(width), CAIRO_LINE_CAP_ROUND,
                   aa,        Colour(colour)};
    const double xy[4] = {s.x0, s.y0, s.x1, s.y1};
    if (!BoxNearSurface(xy, 2, s.width / 2 + 2)) return;
    m_steps.emplace_back(kStroke, m_strokes.size());
    m_strokes.push_back(s);
}

void CairoReplay::AddTrapezium(const Call& c) {
    const cairo_antialias_t aa = c.bound ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT;
    const double w0 = ClampWidth(c.width), w1 = ClampWidth(c.toWidth);
    if (w0 == w1) {
        AddLine(c.points[0], c.points[1], w0, aa, c.colour);
        return;
    }
    const Hull h{c.points[0].x + 0.5, c.points[0].y + 0.5, c.points[1].x + 0.5, c.points[1].y + 0.5, w0 / 2, w1 / 2, aa,
                 Colour(c.colour)};
    const double xy[4] = {h.ax, h.ay, h.bx, h.by};
    if (!BoxNearSurface(xy, 2, std::max(h.r0, h.r1) + 2)) return;
    m_steps.emplace_back(kHull, m_hulls.size());
    m_hulls.push_back(h);
}

void CairoReplay::AddPolygon(const Call& c) {
    const std::vector<tagPOINT>& p = c.points;
    if (p.empty()) return;
    // Two points enclose no area and a fill would show nothing, so they become a line one pixel
    // wide.
    if (p.size() == 2) {
        AddLine(p[0], p[1], 1, CAIRO_ANTIALIAS_DEFAULT, c.colour);
        return;
    }
    Fill f;
    f.colour = Colour(c.colour);
    if (p.size() == 1) {
        // A single point stands for one pixel, so its far bounds are exclusive: x equal to the
        // width is already outside.
        if (p[0].x < 0 || p[0].y < 0 || p[0].x >= m_width || p[0].y >= m_height) return;
        const double x = p[0].x, y = p[0].y;
        // The unit square covering that pixel: (5, 7) gives the corners (5, 7), (6, 7), (6, 8) and
        // (5, 8).
        f.xy = {x, y, x + 1, y, x + 1, y + 1, x, y + 1};
    } else {
        f.xy.reserve(2 * p.size());
        for (const tagPOINT& q : p) {
            // No half pixel is added here, unlike for strokes: vertices stay on pixel corners, so
            // level and upright edges cover whole pixels without a blurred border.
            f.xy.push_back(q.x);
            f.xy.push_back(q.y);
        }
    }
    if (!BoxNearSurface(f.xy.data(), f.xy.size() / 2, 1)) return;
    m_steps.emplace_back(kFill, m_fills.size());
    m_fills.push_back(std::move(f));
}

cairo_surface_t* CairoReplay::ImageSurface(CPixelBuffer* image) {
    auto it = m_images.find(image);
    if (it != m_images.end()) return it->second;
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->Data()), CAIRO_FORMAT_ARGB32,
                                            image->Width(), image->Height(), image->Stride());
    m_images.emplace(image, s);
    return s;
}

void CairoReplay::AddImage(const Call& c) {
    CPixelBuffer* image = c.buffer;
    if (!image || image->Width() <= 0 || image->Height() <= 0) return;
    // The drawing library's placement.
    const BlockPlan p =
        BlockPlan::Make(c.hasDest ? &c.dest : nullptr, m_width, m_height, c.hasSource ? &c.source : nullptr,
                        image->Width(), image->Height(), c.hasOrigin ? &c.origin : nullptr);
    if (p.Empty()) return;
    m_steps.emplace_back(kBlock, m_blocks.size());
    m_blocks.push_back(Block{ImageSurface(image), double(p.offX), double(p.offY), double(p.x0), double(p.y0),
                             double(p.x1 - p.x0), double(p.y1 - p.y0)});
}

// The caller owns the returned layout. Pango copies both the description and the text, so the
// description can be freed at once and m_utf8 reused for the next label.
PangoLayout* CairoReplay::NewLayout(const CZQFont& font, const std::wstring& text) {
    PangoFontDescription* d = FontLayoutCache::Describe(font);
    PangoLayout* layout = pango_layout_new(m_text.Context());
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    FontLayoutCache::Space(layout, font);
    WideText::ToUtf8(text.c_str(), text.size(), m_utf8);
    pango_layout_set_text(layout, m_utf8.data(), static_cast<int>(m_utf8.size()));
    return layout;
}

void CairoReplay::AddText(const Call& c) {
    if (!c.hasDest || c.wideText.empty() || c.dest.IsEmpty()) return;
    const CZQRect& r = c.dest;
    // The clip has inclusive ends and is computed in 64 bits so that extreme coordinates cannot
    // overflow. A rectangle from -20 to 99 on a surface 80 wide gives cl = 0 and cr = 79, hence a
    // clip width of 80.
    const int64_t cl = std::max<int64_t>(r.left, 0), ct = std::max<int64_t>(r.top, 0);
    const int64_t cr = std::min<int64_t>(r.right, m_width - 1), cb = std::min<int64_t>(r.bottom, m_height - 1);
    if (cr < cl || cb < ct) return;
    PangoLayout* layout = NewLayout(c.fontAtCall, c.wideText);
    const TextAlignment placement(c.align);
    pango_layout_set_alignment(layout, placement.LineAlignment());
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    const int halo = TextLimits::HaloWidth(c.fontAtCall);
    // The halo surrounds the text on both sides: a logical width of 60 with a halo of 2 is aligned
    // as a box of 64.
    const int64_t bw = int64_t(logical.width) + 2 * halo, bh = int64_t(logical.height) + 2 * halo;
    const int64_t x = TextAlignment::Start(r.left, r.right, bw, placement.Horizontal());
    const int64_t y = TextAlignment::Start(r.top, r.bottom, bh, placement.Vertical());
    // x + bw is an exclusive end while cr is inclusive, hence the different comparisons. The
    // layout is released here because no label takes it over.
    if (x > cr || y > cb || x + bw <= cl || y + bh <= ct) {
        g_object_unref(layout);
        return;
    }
    Label l;
    l.layout = layout;
    l.clipX = double(cl);
    l.clipY = double(ct);
    l.clipW = double(cr - cl + 1);
    l.clipH = double(cb - ct + 1);
    // Subtracting the logical rectangle's own offset makes the text begin exactly one halo width
    // inside the aligned box.
    l.ox = double(x + halo - logical.x);
    l.oy = double(y + halo - logical.y);
    // Stamped at every size: the drawing library strokes halos wider than
    // a few pixels instead, which the sample's styles never ask for.
    HaloStamps::ForEach(halo, [&l](int dx, int dy) { l.stamps.emplace_back(dx, dy); });
    const uint32_t haloAlpha = PixelColour::Alpha(c.fontAtCall.HaloColour());
    // Stamps overlap, so a translucent colour would build up where they meet. Such a halo is drawn
    // without its alpha byte into a group, and haloAlpha is applied once to the whole; an alpha of
    // 128 gives about 0.5.
    l.translucentHalo = haloAlpha < 255;
    l.haloAlpha = static_cast<double>(haloAlpha) / 255.0;
    l.halo = Colour(l.translucentHalo ? (c.fontAtCall.HaloColour() & 0xFFFFFFul) : c.fontAtCall.HaloColour());
    l.colour = Colour(c.fontAtCall.Colour());
    m_steps.emplace_back(kLabel, m_labels.size());
    m_labels.push_back(std::move(l));
}

void CairoReplay::AddDashed(const Call& c) {
    if (c.points.size() < 2) return;
    DashPattern dash;
    dash.Assign(c.dashes.data(), static_cast<int>(c.dashes.size()));
    DashRun d;
    for (const tagPOINT& p : c.points) {
        d.xy.push_back(p.x + 0.5);
        d.xy.push_back(p.y + 0.5);
    }
    d.width = ClampWidth(c.width);
    if (!BoxNearSurface(d.xy.data(), d.xy.size() / 2, d.width / 2 + 2)) return;
    d.colour = Colour(c.colour);
    d.offset = dash.Wrap(c.phase);
    // A solid pattern leaves lengths empty, which DrawDashRun takes as an unbroken line; gap
    // colours then have nothing to fill.
    if (!dash.Solid()) {
        d.lengths = dash.Lengths();
        if (!c.gapColours.empty()) {
            for (int i = 0; i < dash.GapCount(); ++i) {
                const double len = dash.GapLength(i);
                if (len <= 0) continue;
                DashRun::Gap g;
                // A coloured gap is stroked as a dash pattern of its own: on for the gap, off for
                // the rest of the period. A gap of 2 in a period of 20 gives 2 on, 18 off.
                g.on[0] = len;
                g.on[1] = dash.Length() - len;
                g.count = g.on[1] > 0 ? 2 : 1;
                // Shifts the phase so that the gap's pattern begins where the gap does. With a
                // period of 20, a gap starting at 18 and an offset of 4, the difference is -14,
                // the same phase as 6; the gap then opens 14 pixels along, as in the main pattern.
                g.offset = dash.Wrap(d.offset - dash.GapStart(i));
                // Colours repeat when there are fewer than gaps: two colours over three gaps go 0,
                // 1, 0. Skipped gaps still use up their index.
                g.colour = Colour(static_cast<uint32_t>(c.gapColours[i % c.gapColours.size()]));
                d.gaps.push_back(g);
            }
        }
    }
    m_steps.emplace_back(kDashRun, m_dashRuns.size());
    m_dashRuns.push_back(std::move(d));
}

void CairoReplay::AddTextAlongLine(const Call& c) {
    if (c.points.size() < 2 || c.wideText.empty()) return;
    // The label laid out on one line as the drawing library lays it, its
    // glyphs listed by the middle of their advance.
    const int64_t advance = PathLabel::Lay(m_text, c.fontAtCall, c.wideText, m_utf8, &m_glyphs);
    struct Laid {
        const cairo_path_t* outline;
        double mid, dx, dy;
    };
    std::vector<Laid> laid;
    // Glyphs without an outline are left out of the drawing, but the advance measured above still
    // includes their room.
    for (const PathLabel::Glyph& g : m_glyphs)
        if (const cairo_path_t* outline = m_outlines.Outline(g.font, g.glyph))
            laid.push_back(Laid{outline, g.mid, g.dx, g.dy});
    const int64_t period = int64_t(c.spacing) + advance;
    // Guards the remainders below against division by zero and keeps the label loop moving
    // forward.
    if (period <= 0) return;
    const int halo = TextLimits::HaloWidth(c.fontAtCall);
    // Margin around a glyph's position within which its ink or halo could still touch the surface.
    const double reach = 2.0 * TextLimits::PixelSize(c.fontAtCall) + 2.0 * halo + 4.0;
    GlyphRun g;
    g.halo = halo;
    g.haloColour = Colour(c.fontAtCall.HaloColour());
    g.colour = Colour(c.fontAtCall.Colour());
    // The path walked with each segment counted as its length rounded to
    // whole pixels; a glyph stands where the middle of its advance falls.
    const int64_t start = int64_t(c.position) % period;
    int64_t along = 0;
    for (size_t i = 1; i < c.points.size(); ++i) {
        const double ax = c.points[i - 1].x + 0.5, ay = c.points[i - 1].y + 0.5;
        const double bx = c.points[i].x + 0.5, by = c.points[i].y + 0.5;
        const double len = std::hypot(bx - ax, by - ay);
        const int64_t rounded = std::llround(len);
        if (rounded > 0) {
            const double ux = (bx - ax) / len, uy = (by - ay) / len, angle = std::atan2(uy, ux);
            // How far into the repeating period this segment begins. Carrying it over from segment
            // to segment lets labels continue round corners.
            const int64_t segStart = (start + along) % period;
            for (int64_t n = 0;; ++n) {
                // The gap comes first in each period, then the text. With spacing 100 and advance
                // 60, a first segment of 120 has a label at 100; the next segment begins at phase
                // 120, so the same label is at -20 there, and a glyph whose middle is 25 into it
                // lands at 5.
                const int64_t labelAt = n * period + int64_t(c.spacing) - segStart;
                if (labelAt > rounded) break;
                for (const Laid& l : laid) {
                    const double s = static_cast<double>(labelAt) + l.mid;
                    // The half-open range gives a glyph that falls exactly on a joint to the
                    // following segment only, so it is not drawn twice.
                    if (s < 0.0 || s >= static_cast<double>(rounded)) continue;
                    // Spreads the rounded length over the true one: 5 of 10 rounded pixels is the
                    // midpoint even if the segment measures 10.4.
                    const double t = s / static_cast<double>(rounded);
                    const double px = ax + t * (bx - ax), py = ay + t * (by - ay);
                    if (!NearSurface(px, py, reach)) continue;
                    // Turns the glyph's offset with the segment. On a line running straight down,
                    // ux = 0 and uy = 1, so (3, -2) becomes (2, 3).
                    g.glyphs.push_back(Glyph{l.outline, px + l.dx * ux - l.dy * uy, py + l.dx * uy + l.dy * ux, angle});
                }
            }
        }
        along += rounded;
    }
    if (g.glyphs.empty()) return;
    m_steps.emplace_back(kGlyphRun, m_glyphRuns.size());
    m_glyphRuns.push_back(std::move(g));
}

void CairoReplay::AddImageAlongLine(const Call& c) {
    CPixelBuffer* image = c.buffer;
    if (c.points.size() < 2 || !image || image->Width() <= 0 || image->Height() <= 0) return;
    SymbolRun s;
    s.image = ImageSurface(image);
    s.w = image->Width();
    s.h = image->Height();
    // Transparency 0 is opaque and 255 or more invisible; 51 gives 204 / 255 = 0.8.
    s.alpha = static_cast<double>(255u - std::min(c.transparency, 255u)) / 255.0;
    if (s.alpha <= 0) return;
    // Zero spacing sets the images end to end, and also keeps the period from being zero.
    const int64_t period = c.spacing ? int64_t(c.spacing) : s.w;
    const int64_t start = int64_t(c.position) % period;
    // The signed cast lets an offset with the top bit set count as negative and move to the other
    // side of the line.
    const double across = static_cast<double>(static_cast<int32_t>(c.offset));
    const double half = static_cast<double>(period) / 2.0, reach = std::hypot(s.w, s.h) / 2.0 + 2.0;
    int64_t along = 0;
    for (size_t i = 1; i < c.points.size(); ++i) {
        const double ax = c.points[i - 1].x + 0.5, ay = c.points[i - 1].y + 0.5;
        const double bx = c.points[i].x + 0.5, by = c.points[i].y + 0.5;
        const double len = std::hypot(bx - ax, by - ay);
        const int64_t rounded = std::llround(len);
        if (rounded > 0) {
            const double ux = (bx - ax) / len, uy = (by - ay) / len;
            const int64_t segStart = (start + along) % period;
            for (int64_t n = 0;; ++n) {
                // Symbols sit in the middle of their period. With a period of 50 and a segment of
                // 120 they stand at 25 and 75; the next segment begins at phase 20, so its first
                // stands at 5, which is 125 along the whole line.
                const double at = static_cast<double>(n * period - segStart) + half;
                if (at >= static_cast<double>(rounded)) break;
                // The middle of the first period may already have passed on the previous segment.
                if (at < 0.0) continue;
                const double t = at / static_cast<double>(rounded);
                // (-uy, ux) is perpendicular to the line. With y downwards, a positive offset on a
                // line running right lies below it.
                const double cx = ax + t * (bx - ax) - uy * across, cy = ay + t * (by - ay) + ux * across;
                if (!NearSurface(cx, cy, reach)) continue;
                s.symbols.push_back(Symbol{cx, cy, std::atan2(uy, ux), c.turn == 0});
            }
        }
        along += rounded;
    }
    if (s.symbols.empty()) return;
    m_steps.emplace_back(kSymbolRun, m_symbolRuns.size());
    m_symbolRuns.push_back(std::move(s));
}

void CairoReplay::Draw() {
    cairo_t* cr = m_cr;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const auto& step : m_steps) {
        const size_t i = step.second;
        switch (step.first) {
            case kClear: {
                const Rgba& c = m_clears[i];
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
                cairo_paint(cr);
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                break;
            }
            case kStroke: {
                const Stroke& s = m_strokes[i];
                cairo_set_antialias(cr, s.antialias);
                cairo_set_source_rgba(cr, s.colour.r, s.colour.g, s.colour.b, s.colour.a);
                cairo_set_line_width(cr, s.width);
                cairo_set_line_cap(cr, s.cap);
                cairo_move_to(cr, s.x0, s.y0);
                cairo_line_to(cr, s.x1, s.y1);
                cairo_stroke(cr);
                break;
            }
            case kHull: {
                const Hull& h = m_hulls[i];
                cairo_set_antialias(cr, h.antialias);
                cairo_set_source_rgba(cr, h.colour.r, h.colour.g, h.colour.b, h.colour.a);
                TaperedHull::Append(cr, h.ax, h.ay, h.r0, h.bx, h.by, h.r1);
                cairo_fill(cr);
                break;
            }
            case kFill: {
                const Fill& f = m_fills[i];
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
                cairo_set_source_rgba(cr, f.colour.r, f.colour.g, f.colour.b, f.colour.a);
                cairo_move_to(cr, f.xy[0], f.xy[1]);
                for (size_t k = 2; k < f.xy.size(); k += 2) cairo_line_to(cr, f.xy[k], f.xy[k + 1]);
                cairo_close_path(cr);
                cairo_fill(cr);
                break;
            }
            case kBlock: {
                const Block& b = m_blocks[i];
                cairo_set_source_surface(cr, b.image, b.offX, b.offY);
                cairo_rectangle(cr, b.x, b.y, b.w, b.h);
                cairo_fill(cr);
                break;
            }
            case kLabel: DrawLabel(m_labels[i]); break;
            case kDashRun: DrawDashRun(m_dashRuns[i]); break;
            case kGlyphRun: DrawGlyphRun(m_glyphRuns[i]); break;
            case kSymbolRun: DrawSymbolRun(m_symbolRuns[i]); break;
        }
    }
    cairo_surface_flush(m_surface);
}

void CairoReplay::DrawLabel(const Label& l) {
    cairo_t* cr = m_cr;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // The save and restore pair keeps this label's clip from affecting later steps.
    cairo_save(cr);
    cairo_rectangle(cr, l.clipX, l.clipY, l.clipW, l.clipH);
    cairo_clip(cr);
    // The halo goes down first so that the text covers its inner part.
    if (!l.stamps.empty()) {
        if (l.translucentHalo) cairo_push_group(cr);
        cairo_set_source_rgba(cr, l.halo.r, l.halo.g, l.halo.b, l.halo.a);
        for (const auto& s : l.stamps) {
            cairo_move_to(cr, l.ox + s.first, l.oy + s.second);
            pango_cairo_show_layout(cr, l.layout);
        }
        if (l.translucentHalo) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, l.haloAlpha);
        }
    }
    cairo_set_source_rgba(cr, l.colour.r, l.colour.g, l.colour.b, l.colour.a);
    cairo_move_to(cr, l.ox, l.oy);
    pango_cairo_show_layout(cr, l.layout);
    cairo_restore(cr);
}

void CairoReplay::DrawDashRun(const DashRun& d) {
    cairo_t* cr = m_cr;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // Butt caps end dashes at their exact length; round ones would reach into the gaps.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, d.width);
    cairo_move_to(cr, d.xy[0], d.xy[1]);
    for (size_t k = 2; k < d.xy.size(); k += 2) cairo_line_to(cr, d.xy[k], d.xy[k + 1]);
    for (const DashRun::Gap& g : d.gaps) {
        cairo_set_source_rgba(cr, g.colour.r, g.colour.g, g.colour.b, g.colour.a);
        cairo_set_dash(cr, g.on, g.count, g.offset);
        // Preserves the path for the next gap colour and for the main dashes, which come last.
        cairo_stroke_preserve(cr);
    }
    if (!d.lengths.empty()) cairo_set_dash(cr, d.lengths.data(), static_cast<int>(d.lengths.size()), d.offset);
    cairo_set_source_rgba(cr, d.colour.r, d.colour.g, d.colour.b, d.colour.a);
    cairo_stroke(cr);
    // Plain strokes don't set a dash themselves, so a pattern left here would break them up.
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

void CairoReplay::DrawGlyphRun(const GlyphRun& g) {
    cairo_t* cr = m_cr;
    // Cairo transforms points as they are appended, so the matrix may change afterwards. It is
    // reset for each glyph because translations and rotations would otherwise add up.
    auto append = [cr](const Glyph& p) {
        cairo_identity_matrix(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_rotate(cr, p.angle);
        cairo_append_path(cr, p.outline);
    };
    if (g.halo > 0) {
        cairo_save(cr);
        // All outlines form one path with a single stroke, so a translucent halo does not darken
        // where neighbouring glyphs meet.
        for (const Glyph& p : g.glyphs) append(p);
        cairo_identity_matrix(cr);
        // The pen is centred on the outline: a halo of 3 needs a width of 6, whose inner half the
        // glyph fill then covers.
        cairo_set_line_width(cr, 2.0 * g.halo);
        // Allows coarser curves than cairo's default; the restore below ends it.
        cairo_set_tolerance(cr, 0.5);
        // Default antialiasing, as the drawing library: cairo 1.16's fast
        // rasteriser writes past its row buffer for some small glyphs.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_source_rgba(cr, g.haloColour.r, g.haloColour.g, g.haloColour.b, g.haloColour.a);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // Under the even-odd rule, overlapping contours within a glyph would cancel out and leave
    // holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cr, g.colour.r, g.colour.g, g.colour.b, g.colour.a);
    for (const Glyph& p : g.glyphs) {
        append(p);
        cairo_identity_matrix(cr);
        cairo_fill(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
}

void CairoReplay::DrawSymbolRun(const SymbolRun& s) {
    cairo_t* cr = m_cr;
    for (const Symbol& p : s.symbols) {
        cairo_identity_matrix(cr);
        if (p.upright) {
            // Flooring the centre drops its half pixel, so the image lands on whole pixels: a
            // centre of 40.5 and a width of 16 start at 32.
            cairo_set_source_surface(cr, s.image, std::floor(p.x) - s.w / 2, std::floor(p.y) - s.h / 2);
        } else {
            cairo_translate(cr, p.x, p.y);
            cairo_rotate(cr, p.angle);
            // Centres the image on the origin so that it turns about its middle.
            cairo_set_source_surface(cr, s.image, -s.w / 2.0, -s.h / 2.0);
            // The filter belongs to the current source pattern, so it must be set after the
            // source.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        }
        cairo_paint_with_alpha(cr, s.alpha);
    }
    cairo_identity_matrix(cr);
}

// Counts pixels in which at least one of the four 8-bit channels differs by more than tolerance:
// with tolerance 2, 100 against 103 counts and 100 against 102 does not. The other picture must
// have the same size and 32-bit pixel layout; its stride may differ.
size_t CairoReplay::DifferingPixels(const unsigned char* other, int otherStride, int tolerance) const {
    cairo_surface_flush(m_surface);
    const unsigned char* mine = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    size_t n = 0;
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* a = reinterpret_cast<const uint32_t*>(mine + static_cast<size_t>(y) * stride);
        const uint32_t* b = reinterpret_cast<const uint32_t*>(other + static_cast<size_t>(y) * otherStride);
        for (int x = 0; x < m_width; ++x) {
            for (int shift = 0; shift < 32; shift += 8) {
                const int d = static_cast<int>((a[x] >> shift) & 0xFF) - static_cast<int>((b[x] >> shift) & 0xFF);
                if (std::abs(d) > tolerance) {
                    ++n;
                    // One differing channel is enough, so a pixel adds at most one.
                    break;
                }
            }
        }
    }
    return n;
}

bool CairoReplay::SavePng(const std::string& path) const {
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace zqbench
