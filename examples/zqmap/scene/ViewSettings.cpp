#include "ViewSettings.h"

#include "WebMercator.h"

namespace zqmap {

tagPOINT ViewSettings::Anchor(unsigned int width, unsigned int height) const {
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    return perspective ? tagPOINT{w / 2, h - h / 4} : tagPOINT{w / 2, h / 2};
}

void ViewSettings::Apply(ZQ_Common::CZQMapObject& map) const {
    map.Render3D(perspective);
    ZQ_Common::CZQMapView* view = map.MapView();
    view->SetCenter(center);
    view->ScaleX(scale);
    view->ScaleY(WebMercator::LatitudeScale(scale, center.y));
    view->AlwaysNorth(rotation == 0.0);
    view->Rotate(rotation * 3.14159265358979323846 / 180.0);
    view->AngleOf3D(tilt);
    view->LengthEnlarged(perspective ? 2 : 4);
    view->CenterOnScreen(Anchor(view->Width(), view->Height()));
}

double ViewSettings::Zoom() const { return WebMercator::ZoomForScale(scale); }

}  // namespace zqmap
