#include "SuitePng.h"

#include <algorithm>

#include "PixelBuffer.h"

namespace zqsuite {

bool SuitePng::Load(const std::string& path, PixelMatch::Image& image) {
    ZQ_Common::CPixelBuffer png;
    if (!png.LoadPng(path)) return false;
    image.width = png.Width();
    image.height = png.Height();
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = png.Data()[static_cast<size_t>(y) * (png.Stride() / 4) + x];
            const uint32_t a = p >> 24;
            uint8_t* out = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
                out[c] = static_cast<uint8_t>(a ? std::min<uint32_t>(255, (v * 255 + a / 2) / a) : 0);
            }
            out[3] = static_cast<uint8_t>(a);
        }
    return true;
}

bool SuitePng::Save(const PixelMatch::Image& image, const std::string& path) {
    ZQ_Common::CPixelBuffer png(image.width, image.height, 0xFF000000);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            const uint32_t a = p[3];
            uint32_t word = a << 24;
            for (int c = 0; c < 3; ++c) word |= ((p[c] * a + 127) / 255) << (16 - 8 * c);
            png.Data()[static_cast<size_t>(y) * (png.Stride() / 4) + x] = word;
        }
    return png.SavePng(path);
}

}  // namespace zqsuite
