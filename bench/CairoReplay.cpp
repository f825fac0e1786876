#include "CairoReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zqbench {

using ZQ_Common::CPixelBuffer;
using ZQ_Common::CZQFont;
using ZQ_Common::CZQRect;

namespace {

/// Halos wider than this (or than the font's size) are drawn this wide,
/// and fonts are at most this large, as in the drawing library.
constexpr int kMaxHalo = 64;
constexpr int kMaxPixelSize = 2048;

int PixelSize(const CZQFont& font) { return std::min(std::max(font.PixelSize(), 1), kMaxPixelSize); }
/// At most kMaxHalo, and at most the font's pixel size.
int Halo(const CZQFont& font) { return std::min({std::max(font.HaloWidth(), 0), kMaxHalo, PixelSize(font)}); }
uint32_t Alpha(unsigned long colour) { return 255u - ((colour >> 24) & 0xFFu); }

std::string Utf8(const std::wstring& text, bool oneLine) {
    std::string out;
    for (wchar_t w : text) {
        int64_t c = static_cast<int64_t>(w);
        if (c < 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0) c = 0xFFFD;
        if (oneLine && (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029)) c = ' ';
        const uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (u >> 18));
            out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

/// The start of a block `block` wide inside [first, last] by alignment step
/// 0 (start), 1 (centre) or 2 (end).
int64_t AlignStart(int64_t first, int64_t last, int64_t block, int step) {
    const int64_t room = last - first + 1 - block;
    if (step == 0) return first;
    if (step == 1) return first + room / 2;
    return first + room;
}

/// A repeating dash list as the drawing library reads it: an odd count
/// is taken twice, negative lengths count as 0.
struct Dashes {
    std::vector<double> lengths;
    std::vector<double> gapStarts;
    double total = 0;

    explicit Dashes(const std::vector<int>& list) {
        const int repeats = list.size() % 2 ? 2 : 1;
        for (int r = 0; r < repeats; ++r)
            for (int d : list) lengths.push_back(d > 0 ? d : 0.0);
        for (size_t i = 0; i < lengths.size(); ++i) {
            if (i % 2) gapStarts.push_back(total);
            total += lengths[i];
        }
    }
    bool Solid() const { return total <= 0; }
    double Wrap(double v) const {
        if (total <= 0 || !std::isfinite(v)) return 0;
        double r = std::fmod(v, total);
        if (r < 0) r += total;
        if (r >= total) r = 0;
        return r;
    }
};

}  // namespace

CairoReplay::CairoReplay(int width, int height, const std::vector<Call>& calls, bool visibleOnly)
    : m_width(width),
      m_height(height),
      m_visibleOnly(visibleOnly),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      m_cr(cairo_create(m_surface)),
      m_pango(pango_font_map_create_context(pango_cairo_font_map_get_default())),
      m_scratchSurface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)),
      m_scratch(cairo_create(m_scratchSurface)) {
    // The drawing library's text settings: unhinted metrics and outlines,
    // greyscale antialiasing.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(m_pango, options);
    cairo_font_options_destroy(options);
    for (const Call& c : calls) Add(c);
}

CairoReplay::~CairoReplay() {
    for (Label& l : m_labels) g_object_unref(l.layout);
    for (auto& o : m_outlines)
        if (o.second) cairo_path_destroy(o.second);
    for (PangoFont* f : m_fonts) g_object_unref(f);
    for (auto& i : m_images) cairo_surface_destroy(i.second);
    g_object_unref(m_pango);
    cairo_destroy(m_scratch);
    cairo_surface_destroy(m_scratchSurface);
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

CairoReplay::Rgba CairoReplay::Colour(unsigned long colour) {
    return Rgba{static_cast<double>((colour >> 16) & 0xFFu) / 255.0, static_cast<double>((colour >> 8) & 0xFFu) / 255.0,
                static_cast<double>(colour & 0xFFu) / 255.0, static_cast<double>(Alpha(colour)) / 255.0};
}

double CairoReplay::ClampWidth(double w) const {
    const double limit =
        4.0 * std::sqrt(static_cast<double>(m_width) * m_width + static_cast<double>(m_height) * m_height) + 16.0;
    return std::min(std::max(w, 1.0), limit);
}

bool CairoReplay::NearSurface(double x, double y, double extra) const {
    return x >= -extra && y >= -extra && x <= m_width + extra && y <= m_height + extra;
}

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
        case Call::Line:
            AddLine(c.points[0], c.points[1], c.width, CAIRO_ANTIALIAS_DEFAULT, c.colour);
            break;
        case Call::Trapezium:
            AddTrapezium(c);
            break;
        case Call::Polygon:
            AddPolygon(c);
            break;
        case Call::Image:
            AddImage(c);
            break;
        case Call::Text:
            AddText(c);
            break;
        case Call::Dashed:
            AddDashed(c);
            break;
        case Call::TextAlongLine:
            AddTextAlongLine(c);
            break;
        case Call::ImageAlongLine:
            AddImageAlongLine(c);
            break;
        default:
            // Surface-to-surface copies are the map object's scroll copy,
            // never an element's drawing.
            break;
    }
}

void CairoReplay::AddLine(tagPOINT a, tagPOINT b, double width, cairo_antialias_t aa, unsigned long colour) {
    const Stroke s{a.x + 0.5, a.y + 0.5, b.x + 0.5, b.y + 0.5, ClampWidth(width), CAIRO_LINE_CAP_ROUND, aa,
                   Colour(colour)};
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
    const Hull h{c.points[0].x + 0.5, c.points[0].y + 0.5, c.points[1].x + 0.5, c.points[1].y + 0.5, w0 / 2, w1 / 2,
                 aa, Colour(c.colour)};
    const double xy[4] = {h.ax, h.ay, h.bx, h.by};
    if (!BoxNearSurface(xy, 2, std::max(h.r0, h.r1) + 2)) return;
    m_steps.emplace_back(kHull, m_hulls.size());
    m_hulls.push_back(h);
}

void CairoReplay::AddPolygon(const Call& c) {
    const std::vector<tagPOINT>& p = c.points;
    if (p.empty()) return;
    if (p.size() == 2) {
        AddLine(p[0], p[1], 1, CAIRO_ANTIALIAS_DEFAULT, c.colour);
        return;
    }
    Fill f;
    f.colour = Colour(c.colour);
    if (p.size() == 1) {
        if (p[0].x < 0 || p[0].y < 0 || p[0].x >= m_width || p[0].y >= m_height) return;
        const double x = p[0].x, y = p[0].y;
        f.xy = {x, y, x + 1, y, x + 1, y + 1, x, y + 1};
    } else {
        f.xy.reserve(2 * p.size());
        for (const tagPOINT& q : p) {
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
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->Data()),
                                                             CAIRO_FORMAT_ARGB32, image->Width(), image->Height(),
                                                             image->Stride());
    m_images.emplace(image, s);
    return s;
}

void CairoReplay::AddImage(const Call& c) {
    CPixelBuffer* image = c.buffer;
    if (!image || image->Width() <= 0 || image->Height() <= 0) return;
    // The drawing library's placement: with an origin the source block is
    // put there and cut to dest; without, a block of dest's size is read
    // from the source's corner. Then everything is cut to surface and image.
    const CZQRect whole(0, 0, image->Width() - 1, image->Height() - 1);
    const CZQRect& src = c.hasSource ? c.source : whole;
    const CZQRect surf(0, 0, m_width - 1, m_height - 1);
    const CZQRect& dst = c.hasDest ? c.dest : surf;
    if (dst.IsEmpty()) return;
    int64_t x0 = dst.left, y0 = dst.top, x1 = int64_t(dst.right) + 1, y1 = int64_t(dst.bottom) + 1;
    int64_t offX, offY;
    if (c.hasOrigin) {
        if (src.IsEmpty()) return;
        offX = int64_t(c.origin.x) - src.left;
        offY = int64_t(c.origin.y) - src.top;
        x0 = std::max<int64_t>(x0, src.left + offX);
        y0 = std::max<int64_t>(y0, src.top + offY);
        x1 = std::min<int64_t>(x1, int64_t(src.right) + 1 + offX);
        y1 = std::min<int64_t>(y1, int64_t(src.bottom) + 1 + offY);
    } else {
        offX = int64_t(dst.left) - src.left;
        offY = int64_t(dst.top) - src.top;
    }
    x0 = std::max<int64_t>({x0, 0, offX});
    y0 = std::max<int64_t>({y0, 0, offY});
    x1 = std::min<int64_t>({x1, m_width, image->Width() + offX});
    y1 = std::min<int64_t>({y1, m_height, image->Height() + offY});
    if (x1 <= x0 || y1 <= y0) return;
    m_steps.emplace_back(kBlock, m_blocks.size());
    m_blocks.push_back(Block{ImageSurface(image), double(offX), double(offY), double(x0), double(y0),
                             double(x1 - x0), double(y1 - y0)});
}

PangoLayout* CairoReplay::NewLayout(const CZQFont& font, const std::wstring& text, bool oneLine) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.Family().c_str());
    pango_font_description_set_absolute_size(d, static_cast<double>(PixelSize(font)) * PANGO_SCALE);
    pango_font_description_set_weight(d, font.Bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    PangoLayout* layout = pango_layout_new(m_pango);
    pango_layout_set_font_description(layout, d);
    pango_font_description_free(d);
    const std::string utf8 = Utf8(text, oneLine);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    return layout;
}

void CairoReplay::AddText(const Call& c) {
    if (!c.hasDest || c.wideText.empty() || c.dest.IsEmpty()) return;
    const CZQRect& r = c.dest;
    const int64_t cl = std::max<int64_t>(r.left, 0), ct = std::max<int64_t>(r.top, 0);
    const int64_t cr = std::min<int64_t>(r.right, m_width - 1), cb = std::min<int64_t>(r.bottom, m_height - 1);
    if (cr < cl || cb < ct) return;
    PangoLayout* layout = NewLayout(c.fontAtCall, c.wideText, false);
    const int a = c.align >= ALIGN_LEFT_TOP && c.align <= ALIGN_RIGHT_BOTTOM ? static_cast<int>(c.align) : 0;
    const int hStep = a % 3, vStep = a / 3;
    pango_layout_set_alignment(layout,
                               hStep == 0 ? PANGO_ALIGN_LEFT : hStep == 1 ? PANGO_ALIGN_CENTER : PANGO_ALIGN_RIGHT);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    const int halo = Halo(c.fontAtCall);
    const int64_t bw = int64_t(logical.width) + 2 * halo, bh = int64_t(logical.height) + 2 * halo;
    const int64_t x = AlignStart(r.left, r.right, bw, hStep), y = AlignStart(r.top, r.bottom, bh, vStep);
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
    l.ox = double(x + halo - logical.x);
    l.oy = double(y + halo - logical.y);
    for (int dy = -halo; dy <= halo; ++dy)
        for (int dx = -halo; dx <= halo; ++dx)
            if (dx * dx + dy * dy <= halo * halo + halo && (dx != 0 || dy != 0)) l.stamps.emplace_back(dx, dy);
    l.translucentHalo = Alpha(c.fontAtCall.HaloColour()) < 255;
    l.haloAlpha = static_cast<double>(Alpha(c.fontAtCall.HaloColour())) / 255.0;
    l.halo = Colour(l.translucentHalo ? (c.fontAtCall.HaloColour() & 0xFFFFFFul) : c.fontAtCall.HaloColour());
    l.colour = Colour(c.fontAtCall.Colour());
    m_steps.emplace_back(kLabel, m_labels.size());
    m_labels.push_back(std::move(l));
}

void CairoReplay::AddDashed(const Call& c) {
    if (c.points.size() < 2) return;
    const Dashes dash(c.dashes);
    DashRun d;
    for (const tagPOINT& p : c.points) {
        d.xy.push_back(p.x + 0.5);
        d.xy.push_back(p.y + 0.5);
    }
    d.width = ClampWidth(c.width);
    if (!BoxNearSurface(d.xy.data(), d.xy.size() / 2, d.width / 2 + 2)) return;
    d.colour = Colour(c.colour);
    d.offset = dash.Wrap(c.phase);
    if (!dash.Solid()) {
        d.lengths = dash.lengths;
        if (!c.gapColours.empty()) {
            for (size_t i = 0; i < dash.gapStarts.size(); ++i) {
                const double len = dash.lengths[2 * i + 1];
                if (len <= 0) continue;
                DashRun::Gap g;
                g.on[0] = len;
                g.on[1] = dash.total - len;
                g.count = g.on[1] > 0 ? 2 : 1;
                g.offset = dash.Wrap(d.offset - dash.gapStarts[i]);
                g.colour = Colour(static_cast<uint32_t>(c.gapColours[i % c.gapColours.size()]));
                d.gaps.push_back(g);
            }
        }
    }
    m_steps.emplace_back(kDashRun, m_dashRuns.size());
    m_dashRuns.push_back(std::move(d));
}

const cairo_path_t* CairoReplay::Outline(PangoFont* font, PangoGlyph glyph) {
    if (!font || (glyph & PANGO_GLYPH_UNKNOWN_FLAG) || glyph == PANGO_GLYPH_EMPTY) return nullptr;
    const auto key = std::make_pair(font, glyph);
    auto it = m_outlines.find(key);
    if (it != m_outlines.end()) return it->second;
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    cairo_path_t* path = nullptr;
    if (scaled && cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
        cairo_new_path(m_scratch);
        cairo_set_scaled_font(m_scratch, scaled);
        cairo_glyph_t g{glyph, 0.0, 0.0};
        cairo_glyph_path(m_scratch, &g, 1);
        path = cairo_copy_path(m_scratch);
        cairo_new_path(m_scratch);
        if (path->status != CAIRO_STATUS_SUCCESS || path->num_data == 0) {
            cairo_path_destroy(path);
            path = nullptr;
        }
    }
    if (std::find(m_fonts.begin(), m_fonts.end(), font) == m_fonts.end()) {
        g_object_ref(font);
        m_fonts.push_back(font);
    }
    m_outlines.emplace(key, path);
    return path;
}

void CairoReplay::AddTextAlongLine(const Call& c) {
    if (c.points.size() < 2 || c.wideText.empty()) return;
    // The label laid out on one line, its glyphs listed by the middle of
    // their advance, the line box's vertical middle on the path.
    PangoLayout* layout = NewLayout(c.fontAtCall, c.wideText, true);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const int64_t advance = (int64_t(logical.width) + PANGO_SCALE / 2) / PANGO_SCALE;
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    const double shift = baseline - (static_cast<double>(logical.y) + logical.height / 2.0) / PANGO_SCALE;
    struct Laid {
        const cairo_path_t* outline;
        double mid, dx, dy;
    };
    std::vector<Laid> laid;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    double x = static_cast<double>(logical.x) / -PANGO_SCALE;
    for (GSList* run = line ? line->runs : nullptr; run; run = run->next) {
        const PangoGlyphItem* item = static_cast<const PangoGlyphItem*>(run->data);
        const PangoGlyphString* gs = item->glyphs;
        for (int i = 0; i < gs->num_glyphs; ++i) {
            const PangoGlyphInfo& gi = gs->glyphs[i];
            const double w = static_cast<double>(gi.geometry.width) / PANGO_SCALE;
            const cairo_path_t* outline = Outline(item->item->analysis.font, gi.glyph);
            if (outline)
                laid.push_back(Laid{outline, x + w / 2.0, static_cast<double>(gi.geometry.x_offset) / PANGO_SCALE - w / 2.0,
                                    static_cast<double>(gi.geometry.y_offset) / PANGO_SCALE + shift});
            x += w;
        }
    }
    g_object_unref(layout);
    const int64_t period = int64_t(c.spacing) + advance;
    if (period <= 0) return;
    const int halo = Halo(c.fontAtCall);
    const double reach = 2.0 * PixelSize(c.fontAtCall) + 2.0 * halo + 4.0;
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
            const int64_t segStart = (start + along) % period;
            for (int64_t n = 0;; ++n) {
                const int64_t labelAt = n * period + int64_t(c.spacing) - segStart;
                if (labelAt > rounded) break;
                for (const Laid& l : laid) {
                    const double s = static_cast<double>(labelAt) + l.mid;
                    if (s < 0.0 || s >= static_cast<double>(rounded)) continue;
                    const double t = s / static_cast<double>(rounded);
                    const double px = ax + t * (bx - ax), py = ay + t * (by - ay);
                    if (!NearSurface(px, py, reach)) continue;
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
    s.alpha = static_cast<double>(255u - std::min(c.transparency, 255u)) / 255.0;
    if (s.alpha <= 0) return;
    const int64_t period = c.spacing ? int64_t(c.spacing) : s.w;
    const int64_t start = int64_t(c.position) % period;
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
                const double at = static_cast<double>(n * period - segStart) + half;
                if (at >= static_cast<double>(rounded)) break;
                if (at < 0.0) continue;
                const double t = at / static_cast<double>(rounded);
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
                const double dx = h.bx - h.ax, dy = h.by - h.ay, d = std::sqrt(dx * dx + dy * dy);
                if (d <= std::fabs(h.r0 - h.r1)) {
                    if (h.r0 >= h.r1)
                        cairo_arc(cr, h.ax, h.ay, h.r0, 0.0, 2.0 * M_PI);
                    else
                        cairo_arc(cr, h.bx, h.by, h.r1, 0.0, 2.0 * M_PI);
                } else {
                    const double phi = std::atan2(dy, dx), alpha = std::acos((h.r0 - h.r1) / d);
                    cairo_arc(cr, h.ax, h.ay, h.r0, phi + alpha, phi + 2.0 * M_PI - alpha);
                    cairo_arc(cr, h.bx, h.by, h.r1, phi - alpha, phi + alpha);
                    cairo_close_path(cr);
                }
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
            case kLabel:
                DrawLabel(m_labels[i]);
                break;
            case kDashRun:
                DrawDashRun(m_dashRuns[i]);
                break;
            case kGlyphRun:
                DrawGlyphRun(m_glyphRuns[i]);
                break;
            case kSymbolRun:
                DrawSymbolRun(m_symbolRuns[i]);
                break;
        }
    }
    cairo_surface_flush(m_surface);
}

void CairoReplay::DrawLabel(const Label& l) {
    cairo_t* cr = m_cr;
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_save(cr);
    cairo_rectangle(cr, l.clipX, l.clipY, l.clipW, l.clipH);
    cairo_clip(cr);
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
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, d.width);
    cairo_move_to(cr, d.xy[0], d.xy[1]);
    for (size_t k = 2; k < d.xy.size(); k += 2) cairo_line_to(cr, d.xy[k], d.xy[k + 1]);
    for (const DashRun::Gap& g : d.gaps) {
        cairo_set_source_rgba(cr, g.colour.r, g.colour.g, g.colour.b, g.colour.a);
        cairo_set_dash(cr, g.on, g.count, g.offset);
        cairo_stroke_preserve(cr);
    }
    if (!d.lengths.empty()) cairo_set_dash(cr, d.lengths.data(), static_cast<int>(d.lengths.size()), d.offset);
    cairo_set_source_rgba(cr, d.colour.r, d.colour.g, d.colour.b, d.colour.a);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

void CairoReplay::DrawGlyphRun(const GlyphRun& g) {
    cairo_t* cr = m_cr;
    auto append = [cr](const Glyph& p) {
        cairo_identity_matrix(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_rotate(cr, p.angle);
        cairo_append_path(cr, p.outline);
    };
    if (g.halo > 0) {
        cairo_save(cr);
        for (const Glyph& p : g.glyphs) append(p);
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, 2.0 * g.halo);
        cairo_set_tolerance(cr, 0.5);
        // Default antialiasing, as the drawing library: cairo 1.16's fast
        // rasteriser writes past its row buffer for some small glyphs.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_source_rgba(cr, g.haloColour.r, g.haloColour.g, g.haloColour.b, g.haloColour.a);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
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
            cairo_set_source_surface(cr, s.image, std::floor(p.x) - s.w / 2, std::floor(p.y) - s.h / 2);
        } else {
            cairo_translate(cr, p.x, p.y);
            cairo_rotate(cr, p.angle);
            cairo_set_source_surface(cr, s.image, -s.w / 2.0, -s.h / 2.0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        }
        cairo_paint_with_alpha(cr, s.alpha);
    }
    cairo_identity_matrix(cr);
}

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
