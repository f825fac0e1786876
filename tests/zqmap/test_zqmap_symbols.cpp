// What a symbol layer makes of its text and icon properties: point labels
// broken into balanced lines, and icons as drawn (signed-distance colour and
// halo, opacity, stretch, offset and rotation).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IconLook.h"
#include "TextLines.h"

using ZQ_Common::CPixelBuffer;
using zqmap::IconLook;
using zqmap::TextLines;

namespace {

/// Ten pixels a character, blanks included.
double Advance(const std::wstring& s) { return 10.0 * s.size(); }

CPixelBuffer Row(std::initializer_list<uint32_t> pixels) {
    CPixelBuffer b(static_cast<int>(pixels.size()), 1, 0xFF000000);
    int x = 0;
    for (uint32_t p : pixels) b.Data()[x++] = p;
    return b;
}

}  // namespace

TEST(ZqmapTextLines, BreaksIntoTheFewestLinesOfSimilarLength) {
    struct Case {
        const char* what;
        std::wstring text;
        double maxWidth;
        std::vector<std::wstring> lines;
    } const cases[] = {
        {"fits", L"Main Street", 200, {L"Main Street"}},
        {"no limit", L"Main Street North", 0, {L"Main Street North"}},
        // Greedy filling would leave "ccc" alone on a second line.
        {"balanced, not greedy", L"aaaaaaa bbbbbbb ccc", 160, {L"aaaaaaa", L"bbbbbbb ccc"}},
        {"three lines", L"aa bb cc dd ee ff", 60, {L"aa bb", L"cc dd", L"ee ff"}},
        {"a word longer than the limit stays whole", L"Ratchawaramahawihan", 50, {L"Ratchawaramahawihan"}},
        {"newlines always break, an empty line stays", L"one\n\ntwo", 500, {L"one", L"", L"two"}},
        {"each paragraph on its own", L"aa bb cc\nd", 50, {L"aa bb", L"cc", L"d"}},
        {"between ideographs",
         L"\u4E00\u4E8C\u4E09\u56DB\u4E94\u516D",
         35,
         {L"\u4E00\u4E8C\u4E09", L"\u56DB\u4E94\u516D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextLines::Break(c.text, c.maxWidth, Advance), c.lines);
    }
}

TEST(ZqmapIconLook, SignedDistanceIconsAreFilledAndHaloedByTheirDistance) {
    // Alpha is the distance: inside the outline, in the halo's band, beyond it.
    const CPixelBuffer icon = Row({0xFF000000u, 0x99000000u, 0x32000000u});
    IconLook::Style s;
    s.sdf = true;
    s.colour = zqstyle::StyleColour(255, 0, 0, 1);
    const CPixelBuffer plain = IconLook::Sdf(icon, s);
    EXPECT_EQ(plain.GetPixel(0, 0), 0x00FF0000ul) << "inside: the icon colour, opaque";
    EXPECT_EQ(plain.GetPixel(1, 0) >> 24, 0xFFul) << "without a halo the band stays clear";
    s.halo = zqstyle::StyleColour(0, 0, 255, 1);
    s.haloWidth = 2;
    const CPixelBuffer haloed = IconLook::Sdf(icon, s);
    EXPECT_EQ(haloed.GetPixel(0, 0), 0x00FF0000ul) << "the fill over the halo";
    EXPECT_EQ(haloed.GetPixel(1, 0) & 0xFFFFFF, 0x0000FFul);
    EXPECT_LT(haloed.GetPixel(1, 0) >> 24, 8ul);
    EXPECT_EQ(haloed.GetPixel(2, 0) >> 24, 0xFFul) << "beyond the halo: transparent";
    // Both faded: the half-opaque fill over the half-opaque halo.
    s.opacity = 0.5;
    EXPECT_NEAR(static_cast<double>(255 - (IconLook::Sdf(icon, s).GetPixel(0, 0) >> 24)), 191, 1);
}

TEST(ZqmapIconLook, StretchOffsetAndTurnMoveTheIconsPixelsAndTheirBox) {
    CPixelBuffer icon(4, 2, 0x00336699);
    IconLook looks;
    IconLook::Style s;
    const IconLook::Result plain = looks.Get("i", &icon, s);
    EXPECT_EQ(plain.image, &icon) << "nothing to change: the sprite's own image";
    EXPECT_EQ(looks.Bytes(), 0u);
    EXPECT_EQ(std::vector<int>({plain.x0, plain.y0, plain.x1, plain.y1}), std::vector<int>({-2, -1, 1, 0}));

    s.offsetX = 3;
    const IconLook::Result moved = looks.Get("i", &icon, s);
    EXPECT_EQ(std::vector<int>({moved.x0, moved.y0, moved.x1, moved.y1}), std::vector<int>({1, -1, 4, 0}));
    // Grown so that its middle stays on the anchor, the icon at its right.
    ASSERT_EQ(moved.image->Width(), 10);
    EXPECT_EQ(moved.image->GetPixel(5, 0) >> 24, 0xFFul);
    EXPECT_EQ(moved.image->GetPixel(6, 0), 0x00336699ul);
    EXPECT_EQ(looks.Get("i", &icon, s).image, moved.image) << "made once";

    s.offsetX = 0;
    s.rotate = 90;
    const IconLook::Result turned = looks.Get("i", &icon, s);
    EXPECT_EQ(turned.x1 - turned.x0, 2);
    EXPECT_EQ(turned.y1 - turned.y0, 4);
    EXPECT_EQ(turned.image->GetPixel(turned.image->Width() / 2, turned.image->Height() / 2), 0x00336699ul);
    EXPECT_EQ(turned.image->GetPixel(turned.image->Width() / 2 + 2, turned.image->Height() / 2) >> 24, 0xFFul)
        << "turned upright: nothing two pixels beside the anchor";

    s.rotate = 0;
    s.width = 10;
    s.height = 6;
    s.opacity = 0.5;
    const IconLook::Result fitted = looks.Get("i", &icon, s);
    EXPECT_EQ(fitted.image->Width(), 10);
    EXPECT_EQ(fitted.image->Height(), 6);
    EXPECT_NEAR(static_cast<double>(255 - (fitted.image->GetPixel(5, 3) >> 24)), 128, 1);
    looks.Clear();
    EXPECT_EQ(looks.Bytes(), 0u);
}
