// Images: construction, copies, and PNG files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Graphics.h"
#include "PixelBuffer.h"

using namespace ZQ_Common;

namespace {

// Joins with a slash under the output directory; these tests delete nothing, so their files stay
// there after the run.
std::string OutPath(const std::string& name) { return std::string(ZQ_TEST_OUTPUT_DIR) + "/" + name; }

}  // namespace

TEST(Draw2DImage, ConstructionAndCopies) {
    CPixelBuffer empty;
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Data(), nullptr);
    // Rectangles hold inclusive corners, so an empty one ends at -1: width = right - left + 1 = 0.
    EXPECT_EQ(empty.GetRect(), CZQRect(0, 0, -1, -1));
    EXPECT_EQ(empty.GetPixel(0, 0), 0xFF000000ul);
    // One bad dimension empties the whole image: {5, -1} must report width 0 as well, not 5.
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
    // The colour's top byte is transparency, the stored word's is alpha: 255 - 0x40 = 0xBF.
    EXPECT_EQ(red.Data()[0] >> 24, 0xBFu);  // premultiplied, alpha 191

    CPixelBuffer copy(red), assigned;
    assigned = red;
    // Written after both copies were made, so a copy sharing these pixels would change too.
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
    // Braces are needed: with parentheses this would declare a function instead of building an
    // image.
    CPixelBuffer fromEmpty{CGraphics()};
    EXPECT_EQ(fromEmpty.Width(), 0);
}

TEST(Draw2DImage, PngRoundTrip) {
    CPixelBuffer img(7, 5, 0xFFFFFF);
    img.Data()[3] = 0xFF102030u;
    // Index 8 is row 1, column 1 of a 7-wide image. Alpha is 128 and red 64 premultiplied; PNG
    // stores straight alpha, so the value must survive a division on saving and a multiplication
    // on loading.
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
        // The first eight bytes are the genuine PNG signature, so a check of the signature alone
        // would accept this file.
        f << "\x89PNG\r\n\x1a\n this is not a real image";
    }
    const std::string truncated = OutPath("draw2d_truncated.png");
    {
        CPixelBuffer(40, 40, 0x123456).SavePng(truncated);
        std::ifstream in(truncated, std::ios::binary);
        // The whole file is in memory before the next stream truncates it. The extra parentheses
        // keep this from being parsed as a function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(truncated, std::ios::binary | std::ios::trunc);
        // Half the bytes keep the header with its 40 × 40 size, so loading fails after the size is
        // known, and the old image must still survive. The block's end flushes the stream before
        // the file is loaded.
        out << bytes.substr(0, bytes.size() / 2);
    }
    // The last path is a directory, which exists but holds no image.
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
    // Now the surface has pixels, so the failure below comes from the path and not from emptiness.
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

TEST(Draw2DImage, PatternPolylineLaysTheImageAlongTheLine) {
    // A 4 × 4 image of sixteen colours along a line 4 pixels wide from
    // (2, 10) to (30, 10): its columns repeat along the line from the first
    // point, its rows lie across it with the first row on the right of
    // travel (below, going right), and the ends are hard.
    CPixelBuffer image(4, 4, 0);
    auto colour = [](int col, int row) { return 0xFF000000u | static_cast<uint32_t>(0x101010 * (col + 4 * row) + 8); };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) image.Data()[r * 4 + c] = colour(c, r);
    const tagPOINT line[2] = {{2 * 64, 10 * 64}, {30 * 64, 10 * 64}};
    CGraphics g;
    ASSERT_TRUE(g.Initialize(40, 20, 0xFFFFFF));
    g.DrawPatternPolylineFixed(line, 2, false, 4, image, 1, 1, 0, nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 2 && x < 30 && y >= 8 && y < 12;
            const unsigned long want = inside ? (colour((x - 2) % 4, 11 - y) & 0xFFFFFFu) : 0xFFFFFFul;
            ASSERT_EQ(g.GetPixel(x, y), want) << x << ", " << y;
        }
    // Only within the clip.
    CGraphics clipped;
    ASSERT_TRUE(clipped.Initialize(40, 20, 0xFFFFFF));
    const CZQRect clip(10, 0, 19, 19);
    clipped.DrawPatternPolylineFixed(line, 2, false, 4, image, 1, 1, 0, &clip);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(clipped.GetPixel(x, 9) != 0xFFFFFFul, x >= 10 && x <= 19) << x;
}

TEST(Draw2DImage, PatternPolylineCoversACornerOnce) {
    // A square turn, translucent, in one colour: the miter fills the outer
    // corner and the inner one is painted once, so every pixel of the line
    // is the same mix; a pixel a full width off the line is left alone.
    const tagPOINT turn[3] = {{2 * 64, 10 * 64}, {20 * 64, 10 * 64}, {20 * 64, 28 * 64}};
    CGraphics g;
    ASSERT_TRUE(g.Initialize(32, 32, 0xFFFFFF));
    g.DrawPatternPolylineFixed(turn, 3, false, 4, CPixelBuffer(2, 2, 0x000000), 1, 0.5, 0, nullptr);
    const unsigned long mix = g.GetPixel(10, 9);
    EXPECT_NEAR(static_cast<int>(mix & 0xFF), 128, 1);
    for (auto p : {std::pair<int, int>{21, 8}, {18, 11}, {19, 10}, {20, 9}, {21, 11}, {19, 20}})
        EXPECT_EQ(g.GetPixel(p.first, p.second), mix) << p.first << ", " << p.second;
    EXPECT_EQ(g.GetPixel(23, 7), 0xFFFFFFul);
    EXPECT_EQ(g.GetPixel(16, 13), 0xFFFFFFul);
    // What draws nothing at all.
    const CPixelBuffer empty, black(2, 2, 0x000000);
    struct Nothing {
        const char* what;
        unsigned int count;
        double width;
        const CPixelBuffer* image;
        double opacity;
    } const nothing[] = {{"one point", 1, 4, &black, 1},
                         {"width 0", 3, 0, &black, 1},
                         {"an empty image", 3, 4, &empty, 1},
                         {"opacity 0", 3, 4, &black, 0}};
    for (const Nothing& n : nothing) {
        SCOPED_TRACE(n.what);
        CGraphics none;
        ASSERT_TRUE(none.Initialize(32, 32, 0xFFFFFF));
        none.DrawPatternPolylineFixed(turn, n.count, false, n.width, *n.image, 1, n.opacity, 0, nullptr);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) ASSERT_EQ(none.GetPixel(x, y), 0xFFFFFFul) << x << ", " << y;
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

TEST(Draw2DImage, SoftDashesFadeAtTheirEndsAndFollowTheirStart) {
    // Black dashes of 5 and gaps of 5 along a line 4 pixels wide from
    // (2, 10) to (42, 10); the level of row 9 along it (0 white, 255 black).
    const tagPOINT line[2] = {{2 * 64, 10 * 64}, {42 * 64, 10 * 64}};
    const double dashes[2] = {5, 5};
    auto levels = [&](double ramp, double start, const double* pattern, unsigned int count) {
        CGraphics g;
        EXPECT_TRUE(g.Initialize(48, 20, 0xFFFFFF));
        g.DrawSoftDashedPolylineFixed(line, 2, false, 4, 0x000000, pattern, count, ramp, 0, start, nullptr);
        std::vector<int> out;
        for (int x = 0; x < 48; ++x) out.push_back(255 - static_cast<int>(g.GetPixel(x, 9) & 0xFF));
        return out;
    };
    {
        SCOPED_TRACE("hard ends: whole pixels in and out");
        const std::vector<int> got = levels(0, 0, dashes, 2);
        for (int x = 0; x < 48; ++x) {
            const bool dash = x >= 2 && x < 42 && (x - 2) % 10 < 5;
            EXPECT_EQ(got[x], dash ? 255 : 0) << x;
        }
    }
    {
        SCOPED_TRACE("a ramp of a pixel: a smooth step about each end");
        const std::vector<int> got = levels(1, 0, dashes, 2);
        EXPECT_EQ(got[4], 255);                  // 2.5 pixels in
        EXPECT_NEAR(got[6], 215, 2);             // half a pixel before the end
        EXPECT_NEAR(got[7], 40, 2);              // half a pixel after it
        EXPECT_EQ(got[9], 0);                    // in the gap
        EXPECT_NEAR(got[11], 40, 2);             // half a pixel before the next dash's start
        EXPECT_NEAR(got[11] + got[12], 255, 1);  // symmetric about it
    }
    {
        SCOPED_TRACE("a start of 5 begins in the gap");
        const std::vector<int> got = levels(0, 5, dashes, 2);
        EXPECT_EQ(got[3], 0);
        EXPECT_EQ(got[8], 255);
    }
    const double odd[3] = {5, 5, 5}, negative[2] = {5, -1}, none[2] = {0, 0};
    for (const double* bad : {odd, negative, none}) {
        const std::vector<int> got = levels(0, 0, bad, bad == odd ? 3 : 2);
        for (int x = 0; x < 48; ++x) ASSERT_EQ(got[x], 0) << x;
    }
    // A polygon's ring (its last point its first) is mitred at its first
    // point: the outer corner there is painted as at the others.
    const tagPOINT ring[5] = {
        {6 * 64, 6 * 64}, {20 * 64, 6 * 64}, {20 * 64, 20 * 64}, {6 * 64, 20 * 64}, {6 * 64, 6 * 64}};
    const double solid[2] = {1000, 1};
    CGraphics g;
    ASSERT_TRUE(g.Initialize(26, 26, 0xFFFFFF));
    g.DrawSoftDashedPolylineFixed(ring, 5, true, 4, 0x000000, solid, 2, 0, 0, 0, nullptr);
    EXPECT_EQ(g.GetPixel(21, 21), 0x000000ul);  // a corner within the ring
    EXPECT_EQ(g.GetPixel(4, 4), 0x000000ul);    // the first point's corner
    // The same points as a line that comes back to its start end flat there.
    CGraphics open;
    ASSERT_TRUE(open.Initialize(26, 26, 0xFFFFFF));
    open.DrawSoftDashedPolylineFixed(ring, 5, false, 4, 0x000000, solid, 2, 0, 0, 0, nullptr);
    EXPECT_EQ(open.GetPixel(21, 21), 0x000000ul);
    EXPECT_EQ(open.GetPixel(4, 4), 0xFFFFFFul);
}
