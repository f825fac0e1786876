// Test fixture: a real white surface whose pixels can be read as text.
#pragma once

#include <string>

#include "Graphics.h"

namespace zqtest {

/// The bounding box of every pixel of g that is not `background`; empty
/// (left > right) when there is none.
ZQ_Common::CZQRect Ink(const ZQ_Common::CGraphics& g, unsigned long background = 0xFFFFFF);
/// How many pixels of g are exactly colour.
int CountPixels(const ZQ_Common::CGraphics& g, unsigned long colour);
/// The largest difference of any channel of any pixel (same sizes).
int MaxDifference(const ZQ_Common::CGraphics& a, const ZQ_Common::CGraphics& b);

/// A width × height surface filled white. Pictures are rows of '#' (black),
/// '.' (white), 'r' (red), 'g' (green) and '+' (anything else), one row per
/// line, so a test can state which pixels a primitive covers.
struct TestSurface {
    ZQ_Common::CGraphics g;

    /// Throws when the surface cannot be made.
    TestSurface(int width, int height);

    bool White(int x, int y) const { return g.GetPixel(x, y) == 0xFFFFFFul; }
    bool Black(int x, int y) const { return g.GetPixel(x, y) == 0x000000ul; }
    std::string Row(int y) const;
    std::string Picture() const;
    /// Pixels that are not white.
    int Touched() const;
    ZQ_Common::CZQRect Ink() const { return zqtest::Ink(g); }
    int MaxDifference(const TestSurface& o) const { return zqtest::MaxDifference(g, o.g); }
    bool Same(const TestSurface& o) const { return MaxDifference(o) == 0; }
};

}  // namespace zqtest
