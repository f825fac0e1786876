/*
 * Builds drawing arguments from fuzz bytes, mostly plausible ones with an occasional extreme. Each
 * function reads its fields in a fixed order from the shared FuzzInput, and MakeFont and MakeImage
 * take their colours from MakeColour, so a changed read there shifts what follows in their callers
 * too.
 */
#include "FuzzMaterials.h"

#include <string>

namespace zqfuzz {

using ZQ_Common::CPixelBuffer;
using ZQ_Common::CZQFont;
using ZQ_Common::CZQRect;

CZQFont MakeFont(FuzzInput& in) {
    static const char* const kFamilies[] = {"Sans", "DejaVu Sans", "Noto Sans CJK SC", "Serif", "No Such Family"};
    const char* family = kFamilies[in.Below(5)];
    const int size = in.Byte() % 8 == 0 ? in.Int() : static_cast<int>(in.Below(40));
    CZQFont font(family, size, MakeColour(in));
    font.HaloWidth(in.Byte() % 8 == 0 ? in.Int() : static_cast<int>(in.Below(5)));
    font.HaloColour(MakeColour(in));
    font.Bold(in.Bool());
    return font;
}

CPixelBuffer MakeImage(FuzzInput& in) {
    const int w = static_cast<int>(in.Below(24)) - 2, h = static_cast<int>(in.Below(24)) - 2;
    CPixelBuffer image(w, h, MakeColour(in));
    // A diagonal of another colour, written straight into the pixels.
    const uint32_t mark = in.Raw32();
    uint32_t* data = image.Data();
    // Stride is in bytes, hence the division by 4 to step in pixels. The null test covers an image
    // without pixels, and the or makes the mark opaque.
    for (int i = 0; data && i < w && i < h; ++i)
        data[static_cast<size_t>(i) * (image.Stride() / 4) + i] = mark | 0xFF000000u;
    return image;
}

CZQRect MakeRect(FuzzInput& in, int32_t extent) {
    const int32_t l = in.Coord(extent), t = in.Coord(extent);
    if (in.Byte() % 4 == 0) {
        const int32_t r = in.Coord(extent), b = in.Coord(extent);
        return CZQRect(l, t, r, b);
    }
    // Usually a proper rectangle a few pixels to a few surfaces across.
    const int64_t r = static_cast<int64_t>(l) + in.Below(static_cast<uint32_t>(2 * extent + 2));
    // The sums are 64-bit because l and t may lie at the int32 limits. With extent 64 the sides
    // are 0 to 129 before clamping.
    const int64_t b = static_cast<int64_t>(t) + in.Below(static_cast<uint32_t>(2 * extent + 2));
    return CZQRect(l, t, ZQ_Common::ZQClamp32(r), ZQ_Common::ZQClamp32(b));
}

tagPOINT MakePoint(FuzzInput& in, int32_t extent) {
    tagPOINT p;
    p.x = in.Coord(extent);
    p.y = in.Coord(extent);
    return p;
}

unsigned long MakeColour(FuzzInput& in) {
    const uint32_t c = in.Raw32();
    return in.Byte() % 4 == 0 ? c : (c & 0xFFFFFFu);
}

}  // namespace zqfuzz
