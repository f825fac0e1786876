// Images: construction, copies, and PNG files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Graphics.h"
#include "PixelBuffer.h"

using namespace ZQ_Common;

namespace {

std::string OutPath(const std::string& name) { return std::string(ZQ_TEST_OUTPUT_DIR) + "/" + name; }

}  // namespace

TEST(Draw2DImage, ConstructionAndCopies) {
    CPixelBuffer empty;
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.GetRect(), CZQRect(0, 0, -1, -1));
    EXPECT_EQ(empty.GetPixel(0, 0), 0xFF000000ul);
    for (auto size : {std::pair<int, int>{-1, 5}, {5, -1}, {0, 3}}) {
        CPixelBuffer bad(size.first, size.second, 0);
        EXPECT_EQ(bad.Width(), 0);
        EXPECT_EQ(bad.Height(), 0);
    }

    CPixelBuffer red(5, 3, 0x40FF0000);
    EXPECT_EQ(red.GetRect(), CZQRect(0, 0, 4, 2));
    EXPECT_EQ(red.Stride(), 20);
    EXPECT_EQ(red.GetPixel(4, 2), 0x40FF0000ul);
    EXPECT_EQ(red.GetPixel(5, 2), 0xFF000000ul);
    EXPECT_EQ(red.Data()[0] >> 24, 0xBFu);  // premultiplied, alpha 191

    CPixelBuffer copy(red), assigned;
    assigned = red;
    red.Data()[0] = 0;
    EXPECT_EQ(copy.GetPixel(0, 0), 0x40FF0000ul);
    EXPECT_EQ(assigned.GetPixel(0, 0), 0x40FF0000ul);
    EXPECT_EQ(red.GetPixel(0, 0), 0xFF000000ul);
}

TEST(Draw2DImage, FromSurfaceKeepsAlpha) {
    CGraphics g;
    ASSERT_TRUE(g.Initialize(6, 4, 0xFF000000));
    g.DrawLine(CZQPoint(0, 1), CZQPoint(5, 1), 1, 0x00FF00);
    CPixelBuffer img(g);
    ASSERT_EQ(img.Width(), 6);
    ASSERT_EQ(img.Height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(img.GetPixel(x, y), g.GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(img.GetPixel(0, 0), 0xFF000000ul);
    EXPECT_EQ(img.GetPixel(3, 1), 0x00FF00ul);
    CPixelBuffer fromEmpty{CGraphics()};
    EXPECT_EQ(fromEmpty.Width(), 0);
}

TEST(Draw2DImage, PngRoundTrip) {
    CPixelBuffer img(7, 5, 0xFFFFFF);
    img.Data()[3] = 0xFF102030u;
    img.Data()[8] = 0x80400000u;  // translucent
    img.Data()[9] = 0;            // transparent
    const std::string path = OutPath("draw2d_roundtrip.png");
    ASSERT_TRUE(img.SavePng(path));
    CPixelBuffer back;
    ASSERT_TRUE(back.LoadPng(path));
    ASSERT_EQ(back.Width(), 7);
    ASSERT_EQ(back.Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(back.GetPixel(x, y), img.GetPixel(x, y)) << x << "," << y;

    // A surface saves the same way.
    CGraphics g;
    ASSERT_TRUE(g.Initialize(3, 2, 0x336699));
    ASSERT_TRUE(g.SavePng(OutPath("draw2d_surface.png")));
    CPixelBuffer s;
    ASSERT_TRUE(s.LoadPng(OutPath("draw2d_surface.png")));
    EXPECT_EQ(s.Width(), 3);
    EXPECT_EQ(s.GetPixel(2, 1), 0x336699ul);
}

TEST(Draw2DImage, PngFailuresLeaveTheImageAlone) {
    const std::string corrupt = OutPath("draw2d_corrupt.png");
    {
        std::ofstream f(corrupt, std::ios::binary);
        f << "\x89PNG\r\n\x1a\n this is not a real image";
    }
    const std::string truncated = OutPath("draw2d_truncated.png");
    {
        CPixelBuffer(40, 40, 0x123456).SavePng(truncated);
        std::ifstream in(truncated, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(truncated, std::ios::binary | std::ios::trunc);
        out << bytes.substr(0, bytes.size() / 2);
    }
    for (const std::string& path : {OutPath("no_such_file.png"), corrupt, truncated, std::string(ZQ_TEST_OUTPUT_DIR)}) {
        CPixelBuffer img(2, 2, 0x00FF00);
        EXPECT_FALSE(img.LoadPng(path)) << path;
        EXPECT_EQ(img.Width(), 2);
        EXPECT_EQ(img.GetPixel(1, 1), 0x00FF00ul);
    }

    const std::string unwritable = OutPath("no_such_dir/out.png");
    EXPECT_FALSE(CPixelBuffer(2, 2, 0).SavePng(unwritable));
    EXPECT_FALSE(CPixelBuffer().SavePng(OutPath("empty.png")));
    CGraphics g;
    EXPECT_FALSE(g.SavePng(OutPath("empty_surface.png")));
    ASSERT_TRUE(g.Initialize(2, 2, 0));
    EXPECT_FALSE(g.SavePng(unwritable));
}

TEST(Draw2DImage, PatternPolygonRepeatsTheImageFromItsOrigin) {
    // A 3 × 2 image of six colours, repeated across the square (2, 2)–(14, 14).
    const unsigned long colours[2][3] = {{0x102030, 0x405060, 0x708090}, {0xA0B0C0, 0xD0E0F0, 0x203040}};
    CPixelBuffer image(3, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) image.Data()[y * 3 + x] = 0xFF000000u | colours[y][x];
    const tagPOINT square[4] = {{2, 2}, {14, 2}, {14, 14}, {2, 14}};
    auto mod = [](int v, int n) { return ((v % n) + n) % n; };
    struct Case {
        const char* what;
        double x, y;
    } const origins[] = {{"at the surface's origin", 0, 0}, {"moved", 5, 7}, {"far off, negative", -301, -40}};
    for (const Case& c : origins) {
        SCOPED_TRACE(c.what);
        CGraphics g;
        ASSERT_TRUE(g.Initialize(20, 20, 0xFFFFFF));
        g.PatternPolygon(square, 4, image, c.x, c.y, 0, 1, 1);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= 2 && x < 14 && y >= 2 && y < 14;
                const unsigned long want =
                    inside ? colours[mod(y - static_cast<int>(c.y), 2)][mod(x - static_cast<int>(c.x), 3)] : 0xFFFFFF;
                ASSERT_EQ(g.GetPixel(x, y), want) << x << ", " << y;
            }
    }
    // At half opacity the image is mixed half and half with what lies below.
    CGraphics half;
    ASSERT_TRUE(half.Initialize(20, 20, 0xFFFFFF));
    half.PatternPolygon(square, 4, CPixelBuffer(2, 2, 0x000000), 0, 0, 0, 1, 0.5);
    EXPECT_NEAR(static_cast<int>(half.GetPixel(5, 5) & 0xFF), 128, 1);
    // What draws nothing at all.
    const CPixelBuffer empty;
    struct Nothing {
        const char* what;
        unsigned long count;
        const CPixelBuffer* image;
        double scale, opacity;
    } const nothing[] = {{"two points", 2, &image, 1, 1},
                         {"an empty image", 4, &empty, 1, 1},
                         {"scale 0", 4, &image, 0, 1},
                         {"opacity 0", 4, &image, 1, 0}};
    for (const Nothing& n : nothing) {
        SCOPED_TRACE(n.what);
        CGraphics g;
        ASSERT_TRUE(g.Initialize(20, 20, 0xFFFFFF));
        g.PatternPolygon(square, n.count, *n.image, 0, 0, 0, n.scale, n.opacity);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(g.GetPixel(x, y), 0xFFFFFFul) << x << ", " << y;
    }
}

TEST(Draw2DImage, PatternPolygonFixedPlacesTheRingInSixtyFourthsOfAPixel) {
    // A black image over the square (2.25, 2.25)–(9.75, 9.75) in 1/64 pixel.
    const CPixelBuffer black(2, 2, 0x000000);
    const tagPOINT square[4] = {{144, 144}, {624, 144}, {624, 624}, {144, 624}};
    // Without antialiasing the pixels whose middles lie inside, solid:
    // columns and rows 2 … 9, where the whole-pixel operation would round
    // the corners to 2 and 10 and fill to 9 only.
    CGraphics crisp;
    ASSERT_TRUE(crisp.Initialize(12, 12, 0xFFFFFF));
    crisp.PatternPolygonFixed(square, 4, black, 0, 0, 0, 1, 1, false, nullptr);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x <= 9 && y >= 2 && y <= 9;
            ASSERT_EQ(crisp.GetPixel(x, y), inside ? 0x000000ul : 0xFFFFFFul) << x << ", " << y;
        }
    // Antialiased the edge pixels are three quarters covered, the inner ones whole.
    CGraphics soft;
    ASSERT_TRUE(soft.Initialize(12, 12, 0xFFFFFF));
    soft.PatternPolygonFixed(square, 4, black, 0, 0, 0, 1, 1, true, nullptr);
    EXPECT_EQ(soft.GetPixel(5, 5), 0x000000ul);
    EXPECT_NEAR(static_cast<int>(soft.GetPixel(2, 5) & 0xFF), 64, 3);
    EXPECT_NEAR(static_cast<int>(soft.GetPixel(9, 5) & 0xFF), 64, 3);
    EXPECT_EQ(soft.GetPixel(10, 5), 0xFFFFFFul);
    // A clip keeps it to its pixels.
    CGraphics clipped;
    ASSERT_TRUE(clipped.Initialize(12, 12, 0xFFFFFF));
    const CZQRect clip(0, 0, 11, 4);
    clipped.PatternPolygonFixed(square, 4, black, 0, 0, 0, 1, 1, false, &clip);
    EXPECT_EQ(clipped.GetPixel(5, 4), 0x000000ul);
    EXPECT_EQ(clipped.GetPixel(5, 5), 0xFFFFFFul);
}
