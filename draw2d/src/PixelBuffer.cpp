// Images: filled, copied from a surface, or loaded from and saved to PNG.
#include "PixelBuffer.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "Graphics.h"
#include "internal/PixelColour.h"

namespace ZQ_Common {

using Draw2DInternal::PixelColour;

// The other constructors delegate here first, because Allocate and operator= release m_data before
// setting it and so need a null pointer rather than an uninitialised one.
CPixelBuffer::CPixelBuffer() : m_width(0), m_height(0), m_stride(0), m_data(nullptr) {}

CPixelBuffer::CPixelBuffer(int width, int height, unsigned long colour) : CPixelBuffer() {
    Allocate(width, height);
    const uint32_t word = PixelColour::ToPremultiplied(colour);
    // If Allocate left the buffer empty, both sizes are 0, so this fills zero pixels and never
    // touches the null pointer.
    std::fill_n(m_data, static_cast<size_t>(m_width) * m_height, word);
}

CPixelBuffer::CPixelBuffer(const CGraphics& graphics) : CPixelBuffer() {
    Allocate(graphics.Width(), graphics.Height());
    const unsigned char* src = graphics.Data();
    // When the surface has no pixels to read, the image keeps its size and the zeroes from
    // Allocate.
    if (!m_data || !src) return;
    // Copied row by row because the surface's stride, in bytes, may differ from this buffer's
    // tightly packed rows.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(m_data + static_cast<size_t>(y) * m_width, src + static_cast<size_t>(y) * graphics.Stride(),
                    static_cast<size_t>(m_width) * 4);
}

CPixelBuffer::CPixelBuffer(const CPixelBuffer& other) : CPixelBuffer() { *this = other; }

CPixelBuffer& CPixelBuffer::operator=(const CPixelBuffer& other) {
    // Allocate frees the old pixels first, so without this test a self-assignment would destroy
    // its own source. If the allocation fails, the target ends up empty and its old picture is
    // gone.
    if (this == &other) return *this;
    Allocate(other.m_width, other.m_height);
    if (m_data) std::memcpy(m_data, other.m_data, static_cast<size_t>(m_width) * m_height * 4);
    return *this;
}

CPixelBuffer::~CPixelBuffer() { Release(); }

bool CPixelBuffer::LoadPng(const std::string& path) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return false;
    }
    const int w = cairo_image_surface_get_width(png);
    const int h = cairo_image_surface_get_height(png);
    // Whatever format cairo chose for the file, paint it into ARGB32.
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    bool ok = cairo_surface_status(argb) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_t* cr = cairo_create(argb);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, png, 0, 0);
        cairo_paint(cr);
        ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(argb);
    }
    if (ok) {
        CPixelBuffer loaded;
        try {
            loaded.Allocate(w, h);
        } catch (...) {
            cairo_surface_destroy(argb);
            cairo_surface_destroy(png);
            throw;
        }
        ok = loaded.m_data != nullptr || w == 0 || h == 0;
        if (ok) {
            const unsigned char* src = cairo_image_surface_get_data(argb);
            const int stride = cairo_image_surface_get_stride(argb);
            for (int y = 0; y < loaded.m_height; ++y)
                std::memcpy(loaded.m_data + static_cast<size_t>(y) * loaded.m_width,
                            src + static_cast<size_t>(y) * stride, static_cast<size_t>(loaded.m_width) * 4);
            std::swap(m_width, loaded.m_width);
            std::swap(m_height, loaded.m_height);
            std::swap(m_stride, loaded.m_stride);
            std::swap(m_data, loaded.m_data);
        }
    }
    cairo_surface_destroy(argb);
    cairo_surface_destroy(png);
    return ok;
}

bool CPixelBuffer::SavePng(const std::string& path) const {
    if (!m_data) return false;
    // The surface borrows m_data without copying or owning it, so destroying the surface leaves
    // the pixels in place.
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_data),
                                                             CAIRO_FORMAT_ARGB32, m_width, m_height, m_stride);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
              cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

// Corners are inclusive: 200 × 100 gives (0, 0, 199, 99), and an empty buffer gives right and
// bottom of -1.
CZQRect CPixelBuffer::GetRect() const { return CZQRect(0, 0, m_width - 1, m_height - 1); }

unsigned long CPixelBuffer::GetPixel(int x, int y) const {
    if (!m_data || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0xFF000000ul;
    return PixelColour::FromPremultiplied(m_data[static_cast<size_t>(y) * m_width + x]);
}

void CPixelBuffer::Allocate(int width, int height) {
    Release();
    if (width <= 0 || height <= 0) return;
    // cairo's own limit; it also keeps width × height × 4 far from overflow.
    if (width > 32767 || height > 32767) return;
    m_data = new uint32_t[static_cast<size_t>(width) * height]();
    m_width = width;
    m_height = height;
    m_stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
}

void CPixelBuffer::Release() {
    delete[] m_data;
    m_data = nullptr;
    m_width = m_height = m_stride = 0;
}

}  // namespace ZQ_Common
