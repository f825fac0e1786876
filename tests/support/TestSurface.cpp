/*
 * Reads surfaces back through GetPixel and reduces them to boxes, counts or text that a test can
 * compare. The free functions scan a whole surface; the fixture fills its own with white and
 * computes its answers from the current pixels at each call, so drawing may continue between
 * reads.
 */
#include "TestSurface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <stdexcept>

using ZQ_Common::CGraphics;
using ZQ_Common::CZQRect;

namespace zqtest {

CZQRect Ink(const CGraphics& g, unsigned long background) {
    // Starts inside out, so the first differing pixel sets all four sides. Right and bottom are
    // inclusive: a lone pixel at (3, 4) gives (3, 4, 3, 4).
    CZQRect box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x)
            if (g.GetPixel(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

int CountPixels(const CGraphics& g, unsigned long colour) {
    int n = 0;
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) n += g.GetPixel(x, y) == colour;
    return n;
}

int MaxDifference(const CGraphics& a, const CGraphics& b) {
    int d = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const unsigned long p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            // Shifts 0 to 24 compare all four bytes, the top one included. The casts to int keep
            // the subtraction signed: 0x10 against 0x12 gives 2 instead of wrapping.
            for (int s = 0; s < 32; s += 8)
                d = std::max(d, std::abs(static_cast<int>((p >> s) & 0xFF) - static_cast<int>((q >> s) & 0xFF)));
        }
    return d;
}

TestSurface::TestSurface(int width, int height) {
    if (!g.Initialize(width, height, 0xFFFFFF)) throw std::runtime_error("TestSurface: cannot make the surface");
}

std::string TestSurface::Row(int y) const {
    std::string s;
    for (int x = 0; x < g.Width(); ++x) {
        const unsigned long p = g.GetPixel(x, y);
        // Only exact colours get their own letter; 0x000001 already shows as '+'.
        s += p == 0x000000 ? '#' : p == 0xFFFFFF ? '.' : p == 0xFF0000 ? 'r' : p == 0x00FF00 ? 'g' : '+';
    }
    return s;
}

std::string TestSurface::Picture() const {
    std::string s;
    for (int y = 0; y < g.Height(); ++y) s += Row(y) + "\n";
    return s;
}

int TestSurface::Touched() const {
    int n = 0;
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) n += !White(x, y);
    return n;
}

}  // namespace zqtest
