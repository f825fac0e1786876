#include "FaultScene.h"

#include <string>
#include <vector>

#include "MapRender.h"
#include "MapView.h"

using namespace ZQ_Common;

namespace zqfaults {

FaultScene::FaultScene(CZQPointDouble origin, double pixel)
    : m_origin(origin),
      m_pixel(pixel),
      m_icon(9, 7, 0x3366CC),
      m_arrow(7, 5, 0x202020),
      m_font("DejaVu Sans", 11, 0x202020) {}

CZQPointDouble FaultScene::At(double px, double py) const {
    // Pixel rows grow downwards but latitude grows upwards, hence the minus: with origin (100.5,
    // 13.75) and pixel 0.00002, At(10, 10) is (100.5002, 13.7498).
    return CZQPointDouble(m_origin.x + px * m_pixel, m_origin.y - py * m_pixel);
}

void FaultScene::Render(CZQMapRender* render, CZQRect*) {
    if (!Visible()) return;
    std::vector<CZQPointDouble> area = {At(-70.5, -50.2), At(30.25, -55.7), At(45.6, 10.1), At(-5.3, 35.8),
                                        At(-60.2, 20.4)};
    render->Polygon(area.data(), static_cast<unsigned>(area.size()), 0xC8E6B4);
    std::vector<CZQPointDouble> road = {At(-120.3, 40.7), At(-30.25, 10.1), At(20.6, -30.9), At(130.45, -20.2)};
    render->PolylineBound(road.data(), static_cast<unsigned>(road.size()), 9, 0x806020);
    render->Polyline(road.data(), static_cast<unsigned>(road.size()), 6, 0xF0A040);
    std::vector<CZQPointDouble> rail = {At(-90.2, -40.1), At(10.4, 50.3), At(95.7, 45.2)};
    // The counts 2 and 1 passed below are the lengths of these two arrays and must change with
    // them.
    int dashes[] = {6, 4};
    int gaps[] = {0xFFFFFF};
    render->DrawDashedline(rail.data(), static_cast<int>(rail.size()), 3, dashes, 2, gaps, 1, 0x404040, 0.0);
    const std::wstring name = L"Road \u0E16\u0E19\u0E19";
    render->DrawTextAlongLine(&m_font, name, road.data(), static_cast<unsigned>(road.size()), 40, 10);
    render->DrawImageAlongLine(road.data(), static_cast<unsigned>(road.size()), &m_arrow, 30, 1, 0, 0, 0, 5);
    CZQPointDouble poi = At(-20.1, -20.6);
    render->DrawImageCenter(poi, &m_icon, nullptr);
    // The label's rectangle is in view pixels, so its anchor is projected first: p = (100, 50)
    // gives a box from (70, 42) to (130, 58).
    const tagPOINT p = render->MapView()->GpToVp(At(25.5, 25.5));
    CZQRect box(p.x - 30, p.y - 8, p.x + 30, p.y + 8);
    render->DrawTextW(box, std::wstring(L"Place"), &m_font, ALIGN_CENTER_MIDDLE);
}

}  // namespace zqfaults
