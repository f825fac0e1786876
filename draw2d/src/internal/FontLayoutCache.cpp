#include "FontLayoutCache.h"

#include <algorithm>

#include "TextLimits.h"

namespace ZQ_Common {
namespace Draw2DInternal {

namespace {

/// Enough fonts for any map style; beyond it the cache starts afresh.
constexpr size_t kMaxEntries = 64;

}  // namespace

FontLayoutCache::FontLayoutCache() : m_context(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
    // Unhinted metrics: advances are the same at every position and
    // rotation, so measured, straight and along-line text agree.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(m_context, options);
    cairo_font_options_destroy(options);
}

FontLayoutCache::~FontLayoutCache() {
    for (auto& e : m_entries) {
        g_object_unref(e.second.layout);
        pango_font_description_free(e.second.description);
    }
    g_object_unref(m_context);
}

PangoFontDescription* FontLayoutCache::Describe(const CZQFont& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.Family().c_str());
    // An absolute size is in device units times PANGO_SCALE, so text does not vary with the
    // screen's resolution.
    pango_font_description_set_absolute_size(d, static_cast<double>(TextLimits::PixelSize(font)) * PANGO_SCALE);
    pango_font_description_set_weight(d, font.Bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return d;
}

void FontLayoutCache::Space(PangoLayout* layout, const CZQFont& font) {
    const int spacing = TextLimits::LetterSpacing(font);
    if (spacing == 0) return;
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(spacing));
    pango_layout_set_attributes(layout, attrs);
    // The layout holds its own reference to the list, so the local one is dropped.
    pango_attr_list_unref(attrs);
}

PangoLayout* FontLayoutCache::Layout(const CZQFont& font, const std::string& utf8) {
    const int size = TextLimits::PixelSize(font);
    // The key holds what shapes the glyphs; colour and halo are left out, so fonts differing only
    // in those share a layout.
    m_key.assign(font.Family());
    m_key += '\0';
    m_key += std::to_string(size);
    m_key += font.Bold() ? 'b' : 'r';
    const int spacing = TextLimits::LetterSpacing(font);
    // The weight letter separates the two numbers: size 14, bold, spacing 2 ends in "14b2".
    if (spacing != 0) m_key += std::to_string(spacing);
    auto it = m_entries.find(m_key);
    if (it == m_entries.end()) {
        // Clearing drops the cache's references, so a layout returned by an earlier call must not
        // be used after a later one.
        if (m_entries.size() >= kMaxEntries) {
            for (auto& e : m_entries) {
                g_object_unref(e.second.layout);
                pango_font_description_free(e.second.description);
            }
            m_entries.clear();
        }
        Entry e;
        e.description = Describe(font);
        e.layout = pango_layout_new(m_context);
        pango_layout_set_font_description(e.layout, e.description);
        Space(e.layout, font);
        it = m_entries.emplace(m_key, e).first;
    }
    // The layout is shared: the next call with the same key replaces this text, while settings
    // such as the alignment made by a caller stay on it. The cache keeps ownership.
    pango_layout_set_text(it->second.layout, utf8.data(), static_cast<int>(utf8.size()));
    return it->second.layout;
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
