#include "NullRender.h"

namespace zqtest {

using ZQ_Common::CPixelBuffer;
using ZQ_Common::CZQFont;
using ZQ_Common::CZQPointDouble;
using ZQ_Common::CZQRect;

NullRender::NullRender(unsigned int width, unsigned int height, ZQ_Common::CZQMapView* view)
    : CZQMapRender(width, height, view) {}

// The point array stays unnamed here so that points means the member counter. The count is signed,
// and a negative one would wrap when added to a size_t, so zero or less adds no points.
void NullRender::DrawDashedline(CZQPointDouble*, int count, int, int*, int, int*, int, unsigned long, double) {
    ++calls;
    pointLists += count > 0;
    points += count > 0 ? static_cast<size_t>(count) : 0;
}

void NullRender::DrawDashedline(CZQPointDouble, CZQPointDouble, int, int*, int, int*, int, unsigned long, double,
                                CZQRect*) {
    ++calls;
    points += 2;
}

void NullRender::DrawDashedPolyline(CZQPointDouble*, unsigned int count, unsigned int, unsigned long, int*, int,
                                    ZQ_Common::CGraphics::LineCap, ZQ_Common::CGraphics::LineJoin) {
    ++calls;
    points += count;
}

// Adds its points but leaves pointLists alone, unlike the dashed and along-line calls that take a
// list.
void NullRender::PolylineBound(CZQPointDouble*, unsigned int count, unsigned int, unsigned long) {
    ++calls;
    points += count;
}

void NullRender::Line(const CZQPointDouble&, const CZQPointDouble&, unsigned int, unsigned long, CZQRect*) {
    ++calls;
    points += 2;
}

void NullRender::Line(const CZQPointDouble&, const CZQPointDouble&, unsigned int, unsigned long) {
    ++calls;
    points += 2;
}

void NullRender::Polygon(CZQPointDouble*, unsigned int count, unsigned long) {
    ++calls;
    polygons += count > 0;
    points += count;
}

// An image has a single anchor, so it counts as one point.
void NullRender::DrawImageBottomCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) {
    ++calls;
    ++points;
}

void NullRender::DrawImageRightCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) {
    ++calls;
    ++points;
}

void NullRender::DrawImageCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*, CZQRect*) {
    ++calls;
    ++points;
}

void NullRender::DrawImageCenter(CZQPointDouble&, CPixelBuffer*, CZQRect*) {
    ++calls;
    ++points;
}

void NullRender::DrawTextAlongLine(CZQFont*, const std::wstring&, CZQPointDouble*, unsigned int count, unsigned int,
                                   unsigned int) {
    ++calls;
    pointLists += count > 0;
    points += count;
}

void NullRender::DrawImageAlongLine(CZQPointDouble*, unsigned int count, CPixelBuffer*, unsigned int, unsigned int,
                                    unsigned int, unsigned int, unsigned int, unsigned int) {
    ++calls;
    pointLists += count > 0;
    points += count;
}

// Stores the scroll in the inherited m_moveDirection and leaves the counters untouched, so it does
// not show up as a drawing call.
void NullRender::SetCutType(int dx, int dy) { m_moveDirection = tagPOINT{dx, dy}; }

}  // namespace zqtest
