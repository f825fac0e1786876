// Text: placement inside the rectangle, clipping, halo, measuring, CJK and
// fallback fonts.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Graphics.h"
#include "TestSurface.h"

using namespace ZQ_Common;

namespace {

constexpr unsigned long kWhite = 0xFFFFFF;

using zqtest::Ink;

int Count(const CGraphics& g, unsigned long colour) { return zqtest::CountPixels(g, colour); }

bool Inside(const CZQRect& inner, const CZQRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

}  // namespace

TEST(Draw2DText, PlacedInsideItsRectangleByAlignment) {
    CZQFont font("DejaVu Sans", 16, 0x000000);
    const CZQRect rect(20, 10, 179, 89);
    for (int a = ALIGN_LEFT_TOP; a <= ALIGN_RIGHT_BOTTOM; ++a) {
        CGraphics g;
        ASSERT_TRUE(g.Initialize(200, 100, kWhite));
        CZQRect r = rect;
        g.TextOut(&font, &r, L"Hg", static_cast<AlignType>(a));
        const CZQRect ink = Ink(g);
        ASSERT_FALSE(ink.IsEmpty()) << a;
        EXPECT_TRUE(Inside(ink, rect)) << a;
        const int h = a % 3, v = a / 3;
        // Horizontal: ink against the chosen side, or centred.
        if (h == 0) {
            EXPECT_LE(ink.left - rect.left, 3) << a;
        }
        if (h == 1) {
            EXPECT_LE(std::abs((ink.left + ink.right) - (rect.left + rect.right)), 4) << a;
        }
        if (h == 2) {
            EXPECT_LE(rect.right - ink.right, 3) << a;
        }
        // Vertical: the line box (ascent to descent) against the side.
        if (v == 0) {
            EXPECT_LE(ink.top - rect.top, 6) << a;
        }
        if (v == 1) {
            EXPECT_LE(std::abs((ink.top + ink.bottom) - (rect.top + rect.bottom)), 6) << a;
        }
        if (v == 2) {
            EXPECT_LE(rect.bottom - ink.bottom, 6) << a;
        }
        if (v == 0) {
            EXPECT_GT(rect.bottom - ink.bottom, 40) << a;
        }
        if (v == 2) {
            EXPECT_GT(ink.top - rect.top, 40) << a;
        }
    }
}

TEST(Draw2DText, ClippedToItsRectangleHaloIncluded) {
    CZQFont font("DejaVu Sans", 20, 0x000000);
    font.HaloWidth(3);
    font.HaloColour(0xFF0000);
    for (int a : {ALIGN_LEFT_TOP, ALIGN_CENTER_MIDDLE, ALIGN_RIGHT_BOTTOM}) {
        CGraphics g;
        ASSERT_TRUE(g.Initialize(120, 60, kWhite));
        const CZQRect rect(30, 20, 69, 34);  // smaller than the text
        CZQRect r = rect;
        g.TextOut(&font, &r, L"Wide label text", static_cast<AlignType>(a));
        const CZQRect ink = Ink(g);
        ASSERT_FALSE(ink.IsEmpty()) << a;
        EXPECT_TRUE(Inside(ink, rect)) << a;
    }
    // Rectangles partly or wholly off the surface, with extreme edges.
    struct Case {
        CZQRect rect;
        bool drawn;
    } cases[] = {
        {CZQRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), true},
        {CZQRect(-50, -10, 40, 30), true},
        {CZQRect(200, 0, 300, 40), false},
        {CZQRect(INT32_MAX - 10, 0, INT32_MAX, 40), false},
        {CZQRect(10, 10, 5, 40), false},  // empty
    };
    for (const Case& c : cases) {
        CGraphics g;
        ASSERT_TRUE(g.Initialize(120, 60, kWhite));
        CZQRect r = c.rect;
        g.TextOut(&font, &r, L"Label", ALIGN_CENTER_MIDDLE);
        EXPECT_EQ(!Ink(g).IsEmpty(), c.drawn) << c.rect.left << "," << c.rect.top;
    }
}

TEST(Draw2DText, HaloAndMeasure) {
    CZQFont plain("DejaVu Sans", 18, 0x000000);
    CZQFont haloed = plain;
    haloed.HaloWidth(2);
    haloed.HaloColour(0xFF0000);
    CGraphics g;
    ASSERT_TRUE(g.Initialize(200, 80, kWhite));
    int w0, h0, w1, h1;
    ASSERT_TRUE(g.MeasureText(&plain, L"Halo Hg", w0, h0));
    ASSERT_TRUE(g.MeasureText(&haloed, L"Halo Hg", w1, h1));
    EXPECT_GT(w0, 40);
    EXPECT_GT(h0, 15);
    EXPECT_EQ(w1, w0 + 4);
    EXPECT_EQ(h1, h0 + 4);

    // The drawn block fits the measured size at the rectangle's corner.
    CZQRect r(10, 10, 189, 69);
    g.TextOut(&haloed, &r, L"Halo Hg", ALIGN_LEFT_TOP);
    EXPECT_TRUE(Inside(Ink(g), CZQRect(10, 10, 10 + w1 - 1, 10 + h1 - 1)));
    EXPECT_GT(Count(g, 0xFF0000), 50);  // the halo shows
    EXPECT_GT(Count(g, 0x000000), 30);  // the glyphs lie over it

    // Two lines: twice as tall, and '\n' breaks.
    int w2, h2;
    ASSERT_TRUE(g.MeasureText(&plain, L"Halo\nHg", w2, h2));
    EXPECT_LT(w2, w0);
    EXPECT_GE(h2, 2 * h0 - 2);

    int w = 7, h = 7;
    EXPECT_FALSE(g.MeasureText(&plain, L"", w, h));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(g.MeasureText(&plain, nullptr, w, h));

    CGraphics blank;
    ASSERT_TRUE(blank.Initialize(50, 30, kWhite));
    CZQRect all = blank.GetRect();
    blank.TextOut(&plain, &all, L"", ALIGN_LEFT_TOP);
    blank.TextOut(&plain, &all, nullptr, ALIGN_LEFT_TOP);
    EXPECT_TRUE(Ink(blank).IsEmpty());
}

// A halo reaches its width beyond the glyphs, however wide. Narrow halos
// are stamped and wide ones stroked. Found by fuzzing: wide halos were
// stamped too, about 13,000 stamps of the label at a width of 64, a tenth of
// a second for one label.
TEST(Draw2DText, HaloReachesItsWidth) {
    for (int halo : {2, 12, 40}) {
        CZQFont font("DejaVu Sans", 48, 0x000000);
        font.HaloWidth(halo);
        font.HaloColour(0xFF0000);
        CGraphics g;
        ASSERT_TRUE(g.Initialize(240, 160, kWhite));
        CZQRect r = g.GetRect();
        g.TextOut(&font, &r, L"I", ALIGN_CENTER_MIDDLE);
        // Glyph: dark pixels; halo: mostly red ones.
        CZQRect glyph(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN), red = glyph;
        for (int y = 0; y < g.Height(); ++y)
            for (int x = 0; x < g.Width(); ++x) {
                const unsigned long p = g.GetPixel(x, y);
                const int cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
                const bool dark = cr < 64 && cg < 64 && cb<64, reddish = cr> 192 && cg < 64 && cb < 64;
                CZQRect* box = dark ? &glyph : reddish ? &red : nullptr;
                if (!box) continue;
                box->left = std::min(box->left, x);
                box->top = std::min(box->top, y);
                box->right = std::max(box->right, x);
                box->bottom = std::max(box->bottom, y);
            }
        ASSERT_FALSE(glyph.IsEmpty()) << halo;
        ASSERT_FALSE(red.IsEmpty()) << halo;
        EXPECT_NEAR(glyph.left - red.left, halo, 2) << halo;
        EXPECT_NEAR(red.right - glyph.right, halo, 2) << halo;
        EXPECT_NEAR(glyph.top - red.top, halo, 2) << halo;
        EXPECT_NEAR(red.bottom - glyph.bottom, halo, 2) << halo;
    }
}

// A halo is drawn once per label and kept: wherever the label lands, and
// whatever else the surface drew and forgot in between, it looks exactly
// as on a surface that draws it first. Each case differs from the first in
// one thing the halo's pixels depend on (text, size, weight, letter
// spacing, halo width, line alignment) and must not take the first's halo,
// or in its colour, which must show through whatever is kept.
TEST(Draw2DText, HaloLooksTheSameWhereverAndWheneverDrawn) {
    struct Case {
        const wchar_t* text;
        int size;
        bool bold;
        double spacing;
        int halo;
        unsigned long haloColour;
        AlignType align;
    };
    const Case cases[] = {
        {L"Wat Pho\nTemple", 14, false, 0, 2, 0xFF0000, ALIGN_LEFT_TOP},
        {L"Wat Pho\nTemple", 14, false, 0, 2, 0xFF0000, ALIGN_CENTER_TOP},
        {L"Wat Pho\nTemple", 14, false, 0, 2, 0x800000FF, ALIGN_LEFT_TOP},
        {L"Wat Pho\nTemple", 14, false, 0, 3, 0xFF0000, ALIGN_LEFT_TOP},
        {L"Wat Pho\nTemple", 14, false, 0, 9, 0xFF0000, ALIGN_LEFT_TOP},
        {L"Wat Pho\nTemple", 15, false, 0, 2, 0xFF0000, ALIGN_LEFT_TOP},
        {L"Wat Pho\nTemple", 14, true, 0, 2, 0xFF0000, ALIGN_LEFT_TOP},
        {L"Wat Pho\nTemple", 14, false, 2, 2, 0xFF0000, ALIGN_LEFT_TOP},
        {L"Wat Po\nTemple", 14, false, 0, 2, 0xFF0000, ALIGN_LEFT_TOP},
    };
    const int cw = 140, ch = 90;
    auto draw = [&](CGraphics& g, const Case& c, int x, int y) {
        CZQFont font("DejaVu Sans", c.size, 0x000000);
        font.Bold(c.bold);
        font.LetterSpacing(c.spacing);
        font.HaloWidth(c.halo);
        font.HaloColour(c.haloColour);
        CZQRect r(x, y, x + cw - 1, y + ch - 1);
        g.TextOut(&font, &r, c.text, c.align);
    };
    auto same = [&](const CGraphics& a, int ax, int ay, const CGraphics& b, int bx, int by) {
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                if (a.GetPixel(ax + x, ay + y) != b.GetPixel(bx + x, by + y)) return false;
        return true;
    };
    const int n = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
    std::vector<CGraphics> alone(n);
    for (int k = 0; k < n; ++k) {
        ASSERT_TRUE(alone[k].Initialize(cw, ch, kWhite));
        draw(alone[k], cases[k], 0, 0);
        if (k > 0) {
            EXPECT_FALSE(same(alone[k], 0, 0, alone[0], 0, 0)) << k;
        }
    }
    // All on one surface, twice over, the second round after hundreds of
    // other labels have passed through.
    CGraphics g;
    ASSERT_TRUE(g.Initialize(cw * n, ch * 2 + 40, kWhite));
    for (int k = 0; k < n; ++k) draw(g, cases[k], k * cw, 0);
    CZQFont other("DejaVu Sans", 18, 0x000000);
    other.HaloWidth(2);
    for (int k = 0; k < 600; ++k) {
        CZQRect r(0, 2 * ch, cw * n - 1, 2 * ch + 39);
        g.TextOut(&other, &r, (L"Soi " + std::to_wstring(k) + L" Sukhumvit Road").c_str(), ALIGN_LEFT_TOP);
    }
    for (int k = 0; k < n; ++k) draw(g, cases[k], k * cw, ch);
    for (int k = 0; k < n; ++k) {
        EXPECT_TRUE(same(g, k * cw, 0, alone[k], 0, 0)) << k;
        EXPECT_TRUE(same(g, k * cw, ch, alone[k], 0, 0)) << k;
    }
}

TEST(Draw2DText, CjkAndFallbackFonts) {
    CZQFont cjk("Noto Sans CJK SC", 20, 0x000000);
    CZQFont latin("DejaVu Sans", 20, 0x000000);
    CGraphics g;
    ASSERT_TRUE(g.Initialize(120, 40, kWhite));
    // Ideographs are about an em wide, whichever family was asked for: a
    // family without them falls back to one that has them.
    const int own = g.TextAdvance(&cjk, L"北京市");
    const int fallback = g.TextAdvance(&latin, L"北京市");
    EXPECT_NEAR(own, 60, 3);
    EXPECT_NEAR(fallback, 60, 3);
    CZQRect r = g.GetRect();
    g.TextOut(&latin, &r, L"北京市", ALIGN_CENTER_MIDDLE);
    const CZQRect ink = Ink(g);
    EXPECT_GE(ink.Width(), 50);
    EXPECT_GT(Count(g, 0x000000), 40);

    // Code points that are not characters do not break the text.
    const wchar_t odd[] = {L'A', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'B', 0};
    EXPECT_GT(g.TextAdvance(&latin, odd), g.TextAdvance(&latin, L"AB"));
}

TEST(Draw2DText, AdvanceAddsUp) {
    CGraphics g;
    CZQFont font("DejaVu Sans", 14, 0);
    EXPECT_EQ(g.TextAdvance(&font, L""), 0);
    const int a = g.TextAdvance(&font, L"Main"), b = g.TextAdvance(&font, L" Street");
    EXPECT_GT(a, 20);
    EXPECT_NEAR(g.TextAdvance(&font, L"Main Street"), a + b, 2);
    font.PixelSize(28);
    EXPECT_NEAR(g.TextAdvance(&font, L"Main"), 2 * a, 2);
    font.PixelSize(-5);  // drawn as 1
    EXPECT_LE(g.TextAdvance(&font, L"Main"), 4);
}

// Letter spacing goes after every character but the last, alike in the
// measured width, the advance and the drawn ink; out-of-range and NaN
// spacings are clamped, not obeyed.
TEST(Draw2DText, LetterSpacingWidensByTheGaps) {
    CZQFont plain("DejaVu Sans", 16, 0x000000);
    const std::wstring text = L"Marina";  // 6 letters, 5 gaps
    CGraphics g;
    int w0 = 0, h0 = 0;
    ASSERT_TRUE(g.MeasureText(&plain, text.c_str(), w0, h0));
    const int a0 = g.TextAdvance(&plain, text);
    auto inkWidth = [&](CZQFont& f) {
        CGraphics d;
        EXPECT_TRUE(d.Initialize(400, 60, kWhite));
        CZQRect r(10, 10, 389, 49);
        d.TextOut(&f, &r, text.c_str(), ALIGN_LEFT_TOP);
        const CZQRect ink = Ink(d);
        return ink.right - ink.left;
    };
    const int i0 = inkWidth(plain);
    struct Case {
        double spacing, expected;
    };
    for (const Case c : {Case{3.0, 3.0}, Case{2.5, 2.5}, Case{-2.0, -2.0}, Case{100.0, 32.0}, Case{-50.0, -8.0}}) {
        CZQFont spaced = plain;
        spaced.LetterSpacing(c.spacing);
        int w = 0, h = 0;
        ASSERT_TRUE(g.MeasureText(&spaced, text.c_str(), w, h));
        EXPECT_NEAR(w - w0, 5 * c.expected, 1.0) << c.spacing;
        EXPECT_EQ(h, h0) << c.spacing;
        EXPECT_NEAR(g.TextAdvance(&spaced, text) - a0, 5 * c.expected, 1.0) << c.spacing;
        EXPECT_NEAR(inkWidth(spaced) - i0, 5 * c.expected, 1.0) << c.spacing;
    }
    CZQFont nan = plain;
    nan.LetterSpacing(std::nan(""));
    int w = 0, h = 0;
    ASSERT_TRUE(g.MeasureText(&nan, text.c_str(), w, h));
    EXPECT_EQ(w, w0);
    // One letter has no gap.
    CZQFont spaced = plain;
    spaced.LetterSpacing(6.0);
    EXPECT_EQ(g.TextAdvance(&spaced, L"M"), g.TextAdvance(&plain, L"M"));
}
