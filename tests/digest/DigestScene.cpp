#include "DigestScene.h"

#include <string>

#include "MapRender.h"
#include "MapView.h"

using namespace ZQ_Common;

namespace zqdigest {

DigestScene::DigestScene(zqtest::RecordingGraphics* recorder, CZQPointDouble origin, double pixel)
    : m_recorder(recorder),
      m_origin(origin),
      m_pixel(pixel),
      m_icon(15, 11, 0x3366CC),
      m_arrow(9, 5, 0x202020),
      m_font("DejaVu Sans", 12, 0x202020) {}

CZQPointDouble DigestScene::At(double px, double py) const {
    // Screen y grows downwards, geographic y upwards.
    return CZQPointDouble(m_origin.x + px * m_pixel, m_origin.y - py * m_pixel);
}

void DigestScene::Render(CZQMapRender* render, CZQRect*) {
    render->Graphics(m_recorder);
    DrawAreas(render);
    DrawRoads(render);
    DrawDashesAndPaths(render);
    DrawSymbols(render);
    DrawLabels(render);
}

void DigestScene::DrawRoads(CZQMapRender* render) {
    // Zigzag across the whole screen and beyond both side edges.
    CZQPointDouble main[] = {At(-420.3, 60.7),  At(-150.25, 20.1), At(-30.6, -90.9), At(80.45, -10.2),
                             At(200.9, 110.35), At(330.1, 40.6),   At(460.7, -150.2)};
    render->PolylineBound(main, 7, 9, 0x806020);
    render->Polyline(main, 7, 6, 0xF0A040);
    // Through the top and bottom edges, and through the perspective bottom cut.
    CZQPointDouble vertical[] = {At(15.5, -350.5), At(15.5, 20.25), At(18.75, 380.25)};
    render->Polyline(vertical, 3, 4, 0xFFFFFF);
    // Both ends far outside the screen.
    CZQPointDouble far[] = {At(-2000.5, -1500.3), At(1800.7, 1200.9)};
    render->Polyline(far, 2, 3, 0x4080C0);
    // Ends so far apart that the cutters' products of differences need 64 bits.
    CZQPointDouble remote[] = {At(-150000.3, -90000.7), At(160000.9, 95000.1)};
    render->Polyline(remote, 2, 2, 0x2060A0);
    // Along the last pixel rows, one end just below the screen.
    CZQPointDouble bottom[] = {At(-300.1, 134.6), At(120.4, 134.9), At(300.9, 140.2)};
    render->PolylineBound(bottom, 3, 5, 0x606060);
    // The same zigzag as one stroke with square ends and mitred corners, and
    // the far one with butt ends: whole top-down, per strip after a scroll,
    // segment by segment in perspective.
    render->DrawPolyline(main, 7, 3, 0x30A050, CGraphics::LINE_CAP_SQUARE, CGraphics::LINE_JOIN_MITER);
    render->DrawPolyline(far, 2, 5, 0x5050C0, CGraphics::LINE_CAP_BUTT, CGraphics::LINE_JOIN_BEVEL);
    // The vertical one placed to 1/64 pixel at a fractional width.
    render->SetSubPixel(true);
    render->DrawPolyline(vertical, 3, 2.7, 0x7040A0, CGraphics::LINE_CAP_ROUND, CGraphics::LINE_JOIN_ROUND);
    render->SetSubPixel(false);
    // A segment shorter than a pixel.
    render->Line(At(-60.2, 45.8), At(-59.9, 46.1), 7, 0xC03030);
    // A segment limited to a clip rectangle.
    CZQRect clip(40, 30, 300, 200);
    render->Line(At(-250.6, -120.3), At(230.2, 95.7), 5, 0x30A030, &clip);
}

void DigestScene::DrawAreas(CZQMapRender* render) {
    // Across the left and top edges.
    CZQPointDouble park[] = {At(-300.4, -200.6), At(-100.3, -180.2), At(-60.8, -20.5), At(-260.2, 30.3)};
    render->Polygon(park, 4, 0xC8E6B4);
    // Concave, inside the screen.
    CZQPointDouble block[] = {At(60.3, -60.1),  At(150.8, -70.4), At(160.2, 20.9), At(120.6, 25.3),
                              At(118.9, -20.7), At(90.1, -22.2),  At(85.7, 30.6),  At(55.2, 28.4)};
    render->Polygon(block, 8, 0xD9D0C9);
    // The same ring filled by FillPolygon at whole pixels, then placed to
    // 1/64 pixel, translucent over it.
    const unsigned int blockSize = 8;
    render->FillPolygon(block, &blockSize, 1, 0xD0C0B0, true);
    render->SetSubPixel(true);
    render->FillPolygon(block, &blockSize, 1, 0x80406080, true);
    render->SetSubPixel(false);
    // Mostly below the screen: the perspective renderer cuts it at the bottom row.
    CZQPointDouble lake[] = {At(50.5, 100.3), At(150.2, 100.7), At(170.6, 450.4), At(30.1, 500.8)};
    render->Polygon(lake, 4, 0xA0C8F0);
    // Larger than the screen on every side.
    CZQPointDouble land[] = {At(-900.2, -700.9), At(950.6, -650.1), At(870.3, 720.5), At(-880.8, 690.7)};
    render->Polygon(land, 4, 0xF2EFE9);
    // A sliver whose far vertices make the polygon cutters' products exceed 32 bits.
    CZQPointDouble sliver[] = {At(-120000.4, 30.2), At(130000.7, -20.9), At(125000.1, 60.3)};
    render->Polygon(sliver, 3, 0xE0C0A0);
}

void DigestScene::DrawLabels(CZQMapRender* render) {
    CZQMapView* view = render->MapView();
    // Text rectangles are screen rectangles: placed where their point shows.
    tagPOINT p = view->GpToVp(At(-30.6, -90.9));
    CZQRect street(p.x - 45, p.y - 9, p.x + 45, p.y + 9);
    render->DrawTextW(street, std::wstring(L"Main Street"), &m_font, ALIGN_CENTER_MIDDLE);
    // UTF-8 with Thai and CJK, whose bytes are negative as a signed char.
    p = view->GpToVp(At(-220.7, -120.2));
    CZQRect thai(p.x, p.y, p.x + 150, p.y + 20);
    render->DrawTextW(thai, std::string("\xE0\xB8\x96\xE0\xB8\x99\xE0\xB8\x99 \xE5\x8C\x97\xE4\xBA\xAC"), &m_font,
                      ALIGN_LEFT_TOP);
    char cafe[] = "Caf\xC3\xA9";
    p = view->GpToVp(At(200.2, 120.8));
    CZQRect corner(p.x - 60, p.y - 16, p.x, p.y);
    render->DrawTextW(corner, cafe, &m_font, ALIGN_RIGHT_BOTTOM);
    wchar_t ring[] = L"Ring Rd \x00E9\x4E2D";
    p = view->GpToVp(At(225.3, -40.4));
    CZQRect edge(p.x - 30, p.y - 10, p.x + 30, p.y + 10);
    render->DrawTextW(edge, ring, &m_font, ALIGN_CENTER_TOP);
}

void DigestScene::DrawSymbols(CZQMapRender* render) {
    CZQRect source(2, 1, 12, 9);
    CZQPointDouble pin = At(-120.45, 60.55);
    render->DrawImageBottomCenter(pin, &m_icon, nullptr);
    CZQPointDouble flag = At(180.35, -100.65);
    render->DrawImageRightCenter(flag, &m_icon, &source);
    CZQPointDouble stop = At(-10.15, 10.85);
    CZQRect clip(0, 0, 239, 135);
    render->DrawImageCenter(stop, &m_icon, &source, &clip);
    CZQPointDouble shop = At(100.05, -120.95);
    render->DrawImageCenter(shop, &m_icon, nullptr);
    // Below the screen: the perspective renderer leaves it out.
    CZQPointDouble below = At(60.5, 190.5);
    render->DrawImageCenter(below, &m_icon, &source);
    CZQRect dest(5, 6, 19, 16);
    render->DrawImage(&dest, &m_icon, &source);
}

void DigestScene::DrawDashesAndPaths(CZQMapRender* render) {
    int dashes[] = {8, 4};
    int gaps[] = {0xFFFFFF};
    // A railway from far above the screen down through it.
    CZQPointDouble rail[] = {At(-350.8, -900.4), At(-180.3, -60.6), At(-90.7, 50.2), At(-20.1, 200.9)};
    render->DrawDashedline(rail, 4, 3, dashes, 2, gaps, 1, 0x000000, 0.0);
    int odd[] = {5, 3, 1};
    CZQRect clip(20, 20, 460, 250);
    render->DrawDashedline(At(-230.4, 80.6), At(210.9, -70.3), 2, odd, 3, nullptr, 0, 0x7030A0, 2.5, &clip);

    CZQPointDouble river[] = {At(-400.6, -30.2), At(-200.3, -45.8), At(0.4, -130.7), At(190.2, -160.1),
                              At(420.9, -110.5)};
    render->DrawTextAlongLine(&m_font, L"Riverside Avenue", river, 5, 40, 0);
    CZQPointDouble oneWay[] = {At(-150.5, 90.3), At(40.8, 70.1), At(260.6, 125.9), At(280.2, 600.4)};
    render->DrawImageAlongLine(oneWay, 4, &m_arrow, 30, 1, static_cast<unsigned int>(-6), 0, 0, 5);
}

}  // namespace zqdigest
