// Draws a test picture through CGraphics and saves it as PNG:
//   draw_demo OUTPUT.png
// Lines, trapezium lines, polygons, dashes, text with halo and CJK, images,
// and a label and arrows along a curved path.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Graphics.h"
#include "PixelBuffer.h"

using namespace ZQ_Common;

namespace {

/// A small arrow symbol drawn with the primitives and turned into an image.
CPixelBuffer Arrow() {
    CGraphics g;
    g.Initialize(13, 9, 0xFF000000);
    tagPOINT head[] = {{12, 4}, {6, 0}, {6, 8}};
    g.Polygon(head, 3, 0x202080);
    g.DrawLine(CZQPoint(0, 4), CZQPoint(7, 4), 3, 0x202080);
    return CPixelBuffer(g);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    CGraphics g;
    if (!g.Initialize(480, 320, 0xF2EFE9)) return 1;

    // An area with a hole (even-odd), and one reaching far off the surface.
    tagPOINT park[] = {{20, 20}, {150, 30}, {140, 120}, {30, 110}, {20, 20},
                       {60, 50}, {100, 55}, {90, 85},   {55, 80},  {60, 50}};
    g.Polygon(park, 10, 0xB5D29E);
    tagPOINT sea[] = {{-2000000000, 300}, {2000000000, 260}, {2000000000, 2000000000}, {-2000000000, 2000000000}};
    g.Polygon(sea, 4, 0x80A0C8F0);

    // Roads: a casing (bound, not antialiased) under the road line.
    tagPOINT road[] = {{170, 40}, {300, 70}, {460, 40}};
    for (int i = 1; i < 3; ++i) g.DrawTrapeziumLine(road[i - 1], 12, road[i], 12, 0x808080, true);
    for (int i = 1; i < 3; ++i) g.DrawTrapeziumLine(road[i - 1], 10, road[i], 10, 0xFFD080, false);
    // A perspective road narrowing into the distance.
    g.DrawTrapeziumLine(tagPOINT{240, 310}, 30, tagPOINT{330, 150}, 4, 0xFFFFFF, false);
    // Thin and thick lines, one running from -2e9 to 2e9.
    g.DrawLine(CZQPoint(-2000000000, 140), CZQPoint(2000000000, 140), 1, 0x000000);
    g.DrawLine(CZQPoint(170, 100), CZQPoint(250, 130), 5, 0xC03030);
    g.DrawLine(CZQPoint(260, 110), CZQPoint(260, 110), 9, 0x3030C0);

    // A railway: black dashes on white gaps, drawn in two pieces.
    int dashes[] = {10, 10};
    int gaps[] = {0xFFFFFF};
    tagPOINT rail1[] = {{20, 170}, {120, 160}};
    tagPOINT rail2[] = {{120, 160}, {220, 190}, {300, 170}};
    // A solid dark casing under it (no dash list draws a solid line).
    g.DrawDashedline(rail1, 2, 5, nullptr, 0, nullptr, 0, 0x404040, 0.0);
    g.DrawDashedline(rail2, 3, 5, nullptr, 0, nullptr, 0, 0x404040, 0.0);
    double phase = g.DrawDashedline(rail1, 2, 3, dashes, 2, gaps, 1, 0x000000, 0.0);
    g.DrawDashedline(rail2, 3, 3, dashes, 2, gaps, 1, 0x000000, phase);

    // Text: alignment inside boxes, a halo, CJK.
    CZQFont font("DejaVu Sans", 14, 0x202020);
    CZQRect box(320, 90, 470, 140);
    g.DrawLine(CZQPoint(box.left, box.top), CZQPoint(box.right, box.top), 1, 0xA0A0A0);
    g.DrawLine(CZQPoint(box.left, box.bottom), CZQPoint(box.right, box.bottom), 1, 0xA0A0A0);
    g.TextOut(&font, &box, L"left top", ALIGN_LEFT_TOP);
    g.TextOut(&font, &box, L"centre", ALIGN_CENTER_MIDDLE);
    g.TextOut(&font, &box, L"right bottom", ALIGN_RIGHT_BOTTOM);
    CZQFont halo("DejaVu Sans", 18, 0xFFFFFF);
    halo.HaloWidth(2);
    halo.HaloColour(0x303030);
    halo.Bold(true);
    CZQRect haloBox(20, 200, 220, 230);
    g.TextOut(&halo, &haloBox, L"Halo text", ALIGN_LEFT_MIDDLE);
    CZQFont cjk("Noto Sans CJK SC", 20, 0x802020);
    CZQRect cjkBox(20, 235, 220, 270);
    g.TextOut(&cjk, &cjkBox, L"北京市 東京 서울", ALIGN_LEFT_MIDDLE);
    CZQRect two(330, 150, 470, 200);
    g.TextOut(&font, &two, L"two lines\ncentred", ALIGN_CENTER_MIDDLE);

    // An image, and a curved path with a label and arrows along it.
    CPixelBuffer arrow = Arrow();
    CZQRect at(440, 290, 452, 298);
    g.DrawImage(&at, &arrow, nullptr, nullptr);
    std::vector<tagPOINT> curve;
    for (int i = 0; i <= 40; ++i) {
        const double t = i / 40.0;
        curve.push_back(tagPOINT{static_cast<int32_t>(250 + 220 * t),
                                 static_cast<int32_t>(260 - 50 * std::sin(t * 3.14159 * 1.5))});
    }
    g.DrawLine(CZQPoint(curve[0]), CZQPoint(curve[0]), 1, 0);
    for (size_t i = 1; i < curve.size(); ++i) g.DrawLine(CZQPoint(curve[i - 1]), CZQPoint(curve[i]), 14, 0xFFFFFF);
    CZQFont along("DejaVu Sans", 12, 0x000000);
    along.HaloWidth(1);
    along.HaloColour(0xFFFFFF);
    // Drawn segment by segment, as the perspective renderer does.
    unsigned pos = 0;
    for (size_t i = 1; i < curve.size(); ++i)
        pos = g.DrawTextAlongLine(&along, L"Curved Road 曲线路", &curve[i - 1], 2, 40, pos);
    g.DrawImageAlongLine(curve.data(), static_cast<unsigned>(curve.size()), &arrow, 60, 1, static_cast<unsigned>(-14),
                         0, 0, 0);

    if (!g.SavePng(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
