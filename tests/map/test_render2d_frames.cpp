// The top-down renderer on real surfaces: clipped images land where the
// unclipped image would, and a scrolled frame (fresh strips drawn through
// the cutters, the rest copied from the previous frame) matches a full
// redraw of the same view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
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
// Every slanted edge and line runs at 45° between whole pixels, so wherever
// it crosses a cut line the crossing is a whole pixel and the cutters'
// truncation changes nothing: a piece's edge is exactly the whole shape's
// edge. (A crossing that truncates tilts the piece's edge by up to a pixel at
// the cut line, less and less towards the piece's far end; that arithmetic is
// the recording tests' business, not a pixel comparison's.)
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
    /// One line segment as drawn, in frame-1 pixels.
    struct Segment {
        tagPOINT a, b;
        unsigned width;
    };

    // For frames shifted by anything from (minX, minY) to (maxX, maxY), 0 included.
    Scene(int minX, int maxX, int minY, int maxY)
        : m_safe(kMargin - minX, kMargin - minY, kW - 1 - kMargin - maxX, kH - 1 - kMargin - maxY) {}

    void Render(CZQMapRender* r, CZQRect*) override {
        m_segments.clear();
        Ring(r, {{-60, -60}, {540, -60}, {540, 330}, {-60, 330}}, 0xC8E6C8);
        Ring(r, {{-40, -40}, {70, -40}, {70, 70}, {-40, 70}}, 0xA0A0D0);
        Ring(r, {{410, 200}, {520, 200}, {520, 310}, {410, 310}}, 0xD0A0A0);
        Ring(r, {{240, 30}, {340, 130}, {240, 230}, {140, 130}}, 0x6495ED);
        for (int i = 0; i < 4; ++i) {
            const int y = 15 + 80 * i;
            Path(r, {{-60, y}, {540, y}}, 1 + 2 * (i % 3), 0x804020);
        }
        const struct {
            int x;
            unsigned width;
        } verticals[] = {{5, 1}, {25, 5}, {118, 4}, {455, 3}, {475, 2}};
        for (const auto& v : verticals) Path(r, {{v.x, -30}, {v.x, 300}}, v.width, 0x202080);
        Path(r, {{30, 30}, {200, 200}, {300, 100}, {420, 220}}, 3, 0xE0A000);
        Path(r, {{445, 30}, {240, 235}}, 2, 0x000000, true);
        Label(r, L"Ring Road", CZQRect(150, 90, 230, 110));
        const int xs[2] = {m_safe.left, m_safe.right}, ys[2] = {m_safe.top, m_safe.bottom};
        for (int i = 0; i < 4; ++i) {
            const int cx = xs[i & 1], cy = ys[i >> 1];
            const int sx = (i & 1) ? -1 : 1, sy = (i >> 1) ? -1 : 1;  // inwards
            // The cut line lies 15 or 16 rows inside the box, the fresh columns
            // reach 5 or 6 columns into it: these cross it there.
            const int mx = cx + sx * 12, my = cy + sy * 14;
            Ring(r, {{mx, my - 12}, {mx + 12, my}, {mx, my + 12}, {mx - 12, my}}, 0xF0C040);
            Path(r, {{cx, cy + sy * 18}, {cx + sx * 18, cy}}, 1, 0x106010);
            Path(r, {{cx, cy + sy * 20}, {cx + sx * 20, cy}}, 4, 0x601010);
            Label(r, L"Quay",
                  CZQRect(std::min(cx + sx * 2, cx + sx * 70), std::min(cy + sy * 8, cy + sy * 28),
                          std::max(cx + sx * 2, cx + sx * 70), std::max(cy + sy * 8, cy + sy * 28)));
        }
    }

    /// The line segments the last Render drew.
    const std::vector<Segment>& Segments() const { return m_segments; }

private:
    // Keeps the round ends of the widest slanted line on the surface too.
    static constexpr int kMargin = 4;

    static void Ring(CZQMapRender* r, std::vector<tagPOINT> points, unsigned long colour) {
        std::vector<CZQPointDouble> geo;
        for (const tagPOINT& p : points) geo.push_back(G(p.x, p.y));
        r->Polygon(geo.data(), static_cast<unsigned>(geo.size()), colour);
    }
    // A line of two points, a polyline, or a casing (PolylineBound).
    void Path(CZQMapRender* r, std::vector<tagPOINT> points, unsigned width, unsigned long colour, bool bound = false) {
        std::vector<CZQPointDouble> geo;
        for (const tagPOINT& p : points) geo.push_back(G(p.x, p.y));
        for (size_t i = 1; i < points.size(); ++i) m_segments.push_back(Segment{points[i - 1], points[i], width});
        if (bound)
            r->PolylineBound(geo.data(), static_cast<unsigned>(geo.size()), width, colour);
        else if (points.size() == 2)
            r->Line(geo[0], geo[1], width, colour);
        else
            r->Polyline(geo.data(), static_cast<unsigned>(geo.size()), width, colour);
    }
    // `at` in frame-1 pixels; the label moves with the map.
    void Label(CZQMapRender* r, const wchar_t* text, CZQRect at) {
        const tagPOINT p = r->MapView()->GpToVp(G(at.left, at.top));
        at.Move(p.x - at.left, p.y - at.top);
        r->DrawTextW(at, text, &m_font, ALIGN_CENTER_MIDDLE);
    }

    CZQRect m_safe;
    CZQFont m_font;
    std::vector<Segment> m_segments;
};

// What a frame reached by scrolls shares with a full redraw of the view it
// reached, and why.
//
// A scroll by (dx, dy) leaves fresh the exposed strips widened by 10 pixels:
// columns [0, dx + 10) for dx > 0, [W + dx − 10, W) for dx < 0, none for
// dx = 0; rows likewise. Everything else is the previous frame shifted by
// (dx, dy). The fresh pixels were drawn by the cutters 20 pixels wide, so
// whatever reaches them is drawn whole there: the cut ends at the vertical
// cut line lie 10 pixels inside the copied area, under the copy.
//
// Polygons: the piece in the horizontal strip and the piece in the vertical
// strip meet on the horizontal cut line, a pixel boundary for fills, so each
// pixel beside it lies wholly in one piece, and with the scene's whole-pixel
// crossings that piece covers it exactly as the whole shape does. Polygon
// pixels match exactly everywhere; a seam or a gap shows as a difference.
//
// Lines: the two pieces of a segment meet at its crossing J with the
// horizontal cut line, and both have a round end there, a disc of the line's
// width round J. The pixels that disc touches, those whose centre lies
// within width / 2 + √2 / 2 of J's centre, may be antialiased twice and
// differ by any amount. Within the same rows the rest of the rim of the
// piece that ends at J is rasterised with that round end in its rows, and
// comes out up to kRounding levels apart from the whole line. J lies on the
// cut line, 10 rows inside the copied rows, so it leaves a trace only in the
// fresh columns. Those fresh pixels are the only ones that may differ, by
// those amounts; every other pixel matches exactly. A single scroll from a
// full frame therefore copies an exact area.
//
// A frame built on scrolled frames carries each earlier trace along with
// the copies that follow: the pixels that may differ are those of every
// step, moved by the scrolls after it.
class ScrollCheck {
public:
    // steps: the scrolls after a full frame at shift (0, 0).
    explicit ScrollCheck(std::vector<std::pair<int, int>> steps) : m_steps(std::move(steps)) {}

    void Run(const std::string& name) {
        int x = 0, y = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (const auto& step : m_steps) {
            x += step.first;
            y += step.second;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        Scene scene(minX, maxX, minY, maxY);
        CZQMapObject scrolled(kW, kH), reference(kW, kH);
        scrolled.AddMapDisplayElement(&scene);
        reference.AddMapDisplayElement(&scene);
        Flat(scrolled.MapView(), 0, 0);
        Flat(reference.MapView(), x, y);
        scrolled.Draw(0, 0, 0xFFFFFF);
        for (const auto& step : m_steps) scrolled.Draw(step.first, step.second, 0xFFFFFF);
        reference.Draw(0, 0, 0xFFFFFF);
        ASSERT_EQ(scrolled.MapView()->GpToVp(G(77, 33)), reference.MapView()->GpToVp(G(77, 33)));
        Compare(*scrolled.GetGraphics(), *reference.GetGraphics(), Allowed(scene.Segments(), x, y), name);
    }

private:
    /// Rounding of a piece's rim in the rows of its round end at J, in
    /// levels of a colour channel: the most this scene shows is 2.
    static constexpr int kRounding = 2;
    static constexpr int kAny = 255;

    static bool FreshColumn(int x, int dx) { return dx > 0 ? x < dx + 10 : dx < 0 ? x >= kW + dx - 10 : false; }
    static bool FreshRow(int y, int dy) { return dy > 0 ? y < dy + 10 : dy < 0 ? y >= kH + dy - 10 : false; }
    static int ChannelDifference(unsigned long a, unsigned long b) {
        int d = 0;
        for (int shift = 0; shift < 32; shift += 8)
            d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        return d;
    }

    // How far each pixel of the final frame may differ, in levels of a
    // channel: for each step, round each crossing J of a segment with that
    // step's horizontal cut line, on pixels fresh in that step, moved by the
    // later scrolls. (endX, endY) is the shift the steps reach.
    std::vector<int> Allowed(const std::vector<Scene::Segment>& segments, int endX, int endY) const {
        std::vector<int> allowed(static_cast<size_t>(kW) * kH, 0);
        int shiftX = 0, shiftY = 0;  // frame-1 pixel p shows at p + shift in this step
        for (const auto& step : m_steps) {
            const int dx = step.first, dy = step.second;
            shiftX += dx;
            shiftY += dy;
            const int cutY = dy < 0 ? dy - 20 + kH : dy + 20;
            for (const Scene::Segment& s : segments) {
                const double ax = s.a.x + shiftX, ay = s.a.y + shiftY;
                const double bx = s.b.x + shiftX, by = s.b.y + shiftY;
                if (ay == by || cutY < std::min(ay, by) || cutY > std::max(ay, by)) continue;
                const double jx = ax + (cutY - ay) * (bx - ax) / (by - ay);
                const double reach = s.width / 2.0 + std::sqrt(0.5);
                const double length2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
                for (int py = static_cast<int>(std::ceil(cutY - reach)); py <= cutY + reach; ++py)
                    for (int px = 0; px < kW; ++px) {
                        if (!FreshColumn(px, dx) && !FreshRow(py, dy)) continue;
                        // The nearest point of the segment's centre line.
                        const double along = ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / length2;
                        const double t = std::max(0.0, std::min(1.0, along));
                        int level = 0;
                        if (std::hypot(px - jx, py - cutY) <= reach)
                            level = kAny;
                        else if (std::hypot(ax + t * (bx - ax) - px, ay + t * (by - ay) - py) <= reach)
                            level = kRounding;
                        const int fx = px + endX - shiftX, fy = py + endY - shiftY;
                        if (level == 0 || fx < 0 || fx >= kW || fy < 0 || fy >= kH) continue;
                        int& a = allowed[static_cast<size_t>(fy) * kW + fx];
                        a = std::max(a, level);
                    }
            }
        }
        return allowed;
    }

    // Pictures for a person are written on failure, or always with
    // ZQ_SAVE_FRAMES set.
    static void Compare(const CGraphics& got, const CGraphics& want, const std::vector<int>& allowed,
                        const std::string& name) {
        int beyond = 0, nearJ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const unsigned long g = got.GetPixel(x, y), w = want.GetPixel(x, y);
                if (g == w) continue;
                const int limit = allowed[static_cast<size_t>(y) * kW + x];
                if (ChannelDifference(g, w) <= limit) {
                    ++nearJ;
                    continue;
                }
                if (beyond++ < 5)
                    ADD_FAILURE() << Where(x, y) << std::hex << " got " << g << " want " << w << std::dec
                                  << (limit ? " (beyond the allowance next to a line crossing)" : "");
            }
        EXPECT_EQ(beyond, 0);
        if (beyond > 0 || std::getenv("ZQ_SAVE_FRAMES")) {
            std::cout << name << ": " << nearJ << " pixels differ within the allowance next to line crossings\n";
            got.SavePng(std::string(ZQ_TEST_OUTPUT_DIR) + "/" + name + "_got.png");
            want.SavePng(std::string(ZQ_TEST_OUTPUT_DIR) + "/" + name + "_want.png");
        }
    }

    std::vector<std::pair<int, int>> m_steps;
};

class ScrolledFrame : public ::testing::TestWithParam<std::pair<int, int>> {};

// Frame 1 full, frame 2 a scroll of it; the reference is a second map
// drawn in full at the view the scroll reached.
TEST_P(ScrolledFrame, MatchesAFullRedrawOfTheSameView) {
    const int dx = GetParam().first, dy = GetParam().second;
    ScrollCheck({{dx, dy}}).Run("render2d_scroll_" + std::to_string(dx) + "_" + std::to_string(dy));
}

// A pan of several scrolls: each frame is built on a frame that was itself
// scrolled, so any difference would be carried along and show at the end.
TEST(ScrolledFrames, PanMatchesAFullRedrawOfTheViewReached) {
    ScrollCheck({{6, 0}, {-4, 5}, {9, -7}, {-12, -3}, {3, 8}, {0, -4}}).Run("render2d_pan");
}

INSTANTIATE_TEST_SUITE_P(AllDirections, ScrolledFrame,
                         ::testing::Values(std::make_pair(13, 0), std::make_pair(-13, 0), std::make_pair(0, 9),
                                           std::make_pair(0, -9), std::make_pair(17, -11), std::make_pair(-23, 14)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             auto n = [](int v) { return (v < 0 ? "m" : "p") + std::to_string(std::abs(v)); };
                             return "dx" + n(info.param.first) + "_dy" + n(info.param.second);
                         });

}  // namespace
