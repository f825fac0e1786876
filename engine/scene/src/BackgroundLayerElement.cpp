#include "BackgroundLayerElement.h"

#include <algorithm>

#include "ZQ_Common/Scene/MapScene.h"

namespace zqmap {

using ZQ_Common::CZQPointDouble;
using zqstyle::StyleProperty;

void BackgroundLayerElement::Bind(MapScene& scene, const zqstyle::StyleLayer& layer) {
    StyleLayerElement::Bind(scene, layer);
    m_above = false;
    for (const zqstyle::StyleLayer& l : scene.Style().Layers()) {
        if (&l == &layer) break;
        if (l.visible) m_above = true;
    }
}

void BackgroundLayerElement::Render(ZQ_Common::CZQMapRender* render, ZQ_Common::CZQRect*) {
    if (!m_scene || render->Mode3D()) return;
    const zqstyle::StyleContext c = m_scene->Context();
    if (!DrawnAt(c)) return;
    const bool patterned = m_style->Set(StyleProperty::BackgroundPattern);
    if (!patterned && !m_above) return;
    const double opacity = std::min(1.0, m_style->Number(StyleProperty::BackgroundOpacity, c));
    if (!(opacity > 0)) return;
    ZQ_Common::CZQMapView* view = m_scene->Window().View();
    const double w = view->Width(), h = view->Height();
    // The surface and a pixel round it, as the view turns it.
    CZQPointDouble ring[4] = {view->VpToGp(CZQPointDouble(-1, -1)), view->VpToGp(CZQPointDouble(w + 1, -1)),
                              view->VpToGp(CZQPointDouble(w + 1, h + 1)), view->VpToGp(CZQPointDouble(-1, h + 1))};
    if (!patterned) {
        render->Polygon(ring, 4, m_style->Colour(StyleProperty::BackgroundColor, c).ToZQ(opacity));
        return;
    }
    const std::string name = m_style->Text(StyleProperty::BackgroundPattern, c);
    ZQ_Common::CPixelBuffer* image = name.empty() ? nullptr : m_scene->Sprites().Icon(name);
    if (!image) {
        if (!name.empty() && !m_warned)
            m_scene->Warn("layer '" + m_style->id + "' background-pattern: '" + name +
                          "' is not in the sprite; the layer is not drawn");
        m_warned = true;
        return;
    }
    const double scale = 1.0 / std::max(1, m_scene->Sprites().Ratio());
    double x, y, angle, grow;
    PatternPlacement(ZQ_Common::ZQTrunc(image->Width() * scale), ZQ_Common::ZQTrunc(image->Height() * scale), x, y,
                     angle, grow);
    render->PatternPolygon(ring, 4, *image, x, y, angle, scale * grow, opacity);
}

}  // namespace zqmap
