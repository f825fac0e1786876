#include "SymbolSet.h"

#include <cmath>
#include <vector>

namespace zqmap {

using ZQ_Common::CGraphics;
using ZQ_Common::CPixelBuffer;
using ZQ_Common::CZQPoint;

namespace {

const unsigned long kTransparent = 0xFF000000ul;
const unsigned long kWhite = 0xFFFFFF;

void Disc(CGraphics& g, double cx, double cy, double r, unsigned long colour) {
    std::vector<tagPOINT> p;
    const int n = 28;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * 3.14159265358979323846 * k / n;
        p.push_back(tagPOINT{ZQ_Common::ZQTrunc(std::floor(cx + r * std::cos(a) + 0.5)),
                             ZQ_Common::ZQTrunc(std::floor(cy + r * std::sin(a) + 0.5))});
    }
    g.Polygon(p.data(), p.size(), colour);
}

void Shape(CGraphics& g, std::initializer_list<tagPOINT> pts, unsigned long colour) {
    std::vector<tagPOINT> p(pts);
    g.Polygon(p.data(), p.size(), colour);
}

void DrawGlyph(CGraphics& g, SymbolSet::Glyph glyph) {
    switch (glyph) {
        case SymbolSet::Tree:
            Shape(g, {{8, 3}, {12, 10}, {4, 10}}, kWhite);
            g.DrawLine(CZQPoint(8, 10), CZQPoint(8, 13), 2, kWhite);
            break;
        case SymbolSet::Plane:
            Shape(g,
                  {{8, 2},
                   {9, 3},
                   {9, 7},
                   {13, 9},
                   {13, 10},
                   {9, 9},
                   {9, 12},
                   {11, 13},
                   {11, 14},
                   {8, 13},
                   {5, 14},
                   {5, 13},
                   {7, 12},
                   {7, 9},
                   {3, 10},
                   {3, 9},
                   {7, 7},
                   {7, 3}},
                  kWhite);
            break;
        case SymbolSet::Train:
            Shape(g, {{5, 3}, {11, 3}, {12, 4}, {12, 11}, {4, 11}, {4, 4}}, kWhite);
            g.DrawLine(CZQPoint(5, 13), CZQPoint(6, 11), 1, kWhite);
            g.DrawLine(CZQPoint(11, 13), CZQPoint(10, 11), 1, kWhite);
            break;
        case SymbolSet::Cross:
            Shape(g,
                  {{7, 3},
                   {10, 3},
                   {10, 7},
                   {14, 7},
                   {14, 10},
                   {10, 10},
                   {10, 14},
                   {7, 14},
                   {7, 10},
                   {3, 10},
                   {3, 7},
                   {7, 7}},
                  kWhite);
            break;
        case SymbolSet::Star:
            Shape(g, {{8, 2}, {10, 6}, {14, 7}, {11, 10}, {12, 14}, {8, 12}, {5, 14}, {6, 10}, {3, 7}, {7, 6}}, kWhite);
            break;
        case SymbolSet::Book:
            Shape(g, {{3, 5}, {8, 6}, {8, 13}, {3, 12}}, kWhite);
            Shape(g, {{9, 6}, {14, 5}, {14, 12}, {9, 13}}, kWhite);
            break;
        case SymbolSet::Flag:
            g.DrawLine(CZQPoint(5, 3), CZQPoint(5, 14), 2, kWhite);
            Shape(g, {{6, 3}, {13, 6}, {6, 9}}, kWhite);
            break;
        case SymbolSet::Dot:
        default: Disc(g, 8, 8, 2.5, kWhite); break;
    }
}

}  // namespace

void SymbolSet::AddTo(zqstyle::SpriteSheet& sprites) {
    // The POI symbols of the day and night styles: the glyph names the
    // kind of place, the disc's colour comes with it.
    static const struct {
        const char* name;
        Glyph glyph;
        unsigned long colour;
    } kSymbols[] = {
        {"zqmap-dot", Dot, 0x8A7F72},     {"zqmap-tree", Tree, 0x4E9A4E},   {"zqmap-plane", Plane, 0x4670B8},
        {"zqmap-train", Train, 0x50505A}, {"zqmap-cross", Cross, 0xC8453E}, {"zqmap-star", Star, 0xC2703A},
        {"zqmap-book", Book, 0x8C6A4A},   {"zqmap-flag", Flag, 0x7C6A9E},
    };
    for (const auto& s : kSymbols) sprites.AddIcon(s.name, *Symbol(s.glyph, s.colour));
    sprites.AddIcon("zqmap-oneway", *Arrow(0x7A8794));
    sprites.AddIcon("zqmap-oneway-night", *Arrow(0x8A96A8));
}

CPixelBuffer* SymbolSet::Symbol(Glyph glyph, unsigned long colour) {
    struct {
        Glyph glyph;
        unsigned long colour;
    } symbol{glyph, colour};
    auto key = std::make_pair(static_cast<int>(symbol.glyph), symbol.colour);
    auto it = m_symbols.find(key);
    if (it != m_symbols.end()) return it->second.get();
    CGraphics g;
    g.Initialize(kSymbolSize, kSymbolSize, kTransparent);
    Disc(g, 8, 8, 8.0, kWhite);
    Disc(g, 8, 8, 6.5, symbol.colour);
    DrawGlyph(g, symbol.glyph);
    CPixelBuffer* image = new CPixelBuffer(g);
    m_symbols[key].reset(image);
    return image;
}

CPixelBuffer* SymbolSet::Arrow(unsigned long colour) {
    auto it = m_arrows.find(colour);
    if (it != m_arrows.end()) return it->second.get();
    CGraphics g;
    g.Initialize(12, 7, kTransparent);
    Shape(g, {{0, 2}, {6, 2}, {6, 0}, {11, 3}, {6, 6}, {6, 4}, {0, 4}}, colour);
    CPixelBuffer* image = new CPixelBuffer(g);
    m_arrows[colour].reset(image);
    return image;
}

}  // namespace zqmap
