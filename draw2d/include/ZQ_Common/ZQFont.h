// A text style: family, pixel size, colour and an optional halo.
#pragma once

#include <string>

#include "ZQDraw2DExport.h"

namespace ZQ_Common {

/// How labels look. A plain value: copy it freely. The drawing library keeps
/// its own caches keyed by family and size, so fonts cost nothing to create.
///
/// Characters the family lacks are taken from another installed font
/// (fontconfig's fallback), so CJK labels render wherever a CJK font is
/// installed.
class ZQ_DRAW2D_API CZQFont {
public:
    /// "Sans" at 14 pixels, black, no halo, no extra letter spacing.
    CZQFont();
    CZQFont(const std::string& family, int pixelSize, unsigned long colour);
    ~CZQFont();

    /// fontconfig family name, such as "Sans", "DejaVu Sans" or "Noto Sans CJK SC".
    const std::string& Family() const { return m_family; }
    void Family(const std::string& family) { m_family = family; }
    /// Em size in pixels; values below 1 are drawn as 1, above 2048 as 2048.
    int PixelSize() const { return m_pixelSize; }
    void PixelSize(int size) { m_pixelSize = size; }
    /// Text colour, 0xTTRRGGBB as everywhere in the drawing library.
    unsigned long Colour() const { return m_colour; }
    void Colour(unsigned long colour) { m_colour = colour; }
    /// Halo: a band of HaloWidth() pixels in HaloColour() drawn under the
    /// glyphs' outlines, so labels stay readable on any background. 0 = none;
    /// negative values count as 0, values above 64, or above the pixel size
    /// drawn, as the smaller of the two.
    int HaloWidth() const { return m_haloWidth; }
    void HaloWidth(int width) { m_haloWidth = width; }
    unsigned long HaloColour() const { return m_haloColour; }
    void HaloColour(unsigned long colour) { m_haloColour = colour; }
    /// Bold weight.
    bool Bold() const { return m_bold; }
    void Bold(bool bold) { m_bold = bold; }
    /// Extra space between letters in pixels (fractions count), added after
    /// every character but the last, by TextOut, MeasureText, TextAdvance and
    /// DrawTextAlongLine alike. 0 = the font's own spacing; values are drawn
    /// clamped to [-PixelSize()/2, 2 * PixelSize()], NaN as 0.
    double LetterSpacing() const { return m_letterSpacing; }
    void LetterSpacing(double pixels) { m_letterSpacing = pixels; }

private:
    std::string m_family;
    int m_pixelSize;
    unsigned long m_colour;
    int m_haloWidth;
    unsigned long m_haloColour;
    bool m_bold;
    double m_letterSpacing;
};

}  // namespace ZQ_Common
