// The cairo surface behind CGraphics: construction, copies, pixels and
// block copies. Lines and fills are in GraphicsPaths.cpp, text in
// GraphicsText.cpp.
#include "Graphics.h"

#include <algorithm>
#include <cstring>

#include "GraphicsImpl.h"
#include "internal/BlockPlan.h"
#include "internal/PixelColour.h"

namespace ZQ_Common {

using Draw2DInternal::BlockPlan;
using Draw2DInternal::PixelColour;

// A new object has an Impl but no surface and a size of 0 × 0, so the drawing calls here return
// early until Initialize or an assignment creates one.
CGraphics::CGraphics() : m_impl(new Impl) {}

// The Impl has to exist first, because the assignment writes through m_impl.
CGraphics::CGraphics(const CGraphics& other) : m_impl(new Impl) { *this = other; }

CGraphics& CGraphics::operator=(const CGraphics& other) {
    if (this == &other) return *this;
    // Create releases the old surface before it tries the new size, so an empty source or a failed
    // allocation leaves this object at 0 × 0, not with its former picture.
    if (!m_impl->Create(other.m_impl->width, other.m_impl->height)) return *this;
    other.m_impl->Flush();
    const size_t rowBytes = static_cast<size_t>(m_impl->width) * 4;
    for (int y = 0; y < m_impl->height; ++y) std::memcpy(m_impl->Row(y), other.m_impl->Row(y), rowBytes);
    m_impl->Dirty();
    return *this;
}

CGraphics::~CGraphics() { delete m_impl; }

bool CGraphics::Initialize(int width, int height, unsigned long colour) {
    m_impl->ForgetLabelTail();
    // On failure the previous surface is already gone, and Width() and Height() are 0.
    if (!m_impl->Create(width, height)) return false;
    // The qualified name keeps this call in CGraphics even when a derived class overrides
    // ClearColor.
    CGraphics::ClearColor(colour);
    return true;
}

int CGraphics::Width() const { return m_impl->width; }
int CGraphics::Height() const { return m_impl->height; }
// Edges are inclusive, so without a surface this is (0, 0, -1, -1), which CZQRect counts as empty.
CZQRect CGraphics::GetRect() const { return CZQRect(0, 0, m_impl->width - 1, m_impl->height - 1); }

unsigned long CGraphics::GetPixel(int x, int y) const {
    // With no surface both sizes are 0, so this test also keeps Row() from being reached without
    // one.
    if (x < 0 || y < 0 || x >= m_impl->width || y >= m_impl->height) return 0xFF000000ul;
    m_impl->Flush();
    return PixelColour::FromPremultiplied(m_impl->Row(y)[x]);
}

unsigned char* CGraphics::Data() {
    if (!m_impl->surface) return nullptr;
    // Finishes pending cairo drawing before the caller sees the pixels. A caller that writes
    // through the pointer must call MarkDirty() before cairo draws again.
    m_impl->Flush();
    return cairo_image_surface_get_data(m_impl->surface);
}

const unsigned char* CGraphics::Data() const {
    if (!m_impl->surface) return nullptr;
    m_impl->Flush();
    return cairo_image_surface_get_data(m_impl->surface);
}

int CGraphics::Stride() const { return m_impl->Stride(); }

void CGraphics::MarkDirty() { m_impl->Dirty(); }

namespace {

/// Writes every pixel of a width × height frame, whose rows row(y) gives,
/// as convert(pixel, x, y) into rows of dst dstStride bytes apart.
/// Premultiplied channels already are the colour over black.
template <typename Row, typename Convert>
void WriteRgb565(int width, int height, Row row, uint16_t* dst, int dstStride, Convert convert) {
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = row(y);
        // dstStride counts bytes, not pixels, so the row offset is added to a byte pointer.
        uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<unsigned char*>(dst) +
                                                    static_cast<size_t>(y) * static_cast<size_t>(dstStride));
        for (int x = 0; x < width; ++x) out[x] = convert(src[x], x, y);
    }
}

inline uint16_t Pack565(uint32_t r5, uint32_t g6, uint32_t b5) {
    // Nothing is masked: r5 and b5 must be at most 31 and g6 at most 63, or they spill into the
    // neighbouring field.
    return static_cast<uint16_t>((r5 << 11) | (g6 << 5) | b5);
}

/// The 4 × 4 Bayer matrix, by row.
constexpr uint32_t kBayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

/// floor(c × levels / 255 + (2k + 1) / 32) in integers: c × levels × 32 plus
/// (2k + 1) × 255, over 255 × 32. At most levels, since the threshold stays
/// below 1.
inline uint32_t DitheredLevel(uint32_t c, uint32_t levels, uint32_t k) {
    // For c = 128 and levels = 31, k = 0 gives 127231 / 8160 = 15 and k = 15 gives 134881 / 8160 =
    // 16. Over a 4 × 4 tile 9 of the 16 cells give 16, which averages close to the exact 15.56.
    return (c * levels * 32 + (2 * k + 1) * 255) / (255 * 32);
}

}  // namespace

void CGraphics::ToRGB565(uint16_t* dst, int dstStride) const {
    if (!m_impl->surface || !dst) return;
    m_impl->Flush();
    const Impl& im = *m_impl;
    WriteRgb565(
        im.width, im.height, [&im](int y) { return im.Row(y); }, dst, dstStride,
        [](uint32_t p, int, int) {
            // Alpha is dropped. A channel of 128 becomes 16 in red or blue and 32 in green.
            const uint32_t r = (p >> 16) & 0xFFu, g = (p >> 8) & 0xFFu, b = p & 0xFFu;
            // round(c × 31 / 255) and round(c × 63 / 255), exactly.
            return Pack565((r * 249 + 1014) >> 11, (g * 253 + 505) >> 10, (b * 249 + 1014) >> 11);
        });
}

void CGraphics::ToRGB565Dithered(uint16_t* dst, int dstStride) const {
    if (!m_impl->surface || !dst) return;
    m_impl->Flush();
    const Impl& im = *m_impl;
    WriteRgb565(
        im.width, im.height, [&im](int y) { return im.Row(y); }, dst, dstStride,
        [](uint32_t p, int x, int y) {
            // The low two bits of x and y pick the threshold, so the pattern repeats every 4
            // pixels from the surface's origin.
            const uint32_t k = kBayer4[y & 3][x & 3];
            return Pack565(DitheredLevel((p >> 16) & 0xFFu, 31, k), DitheredLevel((p >> 8) & 0xFFu, 63, k),
                           DitheredLevel(p & 0xFFu, 31, k));
        });
}

bool CGraphics::SavePng(const std::string& path) const {
    if (!m_impl->surface) return false;
    m_impl->Flush();
    return cairo_surface_write_to_png(m_impl->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void CGraphics::ClearColor(unsigned long colour) {
    m_impl->ForgetLabelTail();
    if (!m_impl->surface) return;
    m_impl->Flush();
    const uint32_t word = PixelColour::ToPremultiplied(colour);
    // The word replaces what was there without blending, so a transparent colour really clears to
    // transparent.
    for (int y = 0; y < m_impl->height; ++y) std::fill_n(m_impl->Row(y), m_impl->width, word);
    m_impl->Dirty();
}

void CGraphics::DrawImage(CZQRect* dest, CPixelBuffer* image, CZQRect* source, CZQPoint* origin) {
    m_impl->ForgetLabelTail();
    if (!m_impl->surface || !image || image->Width() <= 0 || image->Height() <= 0) return;
    const BlockPlan p =
        BlockPlan::Make(dest, m_impl->width, m_impl->height, source, image->Width(), image->Height(), origin);
    if (p.Empty()) return;
    m_impl->Flush();
    const unsigned char* base = reinterpret_cast<const unsigned char*>(image->Data());
    for (int64_t y = p.y0; y < p.y1; ++y) {
        const uint32_t* src =
            reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y - p.offY) * image->Stride()) - p.offX;
        uint32_t* dst = m_impl->Row(static_cast<int>(y));
        // Runs of opaque pixels (a sky, an icon's body) copied as they are,
        // the rest blended; the columns lie on the surface, so 32 bits hold
        // them (a 64-bit index costs two registers and a carry on ARMv5).
        const int end = static_cast<int>(p.x1);
        int x = static_cast<int>(p.x0);
        while (x < end) {
            const uint32_t s = src[x];
            if ((s >> 24) == 255) {
                int run = x + 1;
                while (run < end && (src[run] >> 24) == 255) ++run;
                std::memcpy(dst + x, src + x, static_cast<size_t>(run - x) * sizeof(uint32_t));
                x = run;
                continue;
            }
            if ((s >> 24) != 0) dst[x] = PixelColour::Over(s, dst[x]);
            ++x;
        }
    }
    m_impl->Dirty();
}

// Unlike the image overload, this one copies pixels as they are, alpha included, without blending.
void CGraphics::DrawImage(CZQRect* dest, CGraphics* source, CZQRect* sourceRect, CZQPoint* origin) {
    m_impl->ForgetLabelTail();
    if (!m_impl->surface || !source || !source->m_impl->surface) return;
    const Impl& s = *source->m_impl;
    const BlockPlan p = BlockPlan::Make(dest, m_impl->width, m_impl->height, sourceRect, s.width, s.height, origin);
    if (p.Empty()) return;
    s.Flush();
    m_impl->Flush();
    const size_t bytes = static_cast<size_t>(p.x1 - p.x0) * 4;
    // memmove and the row order keep even a copy within one surface right.
    const bool upward = source == this && p.offY > 0;
    for (int64_t i = 0; i < p.y1 - p.y0; ++i) {
        // Row y is read from row y - offY. Within one surface with offY = 1, copying rows 0–2 to
        // 1–3 from the top would overwrite row 1 before it was read, so the rows go 3, 2, 1.
        // Sideways overlap inside a row is left to memmove.
        const int64_t y = upward ? p.y1 - 1 - i : p.y0 + i;
        std::memmove(m_impl->Row(static_cast<int>(y)) + p.x0, s.Row(static_cast<int>(y - p.offY)) + (p.x0 - p.offX),
                     bytes);
    }
    m_impl->Dirty();
}

}  // namespace ZQ_Common
