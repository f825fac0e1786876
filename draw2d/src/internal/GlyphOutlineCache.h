// Glyph outlines kept per font, for text turned along a path.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace ZQ_Common {
namespace Draw2DInternal {

/// The outline of each glyph of each font, taken once at the origin and
/// unrotated, then appended to a path under any rotation. Showing glyphs
/// at an arbitrary angle directly makes cairo build a scaled font per angle,
/// several times dearer than transforming a cached outline.
class GlyphOutlineCache {
public:
    /// Outlines of a few scripts' worth of glyphs; beyond it the cache starts afresh.
    static constexpr size_t kDefaultCapacity = 20000;

    /// Keeps up to capacity outlines; when one more is asked for, every
    /// outline handed out so far is released and the count starts again.
    explicit GlyphOutlineCache(size_t capacity = kDefaultCapacity);
    ~GlyphOutlineCache();
    GlyphOutlineCache(const GlyphOutlineCache&) = delete;
    GlyphOutlineCache& operator=(const GlyphOutlineCache&) = delete;

    /// The outline of glyph in font (pango's font, with its size), or null
    /// when the glyph has none (a space, an unknown glyph).
    const cairo_path_t* Outline(PangoFont* font, PangoGlyph glyph);
    /// Changes whenever outlines handed out earlier were released.
    unsigned Generation() const { return m_generation; }

private:
    struct KeyHash {
        size_t operator()(const std::pair<PangoFont*, PangoGlyph>& k) const {
            return std::hash<const void*>()(k.first) ^ (std::hash<uint32_t>()(k.second) * 0x9E3779B1u);
        }
    };
    void Clear();

    size_t m_capacity;
    unsigned m_generation = 0;
    cairo_surface_t* m_scratchSurface;
    cairo_t* m_scratch;
    /// Each font is referenced while outlines of it are kept, so its address
    /// stays a valid key.
    std::unordered_map<PangoFont*, int> m_fonts;
    std::unordered_map<std::pair<PangoFont*, PangoGlyph>, cairo_path_t*, KeyHash> m_outlines;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
