// An image with alpha, drawn onto surfaces by CGraphics::DrawImage.
#pragma once

#include <cstdint>
#include <string>

#include "ZQDraw2DExport.h"
#include "ZQRect.h"

namespace ZQ_Common {

class CGraphics;

/// A width × height image with an alpha channel. Pixels are 32-bit native
/// words, premultiplied ARGB (the layout of a cairo ARGB32 image), rows
/// Stride() bytes apart. An empty buffer (0 × 0) draws nothing.
/// Copies are deep.
class ZQ_DRAW2D_API CPixelBuffer {
public:
    /// An empty 0 × 0 image.
    CPixelBuffer();
    /// A width × height image filled with colour (0xTTRRGGBB; T = 0 opaque,
    /// T = 255 fully transparent). Negative sizes, and sides past 32767,
    /// give an empty image; pixels memory cannot hold throw std::bad_alloc
    /// (as do the copies and LoadPng).
    CPixelBuffer(int width, int height, unsigned long colour);
    /// A copy of the pixels of a surface, alpha included: a host can draw a
    /// symbol with the CGraphics primitives and turn it into an image.
    explicit CPixelBuffer(const CGraphics& graphics);
    CPixelBuffer(const CPixelBuffer& other);
    CPixelBuffer& operator=(const CPixelBuffer& other);
    ~CPixelBuffer();

    /// Loads a PNG file, replacing the contents. Returns false, and leaves the
    /// image as it was, when the file is missing, unreadable or not a PNG.
    bool LoadPng(const std::string& path);
    /// Writes the image as PNG; false when the file cannot be written.
    bool SavePng(const std::string& path) const;

    /// (0, 0, width − 1, height − 1).
    CZQRect GetRect() const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    uint32_t* Data() { return m_data; }
    const uint32_t* Data() const { return m_data; }
    /// The pixel as 0xTTRRGGBB (T = 255 − alpha, colour not premultiplied);
    /// 0xFF000000 (transparent) outside the image.
    unsigned long GetPixel(int x, int y) const;

private:
    void Allocate(int width, int height);
    void Release();

    int m_width;
    int m_height;
    int m_stride;
    uint32_t* m_data;
};

}  // namespace ZQ_Common
