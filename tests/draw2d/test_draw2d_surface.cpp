// The surface's pixel store: sizing, clearing, colour round trips, copies,
// and both DrawImage forms as exact block copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "Graphics.h"
#include "PixelBuffer.h"

using namespace ZQ_Common;

namespace {

/// A surface whose every pixel has its own opaque colour, so a copied
/// block shows exactly where each pixel came from.
void FillNumbered(CGraphics& g) {
    // Data() points to bytes and Stride() counts bytes, hence the division by 4 to index words. y
    // goes into green and x into blue, which stays unique while both are below 256. Alpha 0xFF
    // makes the premultiplied word equal to the plain colour.
    uint32_t* px = reinterpret_cast<uint32_t*>(g.Data());
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x)
            px[y * g.Stride() / 4 + x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
    // The writes above bypass the drawing calls, so the surface has to be told before it is read
    // or drawn on.
    g.MarkDirty();
}

// The colour GetPixel gives for a pixel of FillNumbered: (3, 2) is 0x000203. The top byte is 0
// here and 0xFF in the stored word, since colours carry transparency and words carry alpha.
unsigned long Numbered(int x, int y) { return static_cast<unsigned long>(y << 8 | x); }

}  // namespace

TEST(Draw2DSurface, InitializeSizesAndFills) {
    CGraphics g;
    EXPECT_EQ(g.Width(), 0);
    EXPECT_EQ(g.GetRect(), CZQRect(0, 0, -1, -1));
    ASSERT_TRUE(g.Initialize(7, 5, 0x123456));
    EXPECT_EQ(g.Width(), 7);
    EXPECT_EQ(g.Height(), 5);
    EXPECT_EQ(g.GetRect(), CZQRect(0, 0, 6, 4));
    // At least 7 pixels × 4 bytes; a row may be padded, so code walking the pixels must use
    // Stride() and not the width.
    EXPECT_GE(g.Stride(), 28);
    EXPECT_EQ(g.GetPixel(0, 0), 0x123456ul);
    EXPECT_EQ(g.GetPixel(6, 4), 0x123456ul);
    // Outside the surface: transparent.
    for (auto p : {std::pair<int, int>{-1, 0}, {7, 0}, {0, 5}, {INT_MIN, INT_MAX}})
        EXPECT_EQ(g.GetPixel(p.first, p.second), 0xFF000000ul);

    // Each surface first holds a valid 3 × 3 picture, so a failed Initialize must also drop the
    // old pixels. INT_MAX both ways would overflow an int byte count.
    for (auto size : {std::pair<int, int>{0, 5}, {5, 0}, {-3, 4}, {INT_MAX, INT_MAX}}) {
        CGraphics bad;
        ASSERT_TRUE(bad.Initialize(3, 3, 0));
        EXPECT_FALSE(bad.Initialize(size.first, size.second, 0)) << size.first << "x" << size.second;
        EXPECT_EQ(bad.Width(), 0);
        EXPECT_EQ(bad.Height(), 0);
        EXPECT_EQ(bad.Data(), nullptr);
        bad.ClearColor(0);  // nothing to do, no crash
    }
}

TEST(Draw2DSurface, ColoursRoundTripThroughClear) {
    CGraphics g;
    ASSERT_TRUE(g.Initialize(2, 2, 0));
    struct Case {
        unsigned long colour;
        unsigned long read;
    } cases[] = {
        {0xFFFFFF, 0xFFFFFF},                                                        // opaque white
        {0x000000, 0x000000},     {0x00A1B2C3, 0xA1B2C3}, {0xFF000000, 0xFF000000},  // fully transparent
        {0xFF123456, 0xFF000000},                                                    // transparent hides the colour
        {0x80FF0000, 0x80FF0000},                                                    // half translucent red survives
    };
    for (const Case& c : cases) {
        g.ClearColor(c.colour);
        EXPECT_EQ(g.GetPixel(1, 1), c.read) << std::hex << c.colour;
    }
    // The premultiplied word is what Data() exposes.
    g.ClearColor(0x80FF0000);
    const uint32_t w = reinterpret_cast<const uint32_t*>(g.Data())[0];
    EXPECT_EQ(w >> 24, 0x7Fu);
    EXPECT_EQ((w >> 16) & 0xFF, 0x7Fu);
    EXPECT_EQ(w & 0xFFFF, 0u);
}

TEST(Draw2DSurface, CopiesAreDeep) {
    CGraphics a;
    ASSERT_TRUE(a.Initialize(4, 3, 0x0000FF));
    // b goes through the copy constructor and c through assignment onto an empty surface; clearing
    // a afterwards would show in either if they shared its pixels.
    CGraphics b(a);
    CGraphics c;
    c = a;
    a.ClearColor(0xFF0000);
    EXPECT_EQ(b.Width(), 4);
    EXPECT_EQ(b.GetPixel(3, 2), 0x0000FFul);
    EXPECT_EQ(c.GetPixel(0, 0), 0x0000FFul);
    EXPECT_EQ(a.GetPixel(0, 0), 0xFF0000ul);
    // Assigning an empty surface must discard the pixels c already holds.
    c = CGraphics();
    EXPECT_EQ(c.Width(), 0);
}

TEST(Draw2DSurface, DataWritesShowAfterMarkDirty) {
    CGraphics g;
    ASSERT_TRUE(g.Initialize(3, 3, 0xFFFFFF));
    // The stride is added while the pointer still counts bytes, which moves down one row; index 2
    // then counts words, giving pixel (2, 1).
    reinterpret_cast<uint32_t*>(g.Data() + g.Stride())[2] = 0xFF00FF00u;
    g.MarkDirty();
    EXPECT_EQ(g.GetPixel(2, 1), 0x00FF00ul);
    // Drawing after the direct write keeps it.
    g.DrawLine(CZQPoint(0, 0), CZQPoint(0, 0), 1, 0);
    EXPECT_EQ(g.GetPixel(2, 1), 0x00FF00ul);
}

TEST(Draw2DSurface, Rgb565OverBlack) {
    CGraphics g;
    ASSERT_TRUE(g.Initialize(3, 2, 0xFFFFFF));
    uint32_t* px = reinterpret_cast<uint32_t*>(g.Data());
    px[1] = 0xFFFF0000u;  // red
    px[2] = 0x80808080u;  // half-transparent white: grey over black
    g.MarkDirty();
    // Two rows of four 16-bit words for a surface three pixels wide: the stride of 8 bytes leaves
    // one spare word per row, and 0xAAAA reveals a write into it.
    std::vector<uint16_t> out(2 * 4, 0xAAAA);
    g.ToRGB565(out.data(), 8);
    EXPECT_EQ(out[0], 0xFFFF);
    EXPECT_EQ(out[1], 0xF800);
    // The word is premultiplied, so over black its channels stay 128: 128 × 31 / 255 = 15.6 gives
    // 16 and 128 × 63 / 255 = 31.6 gives 32.
    EXPECT_EQ(out[2], (16 << 11) | (32 << 5) | 16);
    EXPECT_EQ(out[3], 0xAAAA);  // padding untouched
    // Word 4 starts the second row, which shows that the stride was followed.
    EXPECT_EQ(out[4], 0xFFFF);
}

namespace {

/// Opaque grey(x, y) in every channel, written directly.
void FillGrey(CGraphics& g, int (*grey)(int x, int y)) {
    for (int y = 0; y < g.Height(); ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(g.Data() + static_cast<size_t>(y) * g.Stride());
        for (int x = 0; x < g.Width(); ++x) {
            // grey must stay within 0 … 255: a larger value would spill into the neighbouring
            // channels when shifted.
            const uint32_t c = static_cast<uint32_t>(grey(x, y));
            row[x] = 0xFF000000u | (c << 16) | (c << 8) | c;
        }
    }
    g.MarkDirty();
}

std::vector<uint16_t> Rgb565(const CGraphics& g, bool dithered) {
    // Rows are packed without padding, 2 bytes a pixel, so callers index the result as y × width +
    // x.
    std::vector<uint16_t> out(static_cast<size_t>(g.Width()) * g.Height());
    if (dithered)
        g.ToRGB565Dithered(out.data(), 2 * g.Width());
    else
        g.ToRGB565(out.data(), 2 * g.Width());
    return out;
}

}  // namespace

TEST(Draw2DSurface, Rgb565RoundsEachChannelToTheNearestLevel) {
    CGraphics g;
    ASSERT_TRUE(g.Initialize(256, 1, 0));
    // One row of 256 pixels, so the column is the channel value and the loop below tries every
    // possible one.
    FillGrey(g, [](int x, int) { return x; });
    const std::vector<uint16_t> out = Rgb565(g, false);
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        // For example, 4 gives 0.49 → 0 in five bits but 0.99 → 1 in six. No value falls exactly
        // halfway between two levels, so the way lround breaks ties does not matter.
        const long five = std::lround(c * 31 / 255.0), six = std::lround(c * 63 / 255.0);
        EXPECT_EQ(out[c] >> 11, five);
        EXPECT_EQ((out[c] >> 5) & 0x3F, six);
        EXPECT_EQ(out[c] & 0x1F, five);
    }
}

TEST(Draw2DSurface, Rgb565DitherTracksAGradientAndLeavesExactColours) {
    // A slow grey ramp, 64 values over 256 pixels: the plain conversion
    // turns it into wide bands.
    CGraphics g;
    ASSERT_TRUE(g.Initialize(256, 16, 0));
    // Integer division holds the grey constant over 4 columns, so every aligned 4 × 4 block below
    // has a single source value, from 80 to 143.
    FillGrey(g, [](int x, int) { return 80 + x / 4; });
    const std::vector<uint16_t> plain = Rgb565(g, false), dithered = Rgb565(g, true);
    // Over each aligned 4 × 4 block: the source's mean in 5-bit levels
    // (red) against the mean level each conversion gives.
    double plainWorst = 0, ditherWorst = 0, plainSum = 0, ditherSum = 0;
    int blocks = 0;
    for (int by = 0; by < 16; by += 4)
        for (int bx = 0; bx < 256; bx += 4) {
            // Sums over the block's 16 pixels, divided by 16 further down to compare means. Grey
            // 111 is level 13.49: the plain conversion gives 13 throughout, an error of 0.49,
            // while the dither has to mix 13 and 14.
            double source = 0, p = 0, d = 0;
            for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x) {
                    source += (80 + x / 4) * 31 / 255.0;
                    p += plain[static_cast<size_t>(y) * 256 + x] >> 11;
                    d += dithered[static_cast<size_t>(y) * 256 + x] >> 11;
                }
            plainWorst = std::max(plainWorst, std::fabs(p - source) / 16);
            ditherWorst = std::max(ditherWorst, std::fabs(d - source) / 16);
            plainSum += std::fabs(p - source) / 16;
            ditherSum += std::fabs(d - source) / 16;
            ++blocks;
        }
    // Sixteen pixels split between two neighbouring levels give means in steps of 1/16, so the
    // nearest is at most 1/32 away. The 1e-9 allows for floating-point rounding.
    EXPECT_LE(ditherWorst, 1.0 / 32 + 1e-9);
    EXPECT_GT(plainWorst, 0.4);
    EXPECT_LT(ditherSum / blocks, plainSum / blocks / 8);

    // Colours on a level stay flat: the dither adds no pattern to them.
    CGraphics exact;
    ASSERT_TRUE(exact.Initialize(8, 8, 0xFFFFFF));
    // Each channel is 0 or 255, which are the lowest and highest level in both five and six bits,
    // so there is no remainder to dither.
    const unsigned long rows[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    for (int i = 0; i < 4; ++i) {
        // Polygon corners lie on pixel corners, so the band fills row 2 + i exactly, with no
        // antialiased edge that would bring in colours between levels.
        tagPOINT band[] = {{0, 2 + i}, {8, 2 + i}, {8, 3 + i}, {0, 3 + i}};
        exact.Polygon(band, 4, rows[i]);
    }
    EXPECT_EQ(Rgb565(exact, true), Rgb565(exact, false));
}

// Block copies from another surface replace pixels exactly.
TEST(Draw2DSurface, DrawImageFromSurfaceCopiesExactBlocks) {
    CGraphics src;
    ASSERT_TRUE(src.Initialize(10, 8, 0));
    FillNumbered(src);

    struct Case {
        const char* name;
        CZQRect dest;
        bool hasSource;
        CZQRect source;
        bool hasOrigin;
        CZQPoint origin;
        CZQRect covered;  // surface pixels expected to change
        int offX, offY;   // source pixel = surface pixel - off
    } cases[] = {
        {"whole, null source", CZQRect(0, 0, 9, 7), false, {}, false, {}, CZQRect(0, 0, 9, 7), 0, 0},
        {"shifted block", CZQRect(2, 1, 5, 3), true, CZQRect(4, 3, 9, 9), false, {}, CZQRect(2, 1, 5, 3), -2, -2},
        {"scroll right and down", CZQRect(3, 2, 9, 7), true, CZQRect(0, 0, 6, 5), false, {}, CZQRect(3, 2, 9, 7), 3, 2},
        {"dest past surface edge",
         CZQRect(7, 6, 20, 20),
         true,
         CZQRect(0, 0, 13, 14),
         false,
         {},
         CZQRect(7, 6, 9, 7),
         7,
         6},
        {"source past image edge",
         CZQRect(0, 0, 5, 5),
         true,
         CZQRect(6, 5, 11, 10),
         false,
         {},
         CZQRect(0, 0, 3, 2),
         -6,
         -5},
        {"negative dest", CZQRect(-3, -2, 2, 1), true, CZQRect(0, 0, 5, 3), false, {}, CZQRect(0, 0, 2, 1), -3, -2},
        {"empty dest", CZQRect(5, 5, 4, 5), false, {}, false, {}, CZQRect(0, 0, -1, -1), 0, 0},
        {"origin: image pixel (4,3) to (1,1)", CZQRect(0, 0, 9, 7), true, CZQRect(4, 3, 6, 4), true, CZQPoint(1, 1),
         CZQRect(1, 1, 3, 2), -3, -2},
        {"origin: cut by dest", CZQRect(2, 0, 9, 1), false, {}, true, CZQPoint(0, 0), CZQRect(2, 0, 9, 1), 0, 0},
        {"origin off the surface", CZQRect(0, 0, 9, 7), false, {}, true, CZQPoint(-8, -6), CZQRect(0, 0, 1, 1), -8, -6},
        {"huge coordinates",
         CZQRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX),
         true,
         CZQRect(INT32_MAX - 1, 0, INT32_MAX, 5),
         false,
         {},
         CZQRect(0, 0, -1, -1),
         0,
         0},
        {"huge origin",
         CZQRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX),
         false,
         {},
         true,
         CZQPoint(INT32_MIN, INT32_MAX),
         CZQRect(0, 0, -1, -1),
         0,
         0},
    };
    for (const Case& c : cases) {
        CGraphics dst;
        ASSERT_TRUE(dst.Initialize(10, 8, 0xFFFFFF));
        CZQRect dest = c.dest, source = c.source;
        CZQPoint origin = c.origin;
        dst.DrawImage(&dest, &src, c.hasSource ? &source : nullptr, c.hasOrigin ? &origin : nullptr);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const unsigned long want = c.covered.Contains(x, y) ? Numbered(x - c.offX, y - c.offY) : 0xFFFFFFul;
                ASSERT_EQ(dst.GetPixel(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(Draw2DSurface, SurfaceCopyReplacesTranslucentPixels) {
    CGraphics src, dst;
    ASSERT_TRUE(src.Initialize(4, 4, 0xFF000000));
    ASSERT_TRUE(dst.Initialize(4, 4, 0x00FF00));
    CZQRect dest(0, 0, 1, 3);
    dst.DrawImage(&dest, &src, nullptr, nullptr);
    // Compositing a fully transparent source would leave the green in place; a surface copy has to
    // overwrite it, alpha included.
    EXPECT_EQ(dst.GetPixel(1, 2), 0xFF000000ul);
    EXPECT_EQ(dst.GetPixel(2, 2), 0x00FF00ul);
}

TEST(Draw2DSurface, DrawImageFromPixelBufferCompositesOver) {
    CPixelBuffer img(4, 3, 0x0000FF);
    // Column 1 half-transparent red, column 2 fully transparent.
    for (int y = 0; y < 3; ++y) {
        // Premultiplied: alpha 128 with red 128 is full red at half strength. The image is 4 words
        // wide with no padding, so y * 4 + 1 is column 1.
        img.Data()[y * 4 + 1] = 0x80800000u;
        img.Data()[y * 4 + 2] = 0;
    }
    CGraphics g;
    ASSERT_TRUE(g.Initialize(6, 5, 0xFFFFFF));
    // Same size as the image and shifted by one, so image column 1 appears in surface column 2.
    CZQRect dest(1, 1, 4, 3);
    g.DrawImage(&dest, &img, nullptr, nullptr);
    EXPECT_EQ(g.GetPixel(0, 1), 0xFFFFFFul);
    EXPECT_EQ(g.GetPixel(1, 1), 0x0000FFul);
    // Red is 128 + 127 = 255, while green and blue keep the white's remaining share of 127 = 0x7F.
    EXPECT_EQ(g.GetPixel(2, 2), 0xFF7F7Ful);  // red half over white
    EXPECT_EQ(g.GetPixel(3, 3), 0xFFFFFFul);  // transparent leaves white
    EXPECT_EQ(g.GetPixel(4, 3), 0x0000FFul);
    EXPECT_EQ(g.GetPixel(4, 4), 0xFFFFFFul);

    // Origin form with a source block: only that block, cut by dest.
    g.ClearColor(0xFFFFFF);
    // The source is column 3, three rows high. Placed at (5, 3) it fills rows 3 and 4, and its
    // third row falls below the 5-row surface.
    CZQRect whole = g.GetRect(), source(3, 0, 3, 2);
    CZQPoint at(5, 3);
    g.DrawImage(&whole, &img, &source, &at);
    EXPECT_EQ(g.GetPixel(5, 3), 0x0000FFul);
    EXPECT_EQ(g.GetPixel(5, 4), 0x0000FFul);
    EXPECT_EQ(g.GetPixel(4, 3), 0xFFFFFFul);

    // An empty image draws nothing.
    CPixelBuffer empty;
    // dest spans the surface, so anything drawn from the empty image would show at (0, 0).
    g.DrawImage(&whole, &empty, nullptr, nullptr);
    EXPECT_EQ(g.GetPixel(0, 0), 0xFFFFFFul);
}

TEST(Draw2DSurface, OverlappingCopyWithinOneSurface) {
    // Both directions are needed: copying in one fixed order would overwrite source pixels before
    // reading them in one of the two.
    for (int dir : {1, -1}) {
        CGraphics g;
        ASSERT_TRUE(g.Initialize(10, 8, 0));
        FillNumbered(g);
        const int d = 2 * dir;
        // For d = 2 this is (2, 2) to (9, 7) with the source starting at (0, 0); for d = -2 it is
        // (0, 0) to (7, 5) with the source starting at (2, 2). Either way dest stays inside the
        // surface and overlaps the source.
        CZQRect dest(std::max(0, d), std::max(0, d), 9 + std::min(0, d), 7 + std::min(0, d));
        CZQRect source(std::max(0, -d), std::max(0, -d), 9, 7);
        g.DrawImage(&dest, &g, &source, nullptr);
        for (int y = dest.top; y <= dest.bottom; ++y)
            for (int x = dest.left; x <= dest.right; ++x)
                ASSERT_EQ(g.GetPixel(x, y), Numbered(x - d, y - d)) << dir << " " << x << "," << y;
    }
}
