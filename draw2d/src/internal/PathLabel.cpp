/*
 * Lays a label out with the shared pango layout and turns its runs into glyph positions along a
 * path. Without a glyph list it stops after measuring, so callers can ask for the length alone.
 * The returned advance is rounded, while glyph positions keep their fractions.
 */
#include "PathLabel.h"

#include "WideText.h"

namespace ZQ_Common {
namespace Draw2DInternal {

int64_t PathLabel::Lay(FontLayoutCache& fonts, const CZQFont& font, const std::wstring& text, std::string& utf8,
                       std::vector<Glyph>* glyphs) {
    WideText::ToUtf8(text.c_str(), text.size(), utf8, true);
    if (glyphs) glyphs->clear();
    if (utf8.empty()) return 0;
    PangoLayout* layout = fonts.Layout(font, utf8);
    // The layout is reused between texts of this font, so the alignment is set each time, not
    // assumed.
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Adding half a unit rounds to nearest: 10.5 pixels give 11.
    const int64_t advance = (static_cast<int64_t>(logical.width) + PANGO_SCALE / 2) / PANGO_SCALE;
    if (!glyphs) return advance;
    // The label's vertical middle goes on the path.
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    const double middle = (static_cast<double>(logical.y) + logical.height / 2.0) / PANGO_SCALE;
    // With the baseline at 15 and the middle at 10, glyph origins move 5 pixels down across the
    // path.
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
            // A glyph 8 wide starting at 20 gets mid 24 and dx -4 before its own offset. The font
            // pointer is stored without taking a reference.
            glyphs->push_back(Glyph{f, gi.glyph, mid, static_cast<double>(gi.geometry.x_offset) / PANGO_SCALE - w / 2.0,
                                    static_cast<double>(gi.geometry.y_offset) / PANGO_SCALE + shift});
            x += w;
        }
    }
    return advance;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
