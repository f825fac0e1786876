// Placeholder bodies until the drawing operations are written.
#include "MapRender2D.h"

namespace ZQ_Common {

CZQMapRender2D::CZQMapRender2D(unsigned int width, unsigned int height, CZQMapView* view) : CZQMapRender(width, height, view) {}
CZQMapRender2D::CZQMapRender2D(const CZQMapRender2D& other) = default;
CZQMapRender2D& CZQMapRender2D::operator=(const CZQMapRender2D& other) = default;
CZQMapRender2D::~CZQMapRender2D() {}

void CZQMapRender2D::DrawDashedline(CZQPointDouble*, int, int, int*, int, int*, int, unsigned long, double) {}
void CZQMapRender2D::DrawDashedline(CZQPointDouble, CZQPointDouble, int, int*, int, int*, int, unsigned long, double, CZQRect*) {}
void CZQMapRender2D::PolylineBound(CZQPointDouble*, unsigned int, unsigned int, unsigned long) {}
void CZQMapRender2D::Line(const CZQPointDouble&, const CZQPointDouble&, unsigned int, unsigned long, CZQRect*) {}
void CZQMapRender2D::Line(const CZQPointDouble&, const CZQPointDouble&, unsigned int, unsigned long) {}
void CZQMapRender2D::Polygon(CZQPointDouble*, unsigned int, unsigned long) {}
void CZQMapRender2D::DrawImageBottomCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) {}
void CZQMapRender2D::DrawImageRightCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) {}
void CZQMapRender2D::DrawImageCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*, CZQRect*) {}
void CZQMapRender2D::DrawImageCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) {}
void CZQMapRender2D::DrawTextAlongLine(CZQFont*, const std::wstring&, CZQPointDouble*, unsigned int, unsigned int, unsigned int) {}
void CZQMapRender2D::DrawImageAlongLine(CZQPointDouble*, unsigned int, CPixelBuffer*, unsigned int, unsigned int, unsigned int, unsigned int, unsigned int, unsigned int) {}
void CZQMapRender2D::SetCutType(int, int) { CZQMapRender::SetCutType(0, 0); }
void CZQMapRender2D::DrawLine(tagPOINT, tagPOINT, unsigned int, unsigned long) {}
void CZQMapRender2D::CutLeft(const tagPOINT&, const tagPOINT&, unsigned int, unsigned long) {}
void CZQMapRender2D::CutRight(const tagPOINT&, const tagPOINT&, unsigned int, unsigned long) {}
void CZQMapRender2D::CutTop(const tagPOINT&, const tagPOINT&, unsigned int, unsigned long) {}
void CZQMapRender2D::CutBottom(const tagPOINT&, const tagPOINT&, unsigned int, unsigned long) {}
void CZQMapRender2D::CutPolygonHorizontal(tagPOINT*, int, tagPOINT*, int&, tagPOINT*, int&) {}
void CZQMapRender2D::CutPolygonVertical(tagPOINT*, int, tagPOINT*, int&, tagPOINT*, int&) {}

}  // namespace ZQ_Common
