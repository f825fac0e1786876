// A label laid out on one line for drawing along a path.
#pragma once

#include <pango/pangocairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FontLayoutCache.h"
#include "ZQFont.h"

namespace ZQ_Common {
namespace Draw2DInternal {

/// The glyphs of a label along a path, each placed by the middle of its
/// advance, with the vertical middle of the label's line box on the path.
class PathLabel {
public:
    /// One glyph: where the middle of its advance lies from the label's
    /// start, and where its origin lies from that middle (along the path and
    /// across it, down for positive values).
    struct Glyph {
        PangoFont* font;
        PangoGlyph glyph;
        double mid;
        double dx;
        double dy;
    };

    /// Lays text out as one line (line breaks become spaces) and, when
    /// glyphs is given, lists its glyphs there. utf8 is scratch space.
    /// Returns the label's advance in whole pixels.
    static int64_t Lay(FontLayoutCache& fonts, const CZQFont& font, const std::wstring& text, std::string& utf8,
                       std::vector<Glyph>* glyphs);
};

}  // namespace Draw2DInternal
}  // namespace ZQ_Common
