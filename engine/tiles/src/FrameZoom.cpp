#include "ZQ_Common/Tiles/FrameZoom.h"

#include <cmath>

#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

double FrameZoom::AnchorMagnification(ZQ_Common::CZQMapView* view, bool mode3D) {
    if (!mode3D) return 1.0;
    const tagPOINT a = view->CenterOnScreen();
    // The projection is linear along a flat row: one flat pixel's step.
    const ZQ_Common::CZQPointDouble p0 = view->View2DTo3D(ZQ_Common::CZQPointDouble(a.x, a.y));
    const ZQ_Common::CZQPointDouble p1 = view->View2DTo3D(ZQ_Common::CZQPointDouble(a.x + 1.0, a.y));
    const double m = p1.x - p0.x;
    return std::isfinite(m) && m > 0 ? m : 1.0;
}

double FrameZoom::Of(ZQ_Common::CZQMapView* view, bool mode3D) {
    return WebMercator::ZoomForScale(std::fabs(view->ScaleX()) / AnchorMagnification(view, mode3D));
}

}  // namespace zqmap
