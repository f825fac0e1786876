// Labels and symbols along a path: the repeating pattern, the value carried
// from call to call, turning with the path, and far-off paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Graphics.h"
#include "PixelBuffer.h"
#include "TestSurface.h"

using namespace ZQ_Common;

namespace {

constexpr unsigned long kWhite = 0xFFFFFF;

struct Surface : zqtest::TestSurface {
    Surface(int w = 160, int h = 100) : TestSurface(w, h) {}
};

const std::vector<tagPOINT> kCurve = {{5, 80}, {30, 40}, {61, 27}, {90, 33}, {118, 60}, {150, 70}};

/// A small opaque image, its left half red and right half blue.
CPixelBuffer Symbol(int w, int h) {
    CPixelBuffer img(w, h, 0x0000FF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) img.Data()[y * w + x] = 0xFFFF0000u;
    return img;
}

}  // namespace

TEST(Draw2DAlongLine, TextPatternAndContinuation) {
    Surface s;
    CZQFont font("DejaVu Sans", 14, 0x000000);
    const unsigned advance = static_cast<unsigned>(s.g.TextAdvance(&font, L"Road"));
    ASSERT_GT(advance, 20u);
    tagPOINT row[] = {{0, 50}, {150, 50}};
    // 30 pixels of nothing, then the label, then 30 more, and so on.
    const unsigned end = s.g.DrawTextAlongLine(&font, L"Road", row, 2, 30, 0);
    EXPECT_EQ(end, 150u % (30 + advance));
    const CZQRect ink = s.Ink();
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_NEAR(ink.left, 30, 3);
    // Glyphs stand across the path, their middle on it.
    EXPECT_LT(ink.top, 50);
    EXPECT_GT(ink.bottom, 50);
    EXPECT_LT(ink.bottom - ink.top, 20);

    // Starting 30 into the pattern puts the first label at the start.
    Surface p;
    p.g.DrawTextAlongLine(&font, L"Road", row, 2, 30, 30);
    EXPECT_NEAR(p.Ink().left, 0, 3);
    // Positions beyond the pattern wrap; too short a path returns the wrapped value.
    EXPECT_EQ(p.g.DrawTextAlongLine(&font, L"Road", row, 1, 30, 30 + advance + 30 + 5), 35u);
    EXPECT_EQ(p.g.DrawTextAlongLine(&font, L"", row, 2, 0, 7), 7u);  // no pattern at all
    EXPECT_EQ(p.g.DrawTextAlongLine(&font, L"", row, 2, 40, 7), (7u + 150u) % 40u);
}

TEST(Draw2DAlongLine, TextTurnsWithThePath) {
    CZQFont font("DejaVu Sans", 14, 0x000000);
    Surface across, down;
    tagPOINT h[] = {{10, 50}, {150, 50}};
    tagPOINT v[] = {{80, 5}, {80, 95}};
    across.g.DrawTextAlongLine(&font, L"Turning", h, 2, 10, 0);
    down.g.DrawTextAlongLine(&font, L"Turning", v, 2, 10, 0);
    const CZQRect a = across.Ink(), d = down.Ink();
    EXPECT_GT(a.Width(), 2 * a.Height());
    EXPECT_GT(d.Height(), 2 * d.Width());
    EXPECT_LE(d.left, 80);
    EXPECT_GE(d.right, 80);
}

// The same picture whether the path is drawn whole or segment by segment,
// each call given the previous call's result. With a halo, a continuing
// call keeps its halos under the glyphs already drawn near the joint; only
// the antialiased rim where the two meet may differ in shade.
TEST(Draw2DAlongLine, SegmentBySegmentMatchesWhole) {
    struct Case {
        std::wstring text;
        unsigned spacing, position;
        int halo;
        int tolerance;
    } cases[] = {{L"Riverside", 12, 0, 0, 0}, {L"Main St", 5, 17, 2, 80}, {L"曲线路 A1", 0, 3, 1, 80}};
    for (const Case& c : cases) {
        CZQFont font("DejaVu Sans", 12, 0x000000);
        font.HaloWidth(c.halo);
        font.HaloColour(0xFF0000);
        Surface whole, pieces;
        std::vector<tagPOINT> path = kCurve;
        const unsigned endWhole =
            whole.g.DrawTextAlongLine(&font, c.text, path.data(), path.size(), c.spacing, c.position);
        unsigned pos = c.position;
        for (size_t i = 1; i < path.size(); ++i)
            pos = pieces.g.DrawTextAlongLine(&font, c.text, &path[i - 1], 2, c.spacing, pos);
        EXPECT_EQ(pos, endWhole);
        EXPECT_LE(pieces.MaxDifference(whole), c.tolerance) << c.spacing << " " << c.position;
        EXPECT_FALSE(whole.Ink().IsEmpty());
    }
}

TEST(Draw2DAlongLine, FarPathsDrawOnlyTheVisiblePart) {
    CZQFont font("DejaVu Sans", 12, 0x000000);
    const int32_t B = 2000000000;
    Surface probe;
    const unsigned period = 1 + static_cast<unsigned>(probe.g.TextAdvance(&font, L"Far"));
    for (unsigned position : {0u, 5u}) {
        Surface far, near;
        tagPOINT longRow[] = {{-B, 40}, {B, 40}};
        tagPOINT shortRow[] = {{-100, 40}, {300, 40}};
        // Spacing 1: billions of repeats on the path, a handful on screen.
        const unsigned end = far.g.DrawTextAlongLine(&font, L"Far", longRow, 2, 1, position);
        EXPECT_EQ(end, static_cast<unsigned>((position + 4000000000ull) % period));
        near.g.DrawTextAlongLine(&font, L"Far", shortRow, 2, 1,
                                 static_cast<unsigned>((position + static_cast<uint64_t>(B) - 100) % period));
        EXPECT_LE(far.MaxDifference(near), 2) << position;
        EXPECT_FALSE(far.Ink().IsEmpty());
    }
    Surface off;
    tagPOINT away[] = {{-B, -B}, {B, -B}, {INT32_MAX, INT32_MIN}};
    off.g.DrawTextAlongLine(&font, L"Far", away, 3, 0, 0);
    CPixelBuffer img = Symbol(6, 4);
    off.g.DrawImageAlongLine(away, 3, &img, 1, 1, 0, 0, 0, 0);
    EXPECT_TRUE(off.Ink().IsEmpty());
}

// A halo is never drawn wider than the font's pixel size. Found by fuzzing:
// a 1-pixel label with a 64-pixel halo, repeated densely along a zigzag over
// a small surface, stroked thousands of halos each as wide as the surface,
// and one call took tens of seconds.
TEST(Draw2DAlongLine, HaloNoWiderThanTheFont) {
    std::vector<tagPOINT> zigzag;
    for (int i = 0; i < 8; ++i) zigzag.push_back(tagPOINT{i % 2 ? -48 : 143, (i * 37) % 128 - 32});
    CZQFont wide("DejaVu Sans", 1, 0x000000);
    wide.HaloWidth(64);
    wide.HaloColour(0xFF0000);
    CZQFont asWide = wide;
    asWide.HaloWidth(1);
    Surface a(96, 64), b(96, 64);
    a.g.DrawTextAlongLine(&wide, L"abcdefghijklmnop", zigzag.data(), zigzag.size(), 0, 1);
    b.g.DrawTextAlongLine(&asWide, L"abcdefghijklmnop", zigzag.data(), zigzag.size(), 0, 1);
    EXPECT_FALSE(a.Ink().IsEmpty());
    EXPECT_TRUE(a.Same(b));
    // Measuring follows the same rule.
    CZQFont ten("DejaVu Sans", 10, 0x000000);
    ten.HaloWidth(40);
    CZQFont tenAsWide = ten;
    tenAsWide.HaloWidth(10);
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
    ASSERT_TRUE(a.g.MeasureText(&ten, L"Halo", w0, h0));
    ASSERT_TRUE(a.g.MeasureText(&tenAsWide, L"Halo", w1, h1));
    EXPECT_EQ(w0, w1);
    EXPECT_EQ(h0, h1);
}

// Halos of tiny glyphs repeated along rows that run off both sides of the
// surface. Found by fuzzing: halos were stroked with cairo's fast
// antialiasing, whose rasteriser writes past its row buffer here and
// corrupts the heap. valgrind shows the stray writes at once; a sanitizer
// build only notices when they happen to hit an allocation's header.
TEST(Draw2DAlongLine, HalosRunningOffTheSides) {
    const int32_t far = 2146478695;
    struct Case {
        const char* family;
        int width, height;
        std::vector<tagPOINT> path;
        std::wstring text;
    } cases[] = {
        {"Sans", 96, 38, {{0, 20}, {95, 20}}, L"ab"},
        {"Sans", 96, 38, {{-200, 20}, {300, 20}}, L"!#S_[[[["},
        {"DejaVu Sans", 96, 38, {{-200, 20}, {296, 20}}, L"ab"},
        // The input as the fuzzer found it, with a code point beyond Unicode.
        {"Sans",
         96,
         38,
         {{-5325, 17}, {-953, 22},  {8856, 22},  {9970, 16},  {far, 26},      {-4953, 20},
          {5047, 17},  {-2451, 20}, {-9952, 22}, {-9920, 20}, {-9717, 16},    {INT32_MIN, -299386},
          {9970, 17},  {-9874, 22}, {5048, 20},  {-9718, 16}, {far, 1497088}, {-1671, 22},
          {-9874, 21}, {-9952, 20}, {-9902, 18}},
         std::wstring(L"!#S_") + static_cast<wchar_t>(0x8CCC7FFF) + L"[[[["},
    };
    for (const Case& c : cases) {
        CZQFont font(c.family, 1, 0x000000);
        font.HaloWidth(4);  // drawn 1 wide, as the font
        font.HaloColour(0xFF0000);
        Surface s(c.width, c.height);
        std::vector<tagPOINT> path = c.path;
        s.g.DrawTextAlongLine(&font, c.text, path.data(), path.size(), 1, 0);
        const CZQRect ink = s.Ink();
        EXPECT_EQ(ink.left, 0) << c.family;
        EXPECT_EQ(ink.right, c.width - 1) << c.family;
    }
}

TEST(Draw2DAlongLine, ImagesCentredOnEachRepeat) {
    CPixelBuffer img = Symbol(4, 3);
    Surface s(60, 20);
    tagPOINT row[] = {{0, 8}, {40, 8}};
    // Pattern 10 long: images centred at 5, 15, 25, 35 from the start, that
    // is on pixels 5, 15, 25 and 35; upright and on whole pixels.
    EXPECT_EQ(s.g.DrawImageAlongLine(row, 2, &img, 10, 0, 0, 0, 0, 0), 0u);
    for (int c : {5, 15, 25, 35}) {
        EXPECT_EQ(s.g.GetPixel(c - 2, 7), 0xFF0000ul) << c;
        EXPECT_EQ(s.g.GetPixel(c - 1, 9), 0xFF0000ul) << c;
        EXPECT_EQ(s.g.GetPixel(c, 7), 0x0000FFul) << c;
        EXPECT_EQ(s.g.GetPixel(c + 1, 9), 0x0000FFul) << c;
        EXPECT_EQ(s.g.GetPixel(c + 2, 8), kWhite) << c;
        EXPECT_EQ(s.g.GetPixel(c, 10), kWhite) << c;
    }
    EXPECT_EQ(s.g.GetPixel(45, 8), kWhite);

    // Offset to the right of travel (down for a path going right), spacing 0
    // = the image's width, transparency blends.
    Surface o(60, 20);
    EXPECT_EQ(o.g.DrawImageAlongLine(row, 2, &img, 0, 0, 5, 0, 0, 1), 1u);  // 41 mod 4
    EXPECT_EQ(o.g.GetPixel(1, 13), 0x0000FFul);                             // first centre at 4 - 1 + 0.5 ... pixel 1
    EXPECT_EQ(o.g.GetPixel(1, 8), kWhite);
    Surface up(60, 20);
    up.g.DrawImageAlongLine(row, 2, &img, 10, 0, static_cast<unsigned>(-5), 0, 0, 0);
    EXPECT_EQ(up.g.GetPixel(5, 3), 0x0000FFul);
    Surface t(60, 20);
    t.g.DrawImageAlongLine(row, 2, &img, 10, 0, 0, 128, 0, 0);
    EXPECT_EQ(t.g.GetPixel(5, 8), 0x8080FFul);
    Surface gone(60, 20);
    gone.g.DrawImageAlongLine(row, 2, &img, 10, 0, 0, 255, 0, 0);
    EXPECT_TRUE(gone.Ink().IsEmpty());
}

TEST(Draw2DAlongLine, ImagesTurnAndContinue) {
    CPixelBuffer img = Symbol(8, 4);
    // Turned on a downward path, the image's +x runs down: red above blue.
    Surface s(40, 60);
    tagPOINT down[] = {{20, 0}, {20, 50}};
    s.g.DrawImageAlongLine(down, 2, &img, 25, 1, 0, 0, 0, 0);
    EXPECT_EQ(s.g.GetPixel(20, 10), 0xFF0000ul);
    EXPECT_EQ(s.g.GetPixel(20, 14), 0x0000FFul);
    const CZQRect box = s.Ink();
    EXPECT_GT(box.Height(), box.Width());

    for (unsigned turn : {0u, 1u}) {
        Surface whole, pieces;
        std::vector<tagPOINT> path = kCurve;
        const unsigned e = whole.g.DrawImageAlongLine(path.data(), path.size(), &img, 13, turn, 3, 40, 0, 4);
        unsigned pos = 4;
        for (size_t i = 1; i < path.size(); ++i)
            pos = pieces.g.DrawImageAlongLine(&path[i - 1], 2, &img, 13, turn, 3, 40, 0, pos);
        EXPECT_EQ(pos, e);
        EXPECT_TRUE(pieces.Same(whole)) << turn;
        EXPECT_FALSE(whole.Ink().IsEmpty());
    }
    // An empty image draws nothing and hands the value back.
    CPixelBuffer empty;
    Surface n;
    EXPECT_EQ(n.g.DrawImageAlongLine(down, 2, &empty, 10, 0, 0, 0, 0, 6), 6u);
    EXPECT_TRUE(n.Ink().IsEmpty());
}

// Along a path the spacing spreads the glyphs: the label's ink and its
// period grow by the gaps between its letters.
TEST(Draw2DAlongLine, LetterSpacingSpreadsTheGlyphs) {
    CZQFont plain("DejaVu Sans", 14, 0x000000);
    CZQFont spaced = plain;
    spaced.LetterSpacing(4.0);
    tagPOINT row[] = {{0, 50}, {300, 50}};
    Surface a(300, 100), b(300, 100);
    const int plainAdvance = a.g.TextAdvance(&plain, L"Road"), spacedAdvance = b.g.TextAdvance(&spaced, L"Road");
    EXPECT_NEAR(spacedAdvance - plainAdvance, 3 * 4, 1);
    // One label each: the spacing leaves room for no second one.
    const unsigned endA = a.g.DrawTextAlongLine(&plain, L"Road", row, 2, 250, 240);
    const unsigned endB = b.g.DrawTextAlongLine(&spaced, L"Road", row, 2, 250, 240);
    EXPECT_EQ(endA, (240u + 300u) % (250u + plainAdvance));
    EXPECT_EQ(endB, (240u + 300u) % (250u + spacedAdvance));
    const CZQRect ia = a.Ink(), ib = b.Ink();
    ASSERT_FALSE(ia.IsEmpty());
    ASSERT_FALSE(ib.IsEmpty());
    EXPECT_NEAR(ib.left, ia.left, 1);
    EXPECT_NEAR((ib.right - ib.left) - (ia.right - ia.left), 3 * 4, 1.5);
    EXPECT_EQ(ib.top, ia.top);
    EXPECT_EQ(ib.bottom, ia.bottom);
}
