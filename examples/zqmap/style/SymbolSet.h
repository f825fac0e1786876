// The symbols zqmap draws for itself: POI icons, place dots, one-way arrows.
#pragma once

#include <map>
#include <memory>

#include "MapStyle.h"
#include "ZQMap.h"

namespace zqmap {

/// Images drawn once with the drawing library's own primitives (filled
/// rings and lines on a transparent surface, turned into a CPixelBuffer):
/// no icon files are read. Each image is made on first use and kept.
class SymbolSet {
public:
    /// Side of a POI symbol in pixels.
    static const int kSymbolSize = 17;

    /// A disc in the symbol's colour with a white rim and a white glyph.
    ZQ_Common::CPixelBuffer* Symbol(const MapStyle::SymbolClass& symbol);
    /// A small arrow pointing along +x, for DrawImageAlongLine.
    ZQ_Common::CPixelBuffer* Arrow(unsigned long colour);

private:
    std::map<std::pair<int, unsigned long>, std::unique_ptr<ZQ_Common::CPixelBuffer>> m_symbols;
    std::map<unsigned long, std::unique_ptr<ZQ_Common::CPixelBuffer>> m_arrows;
};

}  // namespace zqmap
