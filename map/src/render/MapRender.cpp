#include "MapRender.h"

#include "MapView.h"
#include "RenderCommon.h"
#include "ZQCommonFun.h"

namespace ZQ_Common {

CZQMapRender::CZQMapRender(unsigned int width, unsigned int height, CZQMapView* view)
    : m_moveDirection{0, 0},
      m_graphics(nullptr),
      m_mapView(view),
      m_maxX(static_cast<int32_t>(width - 1)),
      m_maxY(static_cast<int32_t>(height - 1)),
      m_cutType(0),
      m_cutX(0),
      m_cutY(0),
      m_offsetX(0),
      m_offsetY(0) {}

CZQMapRender::CZQMapRender(const CZQMapRender& other) = default;
CZQMapRender& CZQMapRender::operator=(const CZQMapRender& other) = default;
CZQMapRender::~CZQMapRender() {}

void CZQMapRender::SetCutType(int, int) { m_moveDirection = tagPOINT{0, 0}; }

void CZQMapRender::Graphics(CGraphics* graphics) { m_graphics = graphics; }
void CZQMapRender::ClearColor(unsigned long colour) {
    if (m_graphics != nullptr) m_graphics->ClearColor(colour);
}
void CZQMapRender::Mode3D(bool on) { m_mapView->SetMode(on); }
bool CZQMapRender::Mode3D() { return m_mapView->GetMode(); }
CZQMapView* CZQMapRender::MapView() { return m_mapView; }
void CZQMapRender::SetOffset(int x, int y) {
    m_offsetX = x;
    m_offsetY = y;
}
tagPOINT CZQMapRender::Offset() const { return tagPOINT{m_offsetX, m_offsetY}; }
tagPOINT CZQMapRender::MoveDirection() { return m_moveDirection; }

void CZQMapRender::DrawImage(CZQRect* dest, CPixelBuffer* image, CZQRect* source) {
    if (m_graphics != nullptr) m_graphics->DrawImage(dest, image, source, nullptr);
}

void CZQMapRender::DrawPolyline(CZQPointDouble* points, unsigned int count, unsigned int width, unsigned long colour,
                                CGraphics::LineCap, CGraphics::LineJoin) {
    Polyline(points, count, width, colour);
}

void CZQMapRender::Polyline(CZQPointDouble* points, unsigned int count, unsigned int width, unsigned long colour) {
    if (count < 2) return;
    for (unsigned int i = 1; i < count; ++i) Line(points[i - 1], points[i], width, colour);
}

void CZQMapRender::DrawTextW(CZQRect& rect, const std::wstring& text, CZQFont* font, AlignType align) {
    if (m_graphics == nullptr) return;
    rect.Move(m_offsetX, m_offsetY);
    bool outsideX = false;
    if (m_cutType & render::kCutRightStrip)
        outsideX = rect.right <= m_cutX;
    else if (m_cutType & render::kCutLeftStrip)
        outsideX = rect.left >= m_cutX;
    bool outsideY = false;
    if (m_cutType & render::kCutBottomStrip)
        outsideY = rect.bottom <= m_cutY;
    else if (m_cutType & render::kCutTopStrip)
        outsideY = rect.top >= m_cutY;
    if (outsideX && outsideY) return;
    m_graphics->TextOut(font, &rect, text.c_str(), align);
}

void CZQMapRender::DrawTextW(CZQRect& rect, const std::string& text, CZQFont* font, AlignType align) {
    DrawTextW(rect, CZQCommonFun::StrToWstr(text, 0), font, align);
}

void CZQMapRender::DrawTextW(CZQRect& rect, char* text, CZQFont* font, AlignType align) {
    DrawTextW(rect, CZQCommonFun::MByteToWChar(text, 0), font, align);
}

void CZQMapRender::DrawTextW(CZQRect& rect, wchar_t* text, CZQFont* font, AlignType align) {
    DrawTextW(rect, std::wstring(text), font, align);
}

}  // namespace ZQ_Common
