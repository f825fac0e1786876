// The top-down renderer on real surfaces: clipped images land where the
// unclipped image would, and a scrolled frame (fresh strips drawn through
// the cutters, the rest copied from the previous frame) matches a full
// redraw of the same view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZQMap.h"

using namespace ZQ_Common;

namespace {

constexpr int kW = 480;
constexpr int kH = 272;

// Geographic (x, −y) is screen (x, y) once the view is set up by Flat().
CZQPointDouble G(double x, double y) { return CZQPointDouble(x, -y); }

// Scale 1, the centre chosen so that a full rebuild shows geographic
// (x, −y) at screen (x + shiftX, y + shiftY).
void Flat(CZQMapView* view, int shiftX, int shiftY) {
    view->SetScaleXY(1, 1);
    view->Center(G(240 - shiftX, 136 - shiftY));
}

std::string Where(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// ------------------------------------------------------------ clipped image

class ClippedImage : public ::testing::Test {
protected:
    ClippedImage() : view(kW, kH), render2D(kW, kH, &view), render(render2D), image(16, 8, 0) {
        Flat(&view, 0, 0);
        view.UpdateMatrix(0, 0);
        // Every pixel its own opaque colour, so a shift by one shows.
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                image.Data()[y * image.Stride() / 4 + x] = 0xFF000000u | (x * 15u) << 16 | (y * 30u) << 8 | 0x5Au;
    }

    // The picture of the image centred on (100, 50) from `source`, with `clip`
    // (null: the plain form), drawn `times` times on a white surface.
    CGraphics Draw(CZQRect* source, CZQRect* clip, int times) {
        CGraphics surface;
        surface.Initialize(kW, kH, 0xFFFFFF);
        render.Graphics(&surface);
        CZQPointDouble at = G(100, 50);
        for (int i = 0; i < times; ++i) {
            if (clip)
                render.DrawImageCenter(at, &image, source, clip);
            else
                render.DrawImageCenter(at, &image, source);
        }
        return surface;
    }

    CZQMapView view;
    CZQMapRender2D render2D;
    CZQMapRender& render;
    CPixelBuffer image;
};

TEST_F(ClippedImage, VisiblePartLandsOnTheUnclippedPixelsAndTheSourceStaysPut) {
    const CZQRect part(2, 1, 13, 6);  // 12 × 6, away from the image's corner
    const CZQRect clips[] = {
        {95, 0, 479, 271},  // left columns cut off
        {0, 49, 479, 271},  // top rows cut off
        {0, 0, 101, 50},    // right and bottom cut off
        {97, 48, 99, 50},   // a small window inside
        {0, 0, 479, 271},   // the whole surface
    };
    for (bool whole : {false, true}) {
        CZQRect plainSource = part;
        const CGraphics unclipped = Draw(whole ? nullptr : &plainSource, nullptr, 1);
        for (const CZQRect& c : clips) {
            SCOPED_TRACE(std::string(whole ? "whole image, " : "part, ") + "clip " + std::to_string(c.left) + "," +
                         std::to_string(c.top) + "," + std::to_string(c.right) + "," + std::to_string(c.bottom));
            CZQRect source = part;
            CZQRect clip = c;
            // Many frames with the same rectangles, as a host draws a symbol.
            const CGraphics clipped = Draw(whole ? nullptr : &source, &clip, 50);
            EXPECT_TRUE(source == part);
            EXPECT_TRUE(clip == c);
            int differing = 0;
            for (int y = 30; y < 70; ++y)
                for (int x = 80; x < 120; ++x) {
                    const unsigned long want = c.Contains(x, y) ? unclipped.GetPixel(x, y) : 0xFFFFFFul;
                    if (clipped.GetPixel(x, y) != want && differing++ < 3)
                        ADD_FAILURE() << Where(x, y) << " " << std::hex << clipped.GetPixel(x, y) << " != " << want;
                }
            EXPECT_EQ(differing, 0);
        }
    }
}

// ---------------------------------------------------------- scrolled frames

// Opaque shapes with axis-aligned or 45° edges, lines of odd and even
// widths, and labels anchored at geographic points, in the frame-1 pixels of
// the geographic (x, −y).
//
// Slanted things end on integer pixels inside the surface in both frames of
// a scroll by (dx, dy), that is inside the box `safe`: the drawing library
// cuts what leaves the surface at non-integer points and so antialiases a
// slanted edge cut at one place a little differently from the same edge cut
// at another, a difference that is not the renderer's. Near each corner of
// that box a diagonal, a diamond and a label cross the horizontal cut line
// inside the fresh columns, where the piece drawn in the horizontal strip
// meets the piece drawn in the vertical one. Axis-aligned shapes and lines
// may leave the surface.
class Scene : public CZQDisplayElementBase {
public:
    // For frames shifted by (0, 0) … (dx, dy).
    Scene(int dx, int dy) : Scene(std::min(0, dx), std::max(0, dx), std::min(0, dy), std::max(0, dy)) {}
    // For frames shifted by anything from (minX, minY) to (maxX, maxY), 0 included.
    Scene(int minX, int maxX, int minY, int maxY)
        : m_safe(kMargin - minX, kMargin - minY, kW - 1 - kMargin - maxX, kH - 1 - kMargin - maxY) {}

    void Render(CZQMapRender* r, CZQRect*) override {
        Ring(r, {{-60, -60}, {540, -60}, {540, 330}, {-60, 330}}, 0xC8E6C8);
        Ring(r, {{-40, -40}, {70, -40}, {70, 70}, {-40, 70}}, 0xA0A0D0);
        Ring(r, {{410, 200}, {520, 200}, {520, 310}, {410, 310}}, 0xD0A0A0);
        Ring(r, {{240, 30}, {340, 130}, {240, 230}, {140, 130}}, 0x6495ED);
        for (int i = 0; i < 4; ++i) {
            const double y = 15 + 80 * i;
            r->Line(G(-60, y), G(540, y), 1 + 2 * (i % 3), 0x804020);
        }
        const struct {
            double x;
            unsigned width;
        } verticals[] = {{5, 1}, {25, 5}, {118, 4}, {455, 3}, {475, 2}};
        for (const auto& v : verticals) r->Line(G(v.x, -30), G(v.x, 300), v.width, 0x202080);
        CZQPointDouble road[] = {G(30, 30), G(200, 200), G(300, 100), G(420, 220)};
        r->Polyline(road, 4, 3, 0xE0A000);
        CZQPointDouble casing[] = {G(445, 30), G(240, 235)};
        r->PolylineBound(casing, 2, 2, 0x000000);
        Label(r, L"Ring Road", CZQRect(150, 90, 230, 110));
        const int xs[2] = {m_safe.left, m_safe.right}, ys[2] = {m_safe.top, m_safe.bottom};
        for (int i = 0; i < 4; ++i) {
            const int cx = xs[i & 1], cy = ys[i >> 1];
            const int sx = (i & 1) ? -1 : 1, sy = (i >> 1) ? -1 : 1;  // inwards
            // The cut line lies 15 or 16 rows inside the box, the fresh columns
            // reach 5 or 6 columns into it: these cross it there.
            const int mx = cx + sx * 12, my = cy + sy * 14;
            Ring(r, {{mx, my - 12}, {mx + 12, my}, {mx, my + 12}, {mx - 12, my}}, 0xF0C040);
            r->Line(G(cx, cy + sy * 18), G(cx + sx * 18, cy), 1, 0x106010);
            r->Line(G(cx, cy + sy * 20), G(cx + sx * 20, cy), 4, 0x601010);
            Label(r, L"Quay", CZQRect(std::min(cx + sx * 2, cx + sx * 70), std::min(cy + sy * 8, cy + sy * 28),
                                      std::max(cx + sx * 2, cx + sx * 70), std::max(cy + sy * 8, cy + sy * 28)));
        }
    }

private:
    // Keeps the round ends of the widest slanted line on the surface too.
    static constexpr int kMargin = 4;

    static void Ring(CZQMapRender* r, std::vector<tagPOINT> points, unsigned long colour) {
        std::vector<CZQPointDouble> geo;
        for (const tagPOINT& p : points) geo.push_back(G(p.x, p.y));
        r->Polygon(geo.data(), static_cast<unsigned>(geo.size()), colour);
    }
    // `at` in frame-1 pixels; the label moves with the map.
    void Label(CZQMapRender* r, const wchar_t* text, CZQRect at) {
        const tagPOINT p = r->MapView()->GpToVp(G(at.left, at.top));
        at.Move(p.x - at.left, p.y - at.top);
        r->DrawTextW(at, text, &m_font, ALIGN_CENTER_MIDDLE);
    }

    CZQRect m_safe;
    CZQFont m_font;
};

// Compares a frame reached by scrolls, the last by (dx, dy), with a full
// redraw of the same view, pixel for pixel over the whole frame.
//
// The last scroll copy left fresh the exposed strips widened by 10 pixels:
// columns [0, dx + 10) for dx > 0, [W + dx − 10, W) for dx < 0, none for
// dx = 0; rows likewise. Everything else came from the previous frame
// shifted by (dx, dy), which was itself full or made the same way: those
// pixels must match exactly.
//
// The fresh pixels were drawn by the cutters 20 pixels wide: whatever reaches
// them is drawn whole there (the cut ends lie 10 pixels inside the copied
// area, under the copy); where a piece in the horizontal strip meets a piece
// in the vertical strip, on the horizontal cut line, the two are drawn as
// one; and at the strip boundary copy and fresh drawing meet with no gap. So
// the fresh pixels must match exactly as well: a seam, a gap or a join
// antialiased twice shows as a difference.
//
// Pictures for a person are written on failure, or always with
// ZQ_SAVE_FRAMES set.
void ExpectSameFrame(const CGraphics& got, const CGraphics& want, int dx, int dy, const std::string& name) {
    auto freshColumn = [&](int x) { return dx > 0 ? x < dx + 10 : dx < 0 ? x >= kW + dx - 10 : false; };
    auto freshRow = [&](int y) { return dy > 0 ? y < dy + 10 : dy < 0 ? y >= kH + dy - 10 : false; };
    int copiedDiff = 0, freshDiff = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (got.GetPixel(x, y) == want.GetPixel(x, y)) continue;
            const bool fresh = freshColumn(x) || freshRow(y);
            int& count = fresh ? freshDiff : copiedDiff;
            if (count++ < 5)
                ADD_FAILURE() << (fresh ? "fresh " : "copied ") << Where(x, y) << std::hex << " got "
                              << got.GetPixel(x, y) << " want " << want.GetPixel(x, y);
        }
    EXPECT_EQ(copiedDiff, 0);
    EXPECT_EQ(freshDiff, 0);
    if (copiedDiff + freshDiff > 0 || std::getenv("ZQ_SAVE_FRAMES")) {
        got.SavePng(std::string(ZQ_TEST_OUTPUT_DIR) + "/" + name + "_got.png");
        want.SavePng(std::string(ZQ_TEST_OUTPUT_DIR) + "/" + name + "_want.png");
    }
}

class ScrolledFrame : public ::testing::TestWithParam<std::pair<int, int>> {};

// Frame 1 full, frame 2 a scroll of it; the reference is a second map
// drawn in full at the view the scroll reached.
TEST_P(ScrolledFrame, MatchesAFullRedrawOfTheSameView) {
    const int dx = GetParam().first, dy = GetParam().second;
    Scene scene(dx, dy);
    CZQMapObject scrolled(kW, kH), reference(kW, kH);
    scrolled.AddMapDisplayElement(&scene);
    reference.AddMapDisplayElement(&scene);
    Flat(scrolled.MapView(), 0, 0);
    Flat(reference.MapView(), dx, dy);
    scrolled.Draw(0, 0, 0xFFFFFF);
    scrolled.Draw(dx, dy, 0xFFFFFF);
    reference.Draw(0, 0, 0xFFFFFF);
    ASSERT_EQ(scrolled.MapView()->GpToVp(G(77, 33)), reference.MapView()->GpToVp(G(77, 33)));
    ExpectSameFrame(*scrolled.GetGraphics(), *reference.GetGraphics(), dx, dy,
                    "render2d_scroll_" + std::to_string(dx) + "_" + std::to_string(dy));
}

// A pan of several scrolls: each frame is built on a frame that was itself
// scrolled, so any difference would be carried along and show at the end.
TEST(ScrolledFrames, PanMatchesAFullRedrawOfTheViewReached) {
    const std::pair<int, int> pan[] = {{6, 0}, {-4, 5}, {9, -7}, {-12, -3}, {3, 8}, {0, -4}};
    int x = 0, y = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const auto& step : pan) {
        x += step.first;
        y += step.second;
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    Scene scene(minX, maxX, minY, maxY);
    CZQMapObject panned(kW, kH), reference(kW, kH);
    panned.AddMapDisplayElement(&scene);
    reference.AddMapDisplayElement(&scene);
    Flat(panned.MapView(), 0, 0);
    Flat(reference.MapView(), x, y);
    panned.Draw(0, 0, 0xFFFFFF);
    for (const auto& step : pan) panned.Draw(step.first, step.second, 0xFFFFFF);
    reference.Draw(0, 0, 0xFFFFFF);
    ExpectSameFrame(*panned.GetGraphics(), *reference.GetGraphics(), pan[5].first, pan[5].second, "render2d_pan");
}

INSTANTIATE_TEST_SUITE_P(AllDirections, ScrolledFrame,
                         ::testing::Values(std::make_pair(13, 0), std::make_pair(-13, 0), std::make_pair(0, 9),
                                           std::make_pair(0, -9), std::make_pair(17, -11),
                                           std::make_pair(-23, 14)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             auto n = [](int v) { return (v < 0 ? "m" : "p") + std::to_string(std::abs(v)); };
                             return "dx" + n(info.param.first) + "_dy" + n(info.param.second);
                         });

}  // namespace
