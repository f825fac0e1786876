// Placeholder bodies until the drawing operations are written.
#include "MapRender3D.h"

namespace ZQ_Common {

CZQMapRender3D::CZQMapRender3D(unsigned int width, unsigned int height, CZQMapView* view) : CZQMapRender(width, height, view) {}
CZQMapRender3D::CZQMapRender3D(const CZQMapRender3D& other) = default;
CZQMapRender3D& CZQMapRender3D::operator=(const CZQMapRender3D& other) = default;
CZQMapRender3D::~CZQMapRender3D() {}

void CZQMapRender3D::DrawDashedline(CZQPointDouble*, int, int, int*, int, int*, int, unsigned long, double) {}
void CZQMapRender3D::DrawDashedline(CZQPointDouble, CZQPointDouble, int, int*, int, int*, int, unsigned long, double, CZQRect*) {}
void CZQMapRender3D::PolylineBound(CZQPointDouble*, unsigned int, unsigned int, unsigned long) {}
void CZQMapRender3D::Line(const CZQPointDouble&, const CZQPointDouble&, unsigned int, unsigned long, CZQRect*) {}
void CZQMapRender3D::Line(const CZQPointDouble&, const CZQPointDouble&, unsigned int, unsigned long) {}
void CZQMapRender3D::Polygon(CZQPointDouble*, unsigned int, unsigned long) {}
void CZQMapRender3D::DrawImageBottomCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) {}
void CZQMapRender3D::DrawImageRightCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) {}
void CZQMapRender3D::DrawImageCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*, CZQRect*) {}
void CZQMapRender3D::DrawImageCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) {}
void CZQMapRender3D::DrawTextAlongLine(CZQFont*, const std::wstring&, CZQPointDouble*, unsigned int, unsigned int, unsigned int) {}
void CZQMapRender3D::DrawImageAlongLine(CZQPointDouble*, unsigned int, CPixelBuffer*, unsigned int, unsigned int, unsigned int, unsigned int, unsigned int, unsigned int) {}
void CZQMapRender3D::LineBound(const CZQPointDouble&, const CZQPointDouble&, unsigned int, unsigned long) {}
bool CZQMapRender3D::CutLineButtom(tagPOINT&, tagPOINT&) { return false; }
bool CZQMapRender3D::CutLineTop(tagPOINT&, tagPOINT&, int) { return false; }
void CZQMapRender3D::Swap(int&, int&) {}
int CZQMapRender3D::CutPolygonBottom(tagPOINT*, int, tagPOINT*) { return 0; }

}  // namespace ZQ_Common
