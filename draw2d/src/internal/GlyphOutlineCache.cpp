#include "GlyphOutlineCache.h"

#include <memory>

namespace ZQ_Common {
namespace Draw2DInternal {

GlyphOutlineCache::GlyphOutlineCache(size_t capacity)
    : m_capacity(capacity),
      m_scratchSurface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)),
      m_scratch(cairo_create(m_scratchSurface)) {}

GlyphOutlineCache::~GlyphOutlineCache() {
    Clear();
    cairo_destroy(m_scratch);
    cairo_surface_destroy(m_scratchSurface);
}

void GlyphOutlineCache::Clear() {
    for (auto& o : m_outlines)
        if (o.second) cairo_path_destroy(o.second);
    m_outlines.clear();
    // Fonts are held once each, however many outlines they have, so one unref per entry balances
    // Outline's ref.
    for (auto& f : m_fonts) g_object_unref(f.first);
    m_fonts.clear();
    ++m_generation;
}

const cairo_path_t* GlyphOutlineCache::Outline(PangoFont* font, PangoGlyph glyph) {
    if (!font || (glyph & PANGO_GLYPH_UNKNOWN_FLAG) || glyph == PANGO_GLYPH_EMPTY) return nullptr;
    const auto key = std::make_pair(font, glyph);
    auto it = m_outlines.find(key);
    if (it != m_outlines.end()) return it->second;
    if (m_outlines.size() >= m_capacity) Clear();
    cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    cairo_path_t* path = nullptr;
    if (scaled && cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
        cairo_new_path(m_scratch);
        cairo_set_scaled_font(m_scratch, scaled);
        cairo_glyph_t g{glyph, 0.0, 0.0};
        cairo_glyph_path(m_scratch, &g, 1);
        path = cairo_copy_path(m_scratch);
        cairo_new_path(m_scratch);
        // On failure cairo_copy_path returns a path carrying an error status, not null, so status
        // is read without a null test.
        if (path->status != CAIRO_STATUS_SUCCESS || path->num_data == 0) {
            cairo_path_destroy(path);
            path = nullptr;
        }
    }
    // The path is ours until the map holds it, and the font is referenced
    // only once it is in its map: an allocation failure of either map
    // (std::bad_alloc to the caller) leaves nothing behind.
    std::unique_ptr<cairo_path_t, void (*)(cairo_path_t*)> hold(path, &cairo_path_destroy);
    if (m_fonts.find(font) == m_fonts.end()) {
        // The mapped 0 is never read; the map serves as a set of held fonts.
        m_fonts.emplace(font, 0);
        g_object_ref(font);
    }
    m_outlines.emplace(key, path);
    return hold.release();
}

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
