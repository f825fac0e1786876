#include "MapRender.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "MapView.h"
#include "RenderCommon.h"
#include "ZQCommonFun.h"
#include "ZQTrunc.h"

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
void CZQMapRender::SetSubPixel(bool on) { m_subPixel = on; }
bool CZQMapRender::SubPixel() const { return m_subPixel; }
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

void CZQMapRender::DrawPatternPolyline(CZQPointDouble*, unsigned int, bool, double, const CPixelBuffer&, double, double,
                                       double, const CZQPointDouble*) {}

void CZQMapRender::DrawSoftDashedPolyline(CZQPointDouble*, unsigned int, bool, double, unsigned long, const double*,
                                          unsigned int, double, double, double, const CZQPointDouble*) {}

void CZQMapRender::PatternPolygon(CZQPointDouble* points, unsigned int count, const CPixelBuffer& image, double, double,
                                  double, double, double opacity, bool) {
    const int w = image.Width(), h = image.Height();
    if (m_graphics == nullptr || count < 3 || w <= 0 || h <= 0 || !(opacity > 0)) return;
    // The mean of the premultiplied pixels, then divided by the mean alpha.
    uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = image.Data() + static_cast<size_t>(y) * (image.Stride() / 4);
        for (int x = 0; x < w; ++x) {
            sa += row[x] >> 24;
            sr += (row[x] >> 16) & 0xff;
            sg += (row[x] >> 8) & 0xff;
            sb += row[x] & 0xff;
        }
    }
    if (sa == 0) return;
    const uint64_t n = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    const unsigned long r = static_cast<unsigned long>(std::min<uint64_t>(255, (sr * 255 + sa / 2) / sa));
    const unsigned long g = static_cast<unsigned long>(std::min<uint64_t>(255, (sg * 255 + sa / 2) / sa));
    const unsigned long b = static_cast<unsigned long>(std::min<uint64_t>(255, (sb * 255 + sa / 2) / sa));
    const double alpha = static_cast<double>(sa) / static_cast<double>(n) * std::min(1.0, opacity);
    const unsigned long a = static_cast<unsigned long>(std::min(255, std::max(0, ZQTrunc(alpha + 0.5))));
    if (a == 0) return;
    Polygon(points, count, ((255ul - a) << 24) | (r << 16) | (g << 8) | b);
}

void CZQMapRender::DrawPolyline(CZQPointDouble* points, unsigned int count, double width, unsigned long colour,
                                CGraphics::LineCap, CGraphics::LineJoin) {
    if (!(width > 0)) return;
    const int32_t whole = ZQTrunc(width);
    Polyline(points, count, whole < 1 ? 1u : static_cast<unsigned int>(whole), colour);
}

void CZQMapRender::FillPolygon(CZQPointDouble* points, const unsigned int* ringSizes, unsigned int ringCount,
                               unsigned long colour, bool) {
    if (points == nullptr || ringSizes == nullptr || ringCount == 0) return;
    if (ringCount == 1) {
        if (ringSizes[0] >= 3) Polygon(points, ringSizes[0], colour);
        return;
    }
    // Each ring closed and followed by a step back to the first ring's
    // start: the steps there and back cancel, and the even-odd rule leaves
    // the holes open.
    std::vector<CZQPointDouble> joined;
    size_t at = 0;
    for (unsigned int k = 0; k < ringCount; ++k) {
        const unsigned int n = ringSizes[k];
        if (n >= 3) {
            joined.insert(joined.end(), points + at, points + at + n);
            joined.push_back(points[at]);
            if (!joined.empty() && k > 0) joined.push_back(joined.front());
        }
        at += n;
    }
    if (joined.size() >= 3) Polygon(joined.data(), static_cast<unsigned int>(joined.size()), colour);
}

void CZQMapRender::DrawDashedPolyline(CZQPointDouble* points, unsigned int count, unsigned int width,
                                      unsigned long colour, int* dashes, int dashCount, CGraphics::LineCap,
                                      CGraphics::LineJoin) {
    DrawDashedline(points, static_cast<int>(std::min<unsigned int>(count, INT32_MAX)),
                   static_cast<int>(std::min<unsigned int>(width, INT32_MAX)), dashes, dashCount, nullptr, 0, colour,
                   0.0);
}

void CZQMapRender::DrawPolylineBound(CZQPointDouble* points, unsigned int count, unsigned int width,
                                     unsigned long colour) {
    PolylineBound(points, count, width, colour);
}

void CZQMapRender::DrawHollowPolyline(CZQPointDouble* points, unsigned int count, unsigned int width, unsigned int,
                                      unsigned long colour, CGraphics::LineCap cap, CGraphics::LineJoin join) {
    DrawPolyline(points, count, width, colour, cap, join);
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
