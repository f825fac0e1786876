#include "ViewSettings.h"

#include "ZQ_Common/Tiles/WebMercator.h"

namespace zqmap {

void ViewSettings::Apply(ZQ_Common::CZQMapCamera& camera) const {
    camera.Perspective(perspective);
    camera.Tilt(tilt);
    const ZQ_Common::CZQMapView* view = camera.Map().MapView();
    const unsigned w = view->Width(), h = view->Height();
    camera.Focus(ZQ_Common::CZQPointDouble(w >> 1, perspective ? h * 3 / 5 : h >> 1));
    camera.Scale(scale, WebMercator::LatitudeScale(scale, center.y));
    camera.Heading(-rotation);
    camera.Center(center);
}

void ViewSettings::Apply(ZQ_Common::CZQMapObject& map) const {
    ZQ_Common::CZQMapCamera camera(map);
    Apply(camera);
}

double ViewSettings::Zoom() const { return WebMercator::ZoomForScale(scale); }

}  // namespace zqmap
