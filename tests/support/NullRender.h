// A renderer that only counts what display elements ask it to draw.
#pragma once

#include <cstddef>

#include "MapRender.h"

namespace zqtest {

/// Takes the place of the library's renderers so that the display elements'
/// own cost (finding the features in view, styling, label placement) can be
/// told apart from the library's: every drawing operation only counts its
/// call and its points. Polyline and text reach it through the base class,
/// as they reach the real renderers (text then goes to the bound surface).
class NullRender : public ZQ_Common::CZQMapRender {
public:
    NullRender(unsigned int width, unsigned int height, ZQ_Common::CZQMapView* view);

    /// Calls of every operation; polygons with at least one point; calls
    /// that hand over a point list of at least one point (the polyline
    /// dashed line, labels and images along a path): the calls for which
    /// the top-down renderer allocates its temporary screen arrays.
    size_t calls = 0;
    size_t polygons = 0;
    size_t pointLists = 0;
    size_t points = 0;
    void ResetCounts() { calls = polygons = pointLists = points = 0; }

    void DrawDashedline(ZQ_Common::CZQPointDouble* points, int count, int, int*, int, int*, int, unsigned long,
                        double) override;
    void DrawDashedline(ZQ_Common::CZQPointDouble, ZQ_Common::CZQPointDouble, int, int*, int, int*, int, unsigned long,
                        double, ZQ_Common::CZQRect*) override;
    /// Counted as a call and its points, not as a point list: the top-down
    /// renderer converts them into an array it keeps.
    void DrawDashedPolyline(ZQ_Common::CZQPointDouble* points, unsigned int count, unsigned int, unsigned long, int*,
                            int, ZQ_Common::CGraphics::LineCap, ZQ_Common::CGraphics::LineJoin) override;
    void PolylineBound(ZQ_Common::CZQPointDouble* points, unsigned int count, unsigned int, unsigned long) override;
    void Line(const ZQ_Common::CZQPointDouble&, const ZQ_Common::CZQPointDouble&, unsigned int, unsigned long,
              ZQ_Common::CZQRect*) override;
    void Line(const ZQ_Common::CZQPointDouble&, const ZQ_Common::CZQPointDouble&, unsigned int, unsigned long) override;
    void Polygon(ZQ_Common::CZQPointDouble* points, unsigned int count, unsigned long) override;
    void DrawImageBottomCenter(ZQ_Common::CZQPointDouble&, ZQ_Common::CPixelBuffer*, ZQ_Common::CZQRect*) override;
    void DrawImageRightCenter(ZQ_Common::CZQPointDouble&, ZQ_Common::CPixelBuffer*, ZQ_Common::CZQRect*) override;
    void DrawImageCenter(ZQ_Common::CZQPointDouble&, ZQ_Common::CPixelBuffer*, ZQ_Common::CZQRect*,
                         ZQ_Common::CZQRect*) override;
    void DrawImageCenter(ZQ_Common::CZQPointDouble&, ZQ_Common::CPixelBuffer*, ZQ_Common::CZQRect*) override;
    void DrawTextAlongLine(ZQ_Common::CZQFont*, const std::wstring&, ZQ_Common::CZQPointDouble* points,
                           unsigned int count, unsigned int, unsigned int) override;
    void DrawImageAlongLine(ZQ_Common::CZQPointDouble* points, unsigned int count, ZQ_Common::CPixelBuffer*,
                            unsigned int, unsigned int, unsigned int, unsigned int, unsigned int,
                            unsigned int) override;
    /// Records the scroll the elements may ask for (MoveDirection); cuts nothing.
    void SetCutType(int dx, int dy) override;
};

}  // namespace zqtest
