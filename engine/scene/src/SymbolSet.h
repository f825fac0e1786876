// The symbols zqmap draws for itself: POI icons and one-way arrows.
#pragma once

#include <map>
#include <memory>

#include "ZQMap.h"
#include "ZQ_Common/Style/SpriteSheet.h"

namespace zqmap {

/// Images drawn once with the drawing library's own primitives (filled
/// rings and lines on a transparent surface, turned into a CPixelBuffer):
/// no icon files are read. AddTo puts them into a style's sprite under
/// names of their own ("zqmap-tree", "zqmap-oneway", …), which the styles
/// in styles/ name in their icon-image.
class SymbolSet {
public:
    enum Glyph { Dot, Tree, Plane, Train, Cross, Star, Book, Flag };
    /// Side of a POI symbol in pixels.
    static const int kSymbolSize = 17;

    /// Adds every symbol to the sheet: zqmap-dot, -tree, -plane, -train,
    /// -cross, -star, -book and -flag (17-pixel discs with a white rim and
    /// glyph), zqmap-oneway and zqmap-oneway-night (12 × 7 arrows along +x).
    void AddTo(zqstyle::SpriteSheet& sprites);
    /// A disc in the colour with a white rim and a white glyph.
    ZQ_Common::CPixelBuffer* Symbol(Glyph glyph, unsigned long colour);
    /// A small arrow pointing along +x, for DrawImageAlongLine.
    ZQ_Common::CPixelBuffer* Arrow(unsigned long colour);

private:
    std::map<std::pair<int, unsigned long>, std::unique_ptr<ZQ_Common::CPixelBuffer>> m_symbols;
    std::map<unsigned long, std::unique_ptr<ZQ_Common::CPixelBuffer>> m_arrows;
};

}  // namespace zqmap
