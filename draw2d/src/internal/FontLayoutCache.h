// Pango layouts kept per font, so a label costs a layout pass and no setup.
#pragma once

#include <pango/pangocairo.h>

#include <string>
#include <unordered_map>

#include "ZQFont.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// One pango context for a surface and one layout per (family, pixel
/// size, bold, letter spacing), reused for every text drawn in that font. Sizes are
/// clamped as TextLimits says.
class FontLayoutCache {
public:
    FontLayoutCache();
    ~FontLayoutCache();
    FontLayoutCache(const FontLayoutCache&) = delete;
    FontLayoutCache& operator=(const FontLayoutCache&) = delete;

    /// The layout for font with utf8 as its text. Valid until the next call.
    PangoLayout* Layout(const CZQFont& font, const std::string& utf8);
    /// The context the layouts are made in: unhinted metrics and outlines,
    /// greyscale antialiasing.
    PangoContext* Context() const { return m_context; }
    /// A new description of font (family, clamped pixel size, weight); the
    /// caller frees it.
    static PangoFontDescription* Describe(const CZQFont& font);
    /// Gives layout font's letter spacing; a font without any leaves the
    /// layout without attributes, exactly as pango lays it out by default.
    static void Space(PangoLayout* layout, const CZQFont& font);

private:
    struct Entry {
        PangoFontDescription* description;
        PangoLayout* layout;
    };
    PangoContext* m_context;
    std::unordered_map<std::string, Entry> m_entries;
    std::string m_key;
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
