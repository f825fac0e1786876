// A small map scene that draws through every kind of drawing operation, for
// the fault-injection tests.
#pragma once

#include "DisplayElementBase.h"
#include "PixelBuffer.h"
#include "ZQFont.h"
#include "ZQPointDouble.h"

namespace zqfaults {

/// One display element drawing an area, a cased road, a dashed line, a
/// label in a rectangle, a label and arrows along a path and a symbol,
/// laid out around a geographic origin in steps of `pixel` degrees so that
/// a 160 × 120 map shows all of it and scrolls move it across the edges.
/// It builds its geometry in standard containers every frame, as a host's
/// elements do, so its own allocations take part in a frame too.
class FaultScene : public ZQ_Common::CZQDisplayElementBase {
public:
    FaultScene(ZQ_Common::CZQPointDouble origin, double pixel);
    void Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect* rect) override;

private:
    ZQ_Common::CZQPointDouble At(double px, double py) const;

    ZQ_Common::CZQPointDouble m_origin;
    double m_pixel;
    ZQ_Common::CPixelBuffer m_icon;
    ZQ_Common::CPixelBuffer m_arrow;
    ZQ_Common::CZQFont m_font;
};

}  // namespace zqfaults
