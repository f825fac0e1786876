// CGraphics' text: labels in a rectangle, measuring, and labels along a path.
#include "Graphics.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "GraphicsImpl.h"
#include "internal/HaloMaskCache.h"
#include "internal/HaloStamps.h"
#include "internal/PathLabel.h"
#include "internal/PathWalk.h"
#include "internal/PixelColour.h"
#include "internal/TextAlignment.h"
#include "internal/TextLimits.h"
#include "internal/WideText.h"

namespace ZQ_Common {

using Draw2DInternal::BandPoint;
using Draw2DInternal::GlyphOutlineCache;
using Draw2DInternal::GuardBand;
using Draw2DInternal::HaloMaskCache;
using Draw2DInternal::HaloStamps;
using Draw2DInternal::PathLabel;
using Draw2DInternal::PathWalk;
using Draw2DInternal::PixelColour;
using Draw2DInternal::TextAlignment;
using Draw2DInternal::TextLimits;
using Draw2DInternal::WideText;

namespace {

/// Halos of labels along paths are stroked as coarsely as straight ones.
constexpr double kHaloTolerance = HaloMaskCache::kStrokeTolerance;

}  // namespace

void CGraphics::TextOut(CZQFont* font, CZQRect* rect, const wchar_t* text, AlignType align) {
    m_impl->ForgetLabelTail();
    Impl& im = *m_impl;
    if (!im.surface || !font || !rect || !text || !*text || rect->IsEmpty()) return;
    // What may be touched: the rectangle's part on the surface.
    const int64_t cl = std::max<int64_t>(rect->left, 0), ct = std::max<int64_t>(rect->top, 0);
    const int64_t cr_ = std::min<int64_t>(rect->right, im.width - 1),
                  cb = std::min<int64_t>(rect->bottom, im.height - 1);
    if (cr_ < cl || cb < ct) return;
    WideText::ToUtf8(text, std::wcslen(text), im.utf8);
    PangoLayout* layout = im.Fonts().Layout(*font, im.utf8);
    const TextAlignment placement(align);
    pango_layout_set_alignment(layout, placement.LineAlignment());
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    const int halo = TextLimits::HaloWidth(*font);
    const int64_t bw = static_cast<int64_t>(logical.width) + 2 * halo,
                  bh = static_cast<int64_t>(logical.height) + 2 * halo;
    const int64_t x = TextAlignment::Start(rect->left, rect->right, bw, placement.Horizontal());
    const int64_t y = TextAlignment::Start(rect->top, rect->bottom, bh, placement.Vertical());
    if (x > cr_ || y > cb || x + bw <= cl || y + bh <= ct) return;
    cairo_t* cr = im.cr;
    im.Prepare(font->Colour());
    cairo_save(cr);
    cairo_rectangle(cr, static_cast<double>(cl), static_cast<double>(ct), static_cast<double>(cr_ - cl + 1),
                    static_cast<double>(cb - ct + 1));
    cairo_clip(cr);
    const int64_t ox = x + halo - logical.x, oy = y + halo - logical.y;
    if (halo > 0) {
        // The halo's mask, by what its pixels depend on: the layout's font,
        // the halo and the line alignment, and the text.
        std::string& key = im.haloKey;
        key.assign(font->Family());
        key += '\0';
        key += std::to_string(TextLimits::PixelSize(*font));
        key += font->Bold() ? 'b' : 'r';
        key += std::to_string(TextLimits::LetterSpacing(*font));
        key += '/';
        key += std::to_string(halo);
        key += '/';
        key += std::to_string(static_cast<int>(placement.LineAlignment()));
        key += '\0';
        key += im.utf8;
        if (!im.Halos().Fits(layout, halo)) {
            // A mask that would not fit the cache (a huge font, a long text)
            // would be drawn whole, however little the surface shows: the
            // halo goes straight onto the surface instead, clipped there,
            // made as the mask is (stamped, a translucent one through a group
            // so the stamps do not pile up their opacity; stroked when wide).
            const double hx = static_cast<double>(ox), hy = static_cast<double>(oy);
            if (halo > HaloMaskCache::kMaxStampedHalo) {
                cairo_move_to(cr, hx, hy);
                pango_cairo_layout_path(cr, layout);
                cairo_set_line_width(cr, 2.0 * halo);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_set_tolerance(cr, kHaloTolerance);
                im.SetSource(font->HaloColour());
                cairo_stroke(cr);
            } else {
                const bool translucent = PixelColour::Alpha(font->HaloColour()) < 255;
                if (translucent) cairo_push_group(cr);
                im.SetSource(translucent ? (font->HaloColour() & 0xFFFFFFul) : font->HaloColour());
                HaloStamps::ForEach(halo, [&](int dx, int dy) {
                    cairo_move_to(cr, hx + dx, hy + dy);
                    pango_cairo_show_layout(cr, layout);
                });
                if (translucent) {
                    cairo_pop_group_to_source(cr);
                    cairo_paint_with_alpha(cr, PixelColour::Alpha(font->HaloColour()) / 255.0);
                }
            }
            im.SetSource(font->Colour());
        } else if (const HaloMaskCache::Mask* mask = im.Halos().Get(key, layout, halo)) {
            im.SetSource(font->HaloColour());
            cairo_mask_surface(cr, mask->surface, static_cast<double>(ox - mask->originX),
                               static_cast<double>(oy - mask->originY));
            im.SetSource(font->Colour());
        }
    }
    cairo_move_to(cr, static_cast<double>(ox), static_cast<double>(oy));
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
    const int halo = TextLimits::HaloWidth(*font);
    width = logical.width + 2 * halo;
    height = logical.height + 2 * halo;
    return true;
}

int CGraphics::TextAdvance(CZQFont* font, const std::wstring& text) {
    if (!font) return 0;
    Impl& im = *m_impl;
    return static_cast<int>(std::min<int64_t>(PathLabel::Lay(im.Fonts(), *font, text, im.utf8, nullptr), INT32_MAX));
}

unsigned int CGraphics::DrawTextAlongLine(CZQFont* font, const std::wstring& text, tagPOINT* points, unsigned int count,
                                          unsigned int spacing, unsigned int position) {
    if (!font) return position;
    Impl& im = *m_impl;
    const int64_t advance = PathLabel::Lay(im.Fonts(), *font, text, im.utf8, &im.glyphs);
    const int64_t period = static_cast<int64_t>(spacing) + advance;
    if (period <= 0) return position;
    const int64_t start = static_cast<int64_t>(position) % period;
    if (!points || count < 2) return static_cast<unsigned int>(start);
    const int halo = TextLimits::HaloWidth(*font);
    const double size = TextLimits::PixelSize(*font);
    std::string& key = im.labelKey;
    key.assign(font->Family());
    key += '\0';
    key += std::to_string(size);
    key += font->Bold() ? 'b' : 'r';
    key += std::to_string(halo);
    if (const int letters = TextLimits::LetterSpacing(*font)) key += 's' + std::to_string(letters);
    const bool draw = im.surface != nullptr;
    if (draw) im.Prepare(font->Colour());
    const int64_t total =
        im.PlaceLabelGlyphs(points, count, start, period, spacing, 2.0 * size + 2.0 * halo + 4.0, draw);
    if (draw && !im.placed.empty()) {
        // All halos under all glyphs, including the glyphs that the call
        // this one continues drew near the joint.
        if (halo > 0) im.StrokeLabelHalos(*font, halo, im.ContinuesLabel(text, points[0], position));
        im.FillLabelGlyphs();
    }
    const unsigned int result = static_cast<unsigned int>((start + total) % period);
    if (draw) {
        cairo_identity_matrix(im.cr);
        im.RememberLabelTail(text, points[count - 1], result, halo, size);
    }
    return result;
}

int64_t CGraphics::Impl::PlaceLabelGlyphs(const tagPOINT* points, unsigned int count, int64_t start, int64_t period,
                                          unsigned int spacing, double reach, bool draw) {
    const GuardBand band = Band();
    GlyphOutlineCache& cache = Outlines();
    placed.clear();
    return PathWalk::Walk(
        draw ? &band : nullptr, points, count, reach, 0.0,
        [&](BandPoint a, BandPoint b, double len, int64_t rounded, double first, double last, int64_t along) {
            const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
            const double angle = std::atan2(uy, ux);
            // The segment starts `segStart` into the pattern.
            const int64_t segStart = (start + along) % period;
            for (int64_t n = PathWalk::FirstRepeat(first, segStart, static_cast<double>(period), period);; ++n) {
                // Where this repeat's label starts, from the segment's start.
                const int64_t labelAt = n * period + static_cast<int64_t>(spacing) - segStart;
                if (static_cast<double>(labelAt) > last) break;
                for (const PathLabel::Glyph& g : glyphs) {
                    const double s = static_cast<double>(labelAt) + g.mid;
                    if (s < 0.0 || s >= static_cast<double>(rounded) || s < first || s > last) continue;
                    const cairo_path_t* outline = cache.Outline(g.font, g.glyph);
                    if (!outline) continue;
                    const double t = s / static_cast<double>(rounded);
                    const double px = a.x + t * (b.x - a.x), py = a.y + t * (b.y - a.y);
                    placed.push_back(
                        PlacedOutline{outline, px + g.dx * ux - g.dy * uy, py + g.dx * uy + g.dy * ux, angle});
                }
            }
        });
}

bool CGraphics::Impl::ContinuesLabel(const std::wstring& text, const tagPOINT& first, unsigned int position) const {
    return tail.valid && tail.result == position && tail.end == first && outlines &&
           tail.generation == outlines->Generation() && tail.text == text && tail.fontKey == labelKey &&
           !tail.glyphs.empty();
}

void CGraphics::Impl::AppendOutline(const PlacedOutline& p) const {
    cairo_identity_matrix(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_rotate(cr, p.angle);
    cairo_append_path(cr, p.outline);
}

void CGraphics::Impl::StrokeLabelHalos(const CZQFont& font, int halo, bool continues) {
    cairo_save(cr);
    if (continues) {
        // The previous call's glyphs are cut out of the clip, so the new
        // halos pass under them and not over them.
        const GuardBand band = Band();
        cairo_rectangle(cr, band.Left(), band.Top(), band.Right() - band.Left(), band.Bottom() - band.Top());
        for (const PlacedOutline& p : tail.glyphs) AppendOutline(p);
        cairo_identity_matrix(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
    }
    for (const PlacedOutline& p : placed) AppendOutline(p);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, 2.0 * halo);
    cairo_set_tolerance(cr, kHaloTolerance);
    // Default antialiasing, never CAIRO_ANTIALIAS_FAST: cairo's fast
    // rasteriser (1.16) writes past its row buffer for halos of small
    // glyphs near the surface's side edges, corrupting the heap.
    SetSource(font.HaloColour());
    cairo_stroke(cr);
    cairo_restore(cr);
    SetSource(font.Colour());
}

void CGraphics::Impl::FillLabelGlyphs() {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Each glyph composited by itself, in path order, so that where
    // neighbours share a pixel the result does not depend on whether they
    // were drawn in one call or in two.
    for (const PlacedOutline& p : placed) {
        AppendOutline(p);
        cairo_identity_matrix(cr);
        cairo_fill(cr);
    }
}

void CGraphics::Impl::RememberLabelTail(const std::wstring& text, const tagPOINT& end, unsigned int result, int halo,
                                        double size) {
    // The glyphs near the end, where a continuing call's halos could reach
    // them. Without a halo there is nothing to continue.
    tail.valid = halo > 0;
    tail.glyphs.clear();
    if (!tail.valid) return;
    tail.fontKey = labelKey;
    tail.text = text;
    tail.result = result;
    tail.end = end;
    tail.generation = Outlines().Generation();
    const double reach = 3.0 * size + 4.0 * halo;
    const double ex = end.x + 0.5, ey = end.y + 0.5;
    for (const PlacedOutline& p : placed)
        if (std::hypot(p.x - ex, p.y - ey) <= reach) tail.glyphs.push_back(p);
}

}  // namespace ZQ_Common
